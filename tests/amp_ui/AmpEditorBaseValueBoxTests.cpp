// The value boxes under the knobs and the blend slider: each shows its parameter's value with the
// unit at both ends of the range and at the default ("Off" for a gate that does nothing, kHz for
// the post low-pass, whose Hz do not fit), every value on each control's grid fits its box in the
// font the box draws with, and text typed into a box reads as the value meant.
#include "support/TarnelEditorUnderTest.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::TarnelEditorUnderTest;

// Returns the first Label among the slider's children, which is where JUCE keeps the text box. The
// slider owns it and may replace it when its look or text box style changes, so fetch it again
// instead of holding the reference for long. A missing box throws, which fails the test with a
// message.
juce::Label& valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return *box;

    throw std::runtime_error ("the slider has no value box");
}

// Control names as the test support looks them up. The grid-fit test walks this list, so a new
// knob with a value box needs an entry here to be measured.
const char* const valueBoxControls[] = {
    "ampKnobs[0].slider",   "ampKnobs[1].slider",   "ampKnobs[2].slider",   "ampKnobs[3].slider",
    "ampKnobs[4].slider",   "frameKnobs[0].slider", "frameKnobs[1].slider", "frameKnobs[2].slider",
    "frameKnobs[3].slider", "frameKnobs[4].slider", "blendSlider",
};

TEST (AmpEditorBaseValueBox, ShowsTheUnitAtBothEndsAndTheDefault)
{
    const struct
    {
        const char* control;
        const char* minimum;
        const char* byDefault;
        const char* maximum;
    } cases[] = {
        { "ampKnobs[0].slider", "0.00", "5.50", "10.00" },        { "frameKnobs[0].slider", "-24.0 dB", "0.0 dB", "24.0 dB" },
        { "frameKnobs[1].slider", "Off", "Off", "-20.0 dB" },     { "frameKnobs[2].slider", "40.0 Hz", "80.0 Hz", "200.0 Hz" },
        { "frameKnobs[3].slider", "3.00 kHz", "12.0 kHz", "18.0 kHz" }, { "frameKnobs[4].slider", "-24.0 dB", "0.0 dB", "24.0 dB" },
        { "blendSlider", "0.000", "0.000", "1.000" },
    };

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.control);
        auto& slider = underTest.control<juce::Slider> (row.control);
        // The texts at the ends are formatted without moving the slider. The default is read from
        // the box itself, so it depends on an editor just built on unchanged parameters.
        EXPECT_EQ (slider.getTextFromValue (slider.getMinimum()), row.minimum);
        EXPECT_EQ (valueBoxOf (slider).getText(), row.byDefault);
        EXPECT_EQ (slider.getTextFromValue (slider.getMaximum()), row.maximum);
    }
}

TEST (AmpEditorBaseValueBox, FollowsTheParameterAcrossTheGatesOffPointAndTheLowPassDecade)
{
    // Rows run in order on one editor. The gate rows sit either side of the change from "Off" to a
    // number. The low-pass rows cross 10 kHz, where the text drops a decimal to keep three digits:
    // 9.99, then 10.0.
    const struct
    {
        const char* control;
        const char* paramId;
        float value;
        const char* shown;
    } cases[] = {
        { "frameKnobs[1].slider", "gate_threshold", -79.5f, "Off" },
        { "frameKnobs[1].slider", "gate_threshold", -79.0f, "-79.0 dB" },
        { "frameKnobs[3].slider", "post_lpf", 9990.0f, "9.99 kHz" },
        { "frameKnobs[3].slider", "post_lpf", 10000.0f, "10.0 kHz" },
        { "frameKnobs[3].slider", "post_lpf", 4210.0f, "4.21 kHz" },
    };

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
    {
        auto* parameter = underTest.processor.apvts.getParameter (row.paramId);
        // The host-facing setter takes a normalised value from 0 to 1, so the real value is
        // converted through the parameter's range first. The box is read directly afterwards with
        // no message loop run, so the change has to reach it synchronously.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (row.value));
        EXPECT_EQ (valueBoxOf (underTest.control<juce::Slider> (row.control)).getText(), row.shown) << row.paramId << " at " << row.value;
    }
}

TEST (AmpEditorBaseValueBox, EveryValueOnTheGridFitsItsBox)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto* control : valueBoxControls)
    {
        SCOPED_TRACE (control);
        auto& slider = underTest.control<juce::Slider> (control);
        auto& box = valueBoxOf (slider);
        // The font comes from the look and feel, not from the label's own setting, because a look
        // and feel may draw with a different one. The border is then taken off the width, leaving
        // the room the text really has.
        const auto font = box.getLookAndFeel().getLabelFont (box);
        const auto room = (float) box.getBorderSize().subtractedFrom (box.getLocalBounds()).getWidth();
        // A box that was never laid out would have no width, and the comparison below would then
        // say nothing about the font.
        ASSERT_GT (room, 0.0f);
        auto widest = juce::String();

        // Rounded, not truncated: 0.3 / 0.1 gives 2.9999999999999996 in doubles, and truncation
        // would lose the last step. The loop includes the final index so that the maximum is
        // measured too.
        const auto steps = juce::roundToInt ((slider.getMaximum() - slider.getMinimum()) / slider.getInterval());

        for (int step = 0; step <= steps; ++step)
        {
            // Each value is computed from the minimum, so rounding errors do not build up along
            // the grid.
            const auto text = slider.getTextFromValue (slider.getMinimum() + step * slider.getInterval());

            if (font.getStringWidthFloat (text) > font.getStringWidthFloat (widest))
                widest = text;
        }

        // Only the widest text is checked, so a failure names one culprit per control instead of
        // every value that overflows.
        EXPECT_LE (font.getStringWidthFloat (widest), room) << "\"" << widest << "\" in " << box.getWidth() << " px";
    }
}

TEST (AmpEditorBaseValueBox, TypedTextReadsAsTheValueMeant)
{
    // A "k" multiplies by 1000, with or without "Hz" after it, while plain "Hz" leaves the number
    // as typed. The space before the unit is optional. The word "off" is accepted in lower case
    // and reads as -80, which lies below the -79.5 that still shows as "Off".
    const struct
    {
        const char* control;
        const char* typed;
        double value;
    } cases[] = {
        { "frameKnobs[3].slider", "12.5 kHz", 12500.0 }, { "frameKnobs[3].slider", "9000 Hz", 9000.0 },
        { "frameKnobs[3].slider", "6k", 6000.0 },        { "frameKnobs[2].slider", "120Hz", 120.0 },
        { "frameKnobs[1].slider", "off", -80.0 },        { "frameKnobs[0].slider", "-6 dB", -6.0 },
    };

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
        EXPECT_NEAR (underTest.control<juce::Slider> (row.control).getValueFromText (row.typed), row.value, 1.0e-3)
            << row.control << " typed as \"" << row.typed << "\"";
}
} // namespace
