// How the parameters read as text, which the editor's boxes and every host show: each number with
// its unit at both ends of its range and at its default ("Off" wherever the gate does nothing),
// the unitless amplifier knobs and blend as plain numbers; typed text, with or without its unit
// or its space, in Hz or kHz, reads as the value meant; every value on each parameter's grid reads
// back from its own text as itself.
#include "amp_ui/InputStage.h"
#include "plugin/TarnelAmpProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::RangedAudioParameter& parameterOf (TarnelAmpProcessor& processor, const char* id)
{
    auto* parameter = processor.apvts.getParameter (id);

    if (parameter == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);

    return *parameter;
}

juce::String textAt (juce::RangedAudioParameter& parameter, float value) { return parameter.getText (parameter.convertTo0to1 (value), 0); }

float valueOf (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return parameter.convertFrom0to1 (parameter.getValueForText (text));
}

TEST (ParameterText, EveryNumberShowsItsUnitAtBothEndsAndItsDefault)
{
    const struct
    {
        const char* id;
        const char* minimum;
        const char* byDefault;
        const char* maximum;
    } cases[] = {
        { "tarnel_gain", "0.00", "5.50", "10.00" },
        { "tarnel_master", "0.00", "6.20", "10.00" },
        { "input_gain", "-24.0 dB", "0.0 dB", "24.0 dB" },
        { "gate_threshold", "Off", "Off", "-20.0 dB" },
        { "ir_blend", "0.000", "0.000", "1.000" },
        { "post_hpf", "40.0 Hz", "80.0 Hz", "200.0 Hz" },
        { "post_lpf", "3000 Hz", "12000 Hz", "18000 Hz" },
        { "output_level", "-24.0 dB", "0.0 dB", "24.0 dB" },
    };

    TarnelAmpProcessor processor;

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.id);
        auto& parameter = parameterOf (processor, row.id);
        EXPECT_EQ (parameter.getText (0.0f, 0), row.minimum);
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 0), row.byDefault);
        EXPECT_EQ (parameter.getText (1.0f, 0), row.maximum);
        EXPECT_EQ (parameter.getLabel(), "") << "a label as well would show the unit twice in hosts that add it";
        EXPECT_EQ (parameter.getCurrentValueAsText(), row.byDefault);
    }
}

TEST (ParameterText, TheGateReadsOffExactlyWhereItDoesNothing)
{
    TarnelAmpProcessor processor;
    auto& gate = parameterOf (processor, "gate_threshold");

    for (auto dB = -80.0f; dB <= -20.0f; dB += 0.5f)
    {
        const auto gateIsOff = dB <= amp_ui::InputStage::gateOffAtOrBelowDb;
        EXPECT_EQ (textAt (gate, dB) == "Off", gateIsOff) << dB << " dB reads " << textAt (gate, dB);
    }

    EXPECT_EQ (textAt (gate, -79.5f), "Off");
    EXPECT_EQ (textAt (gate, -79.0f), "-79.0 dB");
}

TEST (ParameterText, TypedTextReadsAsTheValueMeant)
{
    const struct
    {
        const char* id;
        const char* typed;
        float value;
    } cases[] = {
        { "post_lpf", "12000 Hz", 12000.0f }, { "post_lpf", "12000Hz", 12000.0f }, { "post_lpf", "12.0 kHz", 12000.0f },
        { "post_lpf", "12.5k", 12500.0f },    { "post_lpf", "4.21 KHZ", 4210.0f }, { "post_lpf", " 7000 ", 7000.0f },
        { "post_lpf", "99 kHz", 18000.0f },   { "post_lpf", "no number", 3000.0f },
        { "post_hpf", "120 Hz", 120.0f },     { "post_hpf", "120.5hz", 120.5f },   { "post_hpf", "0.12 kHz", 120.0f },
        { "input_gain", "-6dB", -6.0f },      { "input_gain", "-6 db", -6.0f },    { "input_gain", "+3.5 dB", 3.5f },
        { "output_level", "-12", -12.0f },    { "output_level", "hello", 0.0f },
        { "gate_threshold", "Off", -80.0f },  { "gate_threshold", " off ", -80.0f }, { "gate_threshold", "-50.5 dB", -50.5f },
        { "gate_threshold", "-90", -80.0f },
        { "tarnel_gain", "7.5", 7.5f },       { "ir_blend", "0.25", 0.25f },
    };

    TarnelAmpProcessor processor;

    for (const auto& row : cases)
        EXPECT_NEAR (valueOf (parameterOf (processor, row.id), row.typed), row.value, 1.0e-3f) << row.id << " typed as \"" << row.typed << "\"";
}

TEST (ParameterText, EveryValueOnTheGridReadsBackFromItsOwnText)
{
    TarnelAmpProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        auto* number = dynamic_cast<juce::AudioParameterFloat*> (parameter);

        if (number == nullptr)
            continue;

        SCOPED_TRACE (number->getParameterID());
        const auto& range = number->getNormalisableRange();
        const auto steps = juce::roundToInt ((range.end - range.start) / range.interval);

        for (int step = 0; step <= steps; ++step)
        {
            const auto value = range.snapToLegalValue (range.start + (float) step * range.interval);
            const auto text = textAt (*number, value);
            // "Off" stands for every threshold at which the gate does nothing; it reads as the bottom.
            const auto expected = text == "Off" ? range.start : value;
            ASSERT_NEAR (valueOf (*number, text), expected, range.interval * 0.01f) << text;
        }
    }
}
} // namespace
