#pragma once

#include "amp_ui/editor/AmpTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace amp_ui
{
/** The editor's look: the framework's dark V4 scheme with the amplifier's button and combo colours,
    and knobs drawn as a thin track, a value arc and a shaded cap with rim and pointer. */
class AmpLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Keeps a copy of the theme and sets the text-box, combo-box and button colours. */
    explicit AmpLookAndFeel (const AmpTheme& theme);

    /** Destroyed with the editor, after every control that used it. */
    ~AmpLookAndFeel() override;

    /** Draws one rotary knob into the given area; only the value arc shows the enabled state. */
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    AmpTheme theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpLookAndFeel)
};
} // namespace amp_ui
