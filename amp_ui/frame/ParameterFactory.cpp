/*
 * Turns the parameter records of amp_dsp into JUCE parameters and appends them to a layout. A
 * record's type picks the overload; choice records arrive through the header's template as plain
 * pointers and a string list. The order of calls is the order of the parameters in the layout.
 */
#include "amp_ui/frame/ParameterFactory.h"

namespace amp_ui
{
namespace
{
// Shared by the three kinds of parameter below, so a change here alters the version hint of them
// all at once.
constexpr int parameterVersion = 1;

juce::NormalisableRange<float> rangeOf (const amp_dsp::FloatParameter& parameter)
{
    juce::NormalisableRange<float> range (parameter.minimum, parameter.maximum, parameter.interval);

    // Zero stands for "no skew" and keeps the range linear; any other centre must lie strictly
    // between minimum and maximum.
    if (parameter.skewCentre != 0.0f)
        range.setSkewForCentre (parameter.skewCentre);

    return range;
}
} // namespace

void addParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const amp_dsp::FloatParameter& parameter)
{
    auto attributes = juce::AudioParameterFloatAttributes();

    // withLabel() returns a changed copy, so its result must be assigned back.
    if (parameter.label != nullptr)
        attributes = attributes.withLabel (parameter.label);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameter.id, parameterVersion },
                                                             parameter.name,
                                                             rangeOf (parameter),
                                                             parameter.defaultValue,
                                                             attributes));
}

void addParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const amp_dsp::SwitchParameter& parameter)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameter.id, parameterVersion }, parameter.name, parameter.defaultValue));
}

// defaultIndex counts from 0: with "Pentode" and "Dual Triode", 1 selects "Dual Triode".
void addChoiceParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                         const char* id,
                         const char* name,
                         const juce::StringArray& choices,
                         int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, parameterVersion }, name, choices, defaultIndex));
}
} // namespace amp_ui
