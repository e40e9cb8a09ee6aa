// The value boxes under the knobs and the blend slider: each shows its parameter's value with the
// unit at both ends of the range and at the default, kHz where the Hz are wider than the box, and
// "Off" for the gate exactly where the gate lets a quiet signal through untouched; every value on
// each control's grid fits its box in the font the box draws with; text typed into a box sets the
// parameter to the value meant; and the parameters keep the texts and labels hosts show.
#include "amp_dsp/chain/InputStage.h"
#include "support/TarnelEditorUnderTest.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::TarnelEditorUnderTest;

// Takes the first Label among the slider's direct children, which is the box JUCE adds to show the
// value. The reference stays owned by the slider.
juce::Label& valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return *box;

    // The return type is a reference, so there is no null to hand back, and GoogleTest's ASSERT
    // macros need a void function. The exception ends the running test as a failure.
    throw std::runtime_error ("the slider has no value box");
}

juce::RangedAudioParameter& parameterOf (TarnelEditorUnderTest& underTest, const char* id)
{
    auto* parameter = underTest.processor.apvts.getParameter (id);

    // getParameter gives null for an unknown ID, so a misspelt ID in a table fails with its name
    // instead of a null dereference.
    if (parameter == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);

    return *parameter;
}

// Takes the value in the parameter's own unit, such as Hz or dB, and normalises it, because
// setValueNotifyingHost expects 0 to 1. The notification is what lets the attached slider follow.
void setParameter (juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

/** Whether the gate leaves a steady signal 10 dB below the lowest threshold as it is, after half a
    second in which an active gate would have closed on it. */
bool gatePassesAQuietSignal (float thresholdDb)
{
    constexpr double rate = 48000.0;
    // About 0.00003 as a gain. It has to stay above decibelsToGain's default floor of -100 dB,
    // where the result is zero and a closed gate would look the same as an open one.
    const auto quiet = juce::Decibels::decibelsToGain (-90.0f);
    amp_dsp::InputStage stage;
    stage.setThresholdDb (thresholdDb);
    stage.prepare (rate);

    std::vector<float> signal ((size_t) rate / 2, quiet);
    // The block only refers to the vector's memory, so process works in place and the result is
    // read back from signal.
    float* channel = signal.data();
    stage.process (juce::dsp::AudioBlock<float> (&channel, 1, signal.size()));
    // The last sample has had the longest time for a gate to close on it. The comparison is exact,
    // so even a slight gain change counts as not passing.
    return signal.back() == quiet;
}

// The grid test below walks this list, so a new knob with a value box is covered only once its
// name is added here.
const char* const valueBoxControls[] = {
    "ampKnobs[0].slider",
    "ampKnobs[1].slider",
    "ampKnobs[2].slider",
    "ampKnobs[3].slider",
    "ampKnobs[4].slider",
    "frameKnobs[0].slider",
    "frameKnobs[1].slider",
    "frameKnobs[2].slider",
    "frameKnobs[3].slider",
    "frameKnobs[4].slider",
    "blendSlider",
};

TEST (AmpEditorBaseValueBox, ShowsTheUnitAtBothEndsAndTheDefault)
{
    const struct
    {
        const char* control;
        const char* minimum;
        // Read from the box itself before anything moves the control, unlike the two ends, which
        // come from the slider's formatter.
        const char* byDefault;
        const char* maximum;
    } cases[] = {
        { "ampKnobs[0].slider", "0.00", "5.50", "10.00" },
        { "frameKnobs[0].slider", "-24.0 dB", "0.0 dB", "24.0 dB" },
        { "frameKnobs[1].slider", "Off", "Off", "-20.0 dB" },
        { "frameKnobs[2].slider", "40.0 Hz", "80.0 Hz", "200.0 Hz" },
        { "frameKnobs[3].slider", "3000 Hz", "12.0 kHz", "18.0 kHz" },
        { "frameKnobs[4].slider", "-24.0 dB", "0.0 dB", "24.0 dB" },
        { "blendSlider", "0.000", "0.000", "1.000" },
    };

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.control);
        auto& slider = underTest.control<juce::Slider> (row.control);
        // Asking for the text of a value does not move the slider, so the box still holds its
        // default and one editor can serve all rows.
        EXPECT_EQ (slider.getTextFromValue (slider.getMinimum()), row.minimum);
        EXPECT_EQ (valueBoxOf (slider).getText(), row.byDefault);
        EXPECT_EQ (slider.getTextFromValue (slider.getMaximum()), row.maximum);
    }
}

TEST (AmpEditorBaseValueBox, FollowsTheParameterAcrossTheGatesOffPointAndIntoKilohertz)
{
    const struct
    {
        const char* control;
        const char* paramId;
        float value;
        const char* shown;
    } cases[] = {
        { "frameKnobs[1].slider", "gate_threshold", -79.5f, "Off" },
        { "frameKnobs[1].slider", "gate_threshold", -79.0f, "-79.0 dB" },
        { "frameKnobs[3].slider", "post_lpf", 4210.0f, "4210 Hz" },
        { "frameKnobs[3].slider", "post_lpf", 9990.0f, "9990 Hz" },
        { "frameKnobs[3].slider", "post_lpf", 10000.0f, "10.0 kHz" },
        { "frameKnobs[3].slider", "post_lpf", 12340.0f, "12.3 kHz" },
        { "frameKnobs[0].slider", "input_gain", -6.5f, "-6.5 dB" },
        { "frameKnobs[2].slider", "post_hpf", 120.5f, "120.5 Hz" },
    };

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
    {
        // The box is read straight afterwards with no message loop run between, so the change has
        // to reach it within this call. For 12340 Hz the box then reads 12.3 kHz, rounded to one
        // decimal.
        setParameter (parameterOf (underTest, row.paramId), row.value);
        EXPECT_EQ (valueBoxOf (underTest.control<juce::Slider> (row.control)).getText(), row.shown) << row.paramId << " at " << row.value;
    }
}

TEST (AmpEditorBaseValueBox, TheGateReadsOffExactlyWhereItLetsAQuietSignalThrough)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    auto& gateKnob = underTest.control<juce::Slider> ("frameKnobs[1].slider");
    // From -80 to -20 dB in steps of 0.5 this is 120 steps, hence 121 settings with both ends.
    // Rounding keeps a quotient just under a whole number from losing the last one.
    const auto steps = juce::roundToInt ((gateKnob.getMaximum() - gateKnob.getMinimum()) / gateKnob.getInterval());
    auto offSettings = 0;

    for (auto step = 0; step <= steps; ++step)
    {
        // Computed from the step number rather than by repeated addition, so rounding errors do
        // not build up along the range.
        const auto thresholdDb = (float) (gateKnob.getMinimum() + step * gateKnob.getInterval());
        const auto shown = gateKnob.getTextFromValue (thresholdDb);
        EXPECT_EQ (shown == "Off", gatePassesAQuietSignal (thresholdDb)) << thresholdDb << " dB reads " << shown;
        offSettings += shown == "Off" ? 1 : 0;
    }

    // Guards the comparison above from passing trivially: if the knob read "Off" everywhere and
    // the gate never closed, each step would still agree, but the count would be 121.
    EXPECT_EQ (offSettings, 2) << "-80 and -79.5 dB";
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
        const auto font = box.getLookAndFeel().getLabelFont (box);
        // The width left for text once the label's border is taken off both sides of the box.
        const auto room = (float) box.getLookAndFeel().getLabelBorderSize (box).subtractedFrom (box.getLocalBounds()).getWidth();
        ASSERT_GT (room, 0.0f);
        // Starts empty with zero width, so the first text with any width replaces it. Only the
        // widest text needs checking, since the others then fit too.
        auto widest = juce::String();

        // The division needs a slider with a non-zero interval, so a continuous control cannot go
        // in the list as it is.
        const auto steps = juce::roundToInt ((slider.getMaximum() - slider.getMinimum()) / slider.getInterval());

        for (int step = 0; step <= steps; ++step)
        {
            const auto text = slider.getTextFromValue (slider.getMinimum() + step * slider.getInterval());

            if (font.getStringWidthFloat (text) > font.getStringWidthFloat (widest))
                widest = text;
        }

        EXPECT_LE (font.getStringWidthFloat (widest), room) << "\"" << widest << "\" in " << box.getWidth() << " px";
    }
}

TEST (AmpEditorBaseValueBox, TextTypedIntoABoxSetsTheParameterToTheValueMeant)
{
    const struct
    {
        const char* control;
        const char* paramId;
        const char* typed;
        // In the parameter's own unit whatever was typed: "12.5 kHz" means 12500, and "off" means
        // the gate's minimum of -80.
        float value;
        const char* shown;
    } cases[] = {
        { "frameKnobs[3].slider", "post_lpf", "12.5 kHz", 12500.0f, "12.5 kHz" },
        { "frameKnobs[3].slider", "post_lpf", "9000 Hz", 9000.0f, "9000 Hz" },
        { "frameKnobs[3].slider", "post_lpf", "6k", 6000.0f, "6000 Hz" },
        { "frameKnobs[3].slider", "post_lpf", "15000", 15000.0f, "15.0 kHz" },
        { "frameKnobs[2].slider", "post_hpf", "120Hz", 120.0f, "120.0 Hz" },
        { "frameKnobs[2].slider", "post_hpf", "0.1 kHz", 100.0f, "100.0 Hz" },
        { "frameKnobs[1].slider", "gate_threshold", "-50 dB", -50.0f, "-50.0 dB" },
        { "frameKnobs[1].slider", "gate_threshold", "off", -80.0f, "Off" },
        { "frameKnobs[0].slider", "input_gain", "-6dB", -6.0f, "-6.0 dB" },
        { "frameKnobs[0].slider", "input_gain", "louder", -6.0f, "-6.0 dB" }, // no number: stays
        { "frameKnobs[4].slider", "output_level", "+3.5", 3.5f, "3.5 dB" },
        { "ampKnobs[0].slider", "tarnel_gain", "7.5", 7.5f, "7.50" },
    };

    // One editor serves all rows and keeps its values between them, so row order matters: "louder"
    // expects the -6 dB that the row before it typed.
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String (row.paramId) + " typed as \"" + row.typed + "\"");
        auto& box = valueBoxOf (underTest.control<juce::Slider> (row.control));
        box.showEditor();
        ASSERT_NE (box.getCurrentTextEditor(), nullptr);
        // Sets the text without a change message; the value is committed only when the editor
        // closes.
        box.getCurrentTextEditor()->setText (row.typed, false);
        // False means the typed text is kept rather than discarded. The text editor is gone after
        // this call, so it must not be used again.
        box.hideEditor (false); // as the return key does

        auto& parameter = parameterOf (underTest, row.paramId);
        // The parameter holds a 0 to 1 float, so converting back can differ slightly from the
        // typed number.
        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), row.value, 1.0e-3f);
        // The box shows the value formatted afresh, not the typed text: "6k" becomes "6000 Hz" and
        // "+3.5" becomes "3.5 dB".
        EXPECT_EQ (box.getText(), row.shown);
    }
}

// The box formatting belongs to the sliders alone: where a box reads "Off" or "12.0 kHz", the
// parameter still gives "-80.0" or "12000", with the unit in a separate label.
TEST (AmpEditorBaseValueBox, TheParametersKeepTheTextsAndLabelsHostsShow)
{
    const struct
    {
        const char* paramId;
        float value;
        const char* text;
        const char* label;
    } cases[] = {
        { "input_gain", 0.0f, "0.0", "dB" },
        { "gate_threshold", -80.0f, "-80.0", "dB" },
        { "post_hpf", 80.0f, "80.0", "Hz" },
        { "post_lpf", 12000.0f, "12000", "Hz" },
        { "output_level", -6.0f, "-6.0", "dB" },
        { "tarnel_gain", 5.5f, "5.50", "" },
    };

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.paramId);
        auto& parameter = parameterOf (underTest, row.paramId);
        setParameter (parameter, row.value);
        EXPECT_EQ (parameter.getCurrentValueAsText(), row.text);
        // A maximum length of 0 does not shorten the text.
        EXPECT_EQ (parameter.getText (parameter.getValue(), 0), row.text);
        EXPECT_EQ (parameter.getLabel(), row.label);
        // The parameter takes 12, not 12000, from this text. For post_lpf, 12 lies below the 3000
        // Hz minimum and becomes 0, which 12000 would not. Reading kHz is therefore left to the
        // value boxes.
        EXPECT_EQ (parameter.getValueForText ("12.0 kHz"), parameter.convertTo0to1 (12.0f)) << "the framework reads the number alone";
    }
}
} // namespace
