#include "amp_ui/editor/AmpEditorBase.h"

#include "amp_dsp/chain/ChainParameters.h"
#include "amp_dsp/chain/InputStage.h"
#include "amp_ui/editor/AmpFonts.h"
#include "amp_ui/editor/CabinetStatusLine.h"
#include "amp_ui/editor/ValueBoxText.h"

namespace amp_ui
{
namespace
{
namespace params = amp_dsp::chain_parameters;

constexpr int editorWidth = 940, editorHeight = 560;
constexpr int statusRefreshMs = 50;

// Text colours and sizes.
const juce::Colour captionColour { 0xff9aa5b1 };
const juce::Colour statusColour { 0xff95a3b3 };
const juce::Colour headingColour { 0xffcfd8e3 };
constexpr float captionHeight = 10.5f;
constexpr float statusHeight = 11.0f;
constexpr float controlCaptionHeight = 11.5f;
constexpr float titleHeight = 22.0f;
constexpr float subtitleHeight = 12.0f;
constexpr float meterCaptionHeight = 10.0f;
constexpr float headingHeight = 12.0f;

// Value boxes under the knobs and the blend slider.
constexpr int knobTextBoxWidth = 68, blendTextBoxWidth = 64, textBoxHeight = 18;

// Amplifier and frame columns: the panels leave 28 px on either side of the column run.
constexpr int columnRunMargins = 56;
constexpr int knobGap = 12; // between neighbouring knob columns
constexpr int controlGap = 16; // between neighbouring choice or toggle columns
constexpr int maxChoiceBoxWidth = 126, maxToggleWidth = 116;

// Sag meter: a bar that is full at 4.5 dB of sag.
constexpr float fullScaleSagDb = 4.5f;
const juce::Rectangle<float> meterTrack { 500.0f, 22.0f, 130.0f, 22.0f };
const juce::Rectangle<int> meterRepaintArea { 500, 20, 140, 26 };
constexpr float meterCorner = 4.0f;

// Background colours the theme does not carry.
const juce::Colour headerColour { 0xff0f1115 };
const juce::Colour meterTrackColour { 0xff20242c };
const juce::Colour framePanelColour { 0xff181b21 };
const juce::Colour frameOutlineColour { 0xff303642 };
const juce::Colour cabinetOutlineColour { 0xff353c48 };
constexpr float pilotGlowBrightening = 0.5f;

/** Share of the meter to fill: 0 with no sag (or a value that is not a number), 1 at full scale. */
float meterLevel (float sagDb)
{
    const auto level = -sagDb / fullScaleSagDb;
    return level > 0.0f ? juce::jmin (level, 1.0f) : 0.0f;
}

void drawLeftText (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Font font, juce::Rectangle<float> area)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

void fillAndOutline (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, juce::Colour outline, float thickness)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (area, corner, thickness);
}

/** Sets a status line, its name shortened to the width the label draws in. */
void showStatus (juce::Label& label, const juce::String& prefix, const CabinetStatus& status)
{
    const auto width = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
    label.setText (cabinetStatusText (prefix, status, label.getLookAndFeel().getLabelFont (label), width), juce::dontSendNotification);
}

/** Gives a slider's value box the parameter's text with its unit, measured against the box that the
    look-and-feel builds for the slider. Set after the slider's attachment, which installs the
    parameter's own text functions. */
void showValuesWithUnit (juce::Slider& slider,
                         const juce::RangedAudioParameter& parameter,
                         AmpLookAndFeel& lookAndFeel,
                         std::optional<float> offAtOrBelow)
{
    const std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
    const auto room = lookAndFeel.getLabelBorderSize (*box).subtractedFrom ({ slider.getTextBoxWidth(), slider.getTextBoxHeight() });
    const ValueBoxText text { parameter, lookAndFeel.getLabelFont (*box), (float) room.getWidth(), offAtOrBelow };

    slider.textFromValueFunction = [text] (double value) { return text.textFor (value); };
    slider.valueFromTextFunction = [text, &slider] (const juce::String& typed) { return text.valueFor (typed, slider.getValue()); };
    slider.updateText();
}
} // namespace

AmpEditorBase::AmpEditorBase (AmpPluginProcessorBase& processorToEdit,
                              const juce::String& title,
                              const juce::String& subtitle,
                              const AmpTheme& themeToUse,
                              const std::vector<AmpKnobSpec>& knobs)
    : juce::AudioProcessorEditor (processorToEdit),
      ampProcessor (processorToEdit),
      titleText (title),
      subtitleText (subtitle),
      theme (themeToUse),
      ampLookAndFeel (themeToUse)
{
    oversamplingLabel.setText ("OVERSAMPLING", juce::dontSendNotification);
    styleCaptionLabel (oversamplingLabel);
    addAndMakeVisible (oversamplingLabel);
    addComboBox (oversamplingBox, params::osFactor.id, oversamplingAttachment);
    addComboBox (aaFilterBox, params::osMode.id, aaFilterAttachment);

    for (const auto& spec : knobs)
        addAmpControl (spec);

    addKnob (frameKnobs, params::inputGain.id, "INPUT", juce::Colours::white);
    addKnob (frameKnobs, params::gateThreshold.id, "GATE", juce::Colours::white, amp_dsp::InputStage::gateOffAtOrBelowDb);
    addKnob (frameKnobs, params::postHpf.id, "POST HPF", juce::Colours::white);
    addKnob (frameKnobs, params::postLpf.id, "POST LPF", juce::Colours::white);
    addKnob (frameKnobs, params::outputLevel.id, "OUTPUT", juce::Colours::white);

    addToggleButton (cabBypassButton, "CAB BYPASS", params::cabBypass.id, cabBypassAttachment);
    addToggleButton (phaseInvertButton, "PHASE INV B", params::irPhaseInvert.id, phaseInvertAttachment);

    addComboBox (irAStockBox, params::irAStock.id, irAStockAttachment);
    addComboBox (irBStockBox, params::irBStock.id, irBStockAttachment);

    loadIrAButton.setButtonText ("Load IR A WAV...");
    loadIrAButton.onClick = [this] { browseForWav (Slot::A); };
    addAndMakeVisible (loadIrAButton);
    loadIrBButton.setButtonText ("Load IR B WAV...");
    loadIrBButton.onClick = [this] { browseForWav (Slot::B); };
    addAndMakeVisible (loadIrBButton);

    styleStatusLabel (irAStatusLabel);
    addAndMakeVisible (irAStatusLabel);
    styleStatusLabel (irBStatusLabel);
    addAndMakeVisible (irBStatusLabel);

    blendLabel.setText ("IR BLEND (A <-> B)", juce::dontSendNotification);
    styleCaptionLabel (blendLabel);
    blendLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (blendLabel);

    blendSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    blendSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, blendTextBoxWidth, textBoxHeight);
    addAndMakeVisible (blendSlider);
    blendAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (ampProcessor.apvts, params::irBlend.id, blendSlider);

    // Installed once the controls exist: a slider copies its text box colours when it builds the box,
    // and only a look-and-feel change reaches the boxes already built.
    setLookAndFeel (&ampLookAndFeel);
    setSize (editorWidth, editorHeight);
    startTimer (statusRefreshMs);
}

AmpEditorBase::~AmpEditorBase()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void AmpEditorBase::addAmpControl (const AmpKnobSpec& spec)
{
    if (spec.isToggle)
        addAmpToggle (spec);
    else if (spec.isChoice)
        addAmpChoice (spec);
    else
        addKnob (ampKnobs, spec.paramId, spec.label, theme.ampText);
}

void AmpEditorBase::addAmpToggle (const AmpKnobSpec& spec)
{
    auto control = std::make_unique<ToggleControl>();
    addToggleButton (control->button, spec.label, spec.paramId, control->attachment);
    ampToggles.push_back (std::move (control));
}

void AmpEditorBase::addAmpChoice (const AmpKnobSpec& spec)
{
    auto control = std::make_unique<ChoiceControl>();
    control->label.setText (spec.label, juce::dontSendNotification);
    control->label.setJustificationType (juce::Justification::centred);
    control->label.setColour (juce::Label::textColourId, theme.ampText);
    control->label.setFont (ampFont (controlCaptionHeight, juce::Font::bold));
    addAndMakeVisible (control->label);

    addComboBox (control->box, spec.paramId, control->attachment);
    ampChoices.push_back (std::move (control));
}

void AmpEditorBase::addKnob (KnobList& list,
                             const juce::String& paramId,
                             const juce::String& caption,
                             juce::Colour textColour,
                             std::optional<float> offAtOrBelow)
{
    auto control = std::make_unique<KnobControl>();
    control->slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    control->slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobTextBoxWidth, textBoxHeight);
    control->slider.setColour (juce::Slider::textBoxTextColourId, textColour);
    addAndMakeVisible (control->slider);

    control->label.setText (caption, juce::dontSendNotification);
    control->label.setJustificationType (juce::Justification::centred);
    control->label.setColour (juce::Label::textColourId, textColour);
    control->label.setFont (ampFont (controlCaptionHeight, juce::Font::bold));
    addAndMakeVisible (control->label);

    control->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (ampProcessor.apvts, paramId, control->slider);

    if (const auto* parameter = ampProcessor.apvts.getParameter (paramId))
        showValuesWithUnit (control->slider, *parameter, ampLookAndFeel, offAtOrBelow);

    list.push_back (std::move (control));
}

void AmpEditorBase::addComboBox (juce::ComboBox& box, const juce::String& paramId,
                                 std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>& attachment)
{
    // The items are the parameter's own choices; item IDs start at 1 and follow the choice order,
    // since the attachment selects by position. A parameter that is missing or not a choice leaves
    // the box empty but still attached.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ampProcessor.apvts.getParameter (paramId)))
        box.addItemList (choice->choices, 1);

    addAndMakeVisible (box);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (ampProcessor.apvts, paramId, box);
}

void AmpEditorBase::addToggleButton (juce::TextButton& button, const juce::String& text, const juce::String& paramId,
                                     std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    addAndMakeVisible (button);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (ampProcessor.apvts, paramId, button);
}

void AmpEditorBase::styleCaptionLabel (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, captionColour);
    label.setFont (ampFont (captionHeight, juce::Font::bold));
}

void AmpEditorBase::styleStatusLabel (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, statusColour);
    label.setFont (ampFont (statusHeight));
}

void AmpEditorBase::resized()
{
    layoutHeader();
    layoutAmpControls();
    layoutFrameKnobs();
    layoutCabinetSection();
}

void AmpEditorBase::layoutHeader()
{
    oversamplingLabel.setBounds (650, 8, 270, 14);
    oversamplingBox.setBounds (650, 24, 90, 26);
    aaFilterBox.setBounds (748, 24, 172, 26);
}

void AmpEditorBase::layoutAmpControls()
{
    // Equal columns across the amplifier panel: choices first, then knobs, then toggles. Captions
    // sit at the panel's top (y 98..124), knobs below them down to 254, boxes and toggles mid-height.
    const auto count = (int) (ampToggles.size() + ampKnobs.size() + ampChoices.size());
    const auto columnWidth = (getWidth() - columnRunMargins) / juce::jmax (count, 1);
    const auto knobWidth = juce::jmax (columnWidth - knobGap, 0);
    const auto controlWidth = juce::jmax (columnWidth - controlGap, 0);
    const auto boxWidth = juce::jmin (controlWidth, maxChoiceBoxWidth);
    const auto toggleWidth = juce::jmin (controlWidth, maxToggleWidth);
    auto columnStart = 0;

    for (auto& choice : ampChoices)
    {
        choice->label.setBounds (36 + columnStart, 100, controlWidth, 24);
        choice->box.setBounds (36 + (controlWidth - boxWidth) / 2 + columnStart, 173, boxWidth, 30);
        columnStart += columnWidth;
    }

    for (auto& knob : ampKnobs)
    {
        knob->label.setBounds (34 + columnStart, 98, knobWidth, 22);
        knob->slider.setBounds (34 + columnStart, 120, knobWidth, 134);
        columnStart += columnWidth;
    }

    for (auto& toggle : ampToggles)
    {
        toggle->button.setBounds (36 + (controlWidth - toggleWidth) / 2 + columnStart, 159, toggleWidth, 34);
        columnStart += columnWidth;
    }
}

void AmpEditorBase::layoutFrameKnobs()
{
    const auto columnWidth = (getWidth() - columnRunMargins) / juce::jmax ((int) frameKnobs.size(), 1);
    const auto knobWidth = juce::jmax (columnWidth - knobGap, 0);
    auto columnStart = 0;

    // One row inside the frame panel: 18 px captions over 80 px knobs.
    for (auto& knob : frameKnobs)
    {
        knob->label.setBounds (34 + columnStart, 296, knobWidth, 18);
        knob->slider.setBounds (34 + columnStart, 314, knobWidth, 80);
        columnStart += columnWidth;
    }
}

void AmpEditorBase::layoutCabinetSection()
{
    // Slot A on the left edge, slot B on the right edge, blend and switches around the middle;
    // mid is half the run between the 30 px side margins, so mid + 30 is the window's centre.
    const auto width = getWidth();
    const auto mid = (width - 60) / 2;

    irAStockBox.setBounds (30, 446, 190, 26);
    loadIrAButton.setBounds (30, 478, 190, 26);
    irAStatusLabel.setBounds (30, 508, 230, 20);
    blendLabel.setBounds (mid - 110, 444, 280, 16);
    blendSlider.setBounds (mid - 110, 460, 280, 38);
    cabBypassButton.setBounds (mid - 100, 502, 122, 26);
    phaseInvertButton.setBounds (mid + 38, 502, 122, 26);
    irBStockBox.setBounds (width - 220, 446, 190, 26);
    loadIrBButton.setBounds (width - 220, 478, 190, 26);
    irBStatusLabel.setBounds (width - 260, 508, 230, 20);

    // The status lines read toward the window's outer edges.
    if (irBStatusLabel.getJustificationType() != juce::Justification::centredRight)
        irBStatusLabel.setJustificationType (juce::Justification::centredRight);
}

void AmpEditorBase::paint (juce::Graphics& g)
{
    g.fillAll (theme.background);
    paintHeader (g);
    paintPanels (g);
}

void AmpEditorBase::paintHeader (juce::Graphics& g)
{
    g.setColour (headerColour);
    g.fillRect (0, 0, getWidth(), 64); // the header band behind title, meter and oversampling

    // Pilot lamp: a 14 px lamp in a glow that fades out 22 px from its centre.
    g.setGradientFill (juce::ColourGradient (theme.accent.brighter (pilotGlowBrightening), 26.0f, 32.0f,
                                             theme.accent.withAlpha (0.0f), 48.0f, 32.0f, true));
    g.fillEllipse (6.0f, 12.0f, 40.0f, 40.0f);
    g.setColour (theme.accent);
    g.fillEllipse (19.0f, 25.0f, 14.0f, 14.0f);

    drawLeftText (g, titleText, juce::Colours::white, ampFont (titleHeight, juce::Font::bold), { 52.0f, 10.0f, 420.0f, 26.0f });
    drawLeftText (g, subtitleText, captionColour, ampFont (subtitleHeight), { 52.0f, 36.0f, 460.0f, 18.0f });
    drawLeftText (g, "B+ SAG", captionColour, ampFont (meterCaptionHeight, juce::Font::bold), { 500.0f, 8.0f, 130.0f, 13.0f });

    // Sag meter: the bar grows from the left over its track.
    g.setColour (meterTrackColour);
    g.fillRoundedRectangle (meterTrack, meterCorner);
    g.setColour (theme.accent);
    g.fillRoundedRectangle (meterTrack.withWidth (juce::jmax (0.0f, meterTrack.getWidth() * meterLevel (ampProcessor.sagDb.load()))), meterCorner);
}

void AmpEditorBase::paintPanels (juce::Graphics& g)
{
    const auto panelWidth = (float) getWidth() - 32.0f; // 16 px margins on both sides

    // Top to bottom: the amplifier's own panel with its heavier outline, the frame knobs' panel and
    // the cabinet panel; rows are (x, y, width, height), corner size, fill, outline, thickness.
    fillAndOutline (g, { 16.0f, 76.0f, panelWidth, 198.0f }, 10.0f, theme.ampPanel, theme.ampPanelOutline, 2.0f);
    fillAndOutline (g, { 16.0f, 286.0f, panelWidth, 118.0f }, 8.0f, framePanelColour, frameOutlineColour, 1.0f);
    fillAndOutline (g, { 16.0f, 416.0f, panelWidth, 130.0f }, 8.0f, theme.cabinetPanel, cabinetOutlineColour, 1.0f);

    drawLeftText (g, "CABINET & DUAL-IR CONVOLUTION LOADER (ZERO-LATENCY / LOCK-FREE)", headingColour,
                  ampFont (headingHeight, juce::Font::bold), { 30.0f, 424.0f, 520.0f, 18.0f });
}

void AmpEditorBase::timerCallback()
{
    showStatus (irAStatusLabel, "IR A: ", ampProcessor.getCabinetStatus (Slot::A));
    showStatus (irBStatusLabel, "IR B: ", ampProcessor.getCabinetStatus (Slot::B));
    repaint (meterRepaintArea);
}

void AmpEditorBase::browseForWav (Slot slot)
{
    // Replacing the chooser of an earlier browse destroys it (and its pending callback) here.
    fileChooser = std::make_unique<juce::FileChooser> ("Select Cabinet Impulse Response (WAV)", juce::File(), "*.wav;*.WAV", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, slot] (const juce::FileChooser& chooser) { loadChosenFile (slot, chooser.getResult()); });
}

void AmpEditorBase::loadChosenFile (Slot slot, const juce::File& chosen)
{
    // A cancel gives an empty file; a directory or a vanished path is not a file either.
    if (chosen.existsAsFile())
        ampProcessor.loadCabinetFile (slot, chosen);
}
} // namespace amp_ui
