#pragma once

#include "amp_ui/editor/AmpKnob.h"
#include "amp_ui/editor/AmpLookAndFeel.h"
#include "amp_ui/editor/AmpTheme.h"
#include "amp_ui/frame/AmpPluginProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace amp_ui
{
/** The fixed-size window shared by every amplifier of the family: a header with the sag meter and
    the oversampling choice, the amplifier's own controls from its specs, the frame's knobs, and the
    two-slot cabinet section. Every control is attached to its parameter; the editor keeps no values. */
class AmpEditorBase : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    /** Builds, attaches and sizes every control; the specs are read only here. */
    AmpEditorBase (AmpPluginProcessorBase& processorToEdit,
                   const juce::String& title,
                   const juce::String& subtitle,
                   const AmpTheme& theme,
                   const std::vector<AmpKnobSpec>& knobs);

    /** Stops the timer and uninstalls the look-and-feel before any control goes. */
    ~AmpEditorBase() override;

    /** Draws the background, header, pilot lamp, sag meter and the three panels under the controls. */
    void paint (juce::Graphics& g) override;

    /** Places every control; the window never changes size, so this runs once. */
    void resized() override;

    /** Refreshes the two cabinet status lines and repaints the meter only. */
    void timerCallback() override;

private:
    // Each record declares its attachment last, so that it goes before the controls it binds.
    struct KnobControl
    {
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    struct ToggleControl
    {
        juce::TextButton button;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    };

    struct ChoiceControl
    {
        juce::ComboBox box;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
    };

    using KnobList = std::vector<std::unique_ptr<KnobControl>>;
    using Slot = amp_dsp::DualIRLoader::Slot;

    void addAmpControl (const AmpKnobSpec& spec);
    void addAmpToggle (const AmpKnobSpec& spec);
    void addAmpChoice (const AmpKnobSpec& spec);
    void addKnob (KnobList& list,
                  const juce::String& paramId,
                  const juce::String& caption,
                  juce::Colour textColour,
                  std::optional<float> offAtOrBelow = std::nullopt);
    void addComboBox (juce::ComboBox& box, const juce::String& paramId,
                      std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& attachment);
    void addToggleButton (juce::TextButton& button, const juce::String& text, const juce::String& paramId,
                          std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment);
    static void styleCaptionLabel (juce::Label& label);
    static void styleStatusLabel (juce::Label& label);

    void layoutHeader();
    void layoutAmpControls();
    void layoutFrameKnobs();
    void layoutCabinetSection();

    void paintHeader (juce::Graphics& g);
    void paintPanels (juce::Graphics& g);

    void browseForWav (Slot slot);
    void loadChosenFile (Slot slot, const juce::File& chosen);

    // The tests reach the controls and the chooser's completion path through this.
    friend struct AmpEditorBaseTestAccess;

    AmpPluginProcessorBase& ampProcessor;
    juce::String titleText;
    juce::String subtitleText;
    AmpTheme theme;
    AmpLookAndFeel ampLookAndFeel;

    juce::Label oversamplingLabel;
    juce::ComboBox oversamplingBox;
    juce::ComboBox aaFilterBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> oversamplingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> aaFilterAttachment;

    KnobList ampKnobs;
    std::vector<std::unique_ptr<ToggleControl>> ampToggles;
    std::vector<std::unique_ptr<ChoiceControl>> ampChoices;
    KnobList frameKnobs;

    juce::ComboBox irAStockBox, irBStockBox;
    juce::TextButton loadIrAButton, loadIrBButton;
    juce::Label irAStatusLabel, irBStatusLabel;
    juce::Label blendLabel;
    juce::Slider blendSlider;
    juce::TextButton cabBypassButton, phaseInvertButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> irAStockAttachment, irBStockAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> blendAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> cabBypassAttachment, phaseInvertAttachment;

    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEditorBase)
};
} // namespace amp_ui
