/*
 * Declares one addParameter() name for each kind of record, so that a caller passes a record and
 * the compiler selects the conversion.
 */
#pragma once

#include "amp_dsp/chain/ParameterRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace amp_ui
{
/** Appends the framework parameter a record describes, at the version every parameter of the
    family carries. */
void addParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const amp_dsp::FloatParameter& parameter);
void addParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const amp_dsp::SwitchParameter& parameter);
void addChoiceParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                         const char* id,
                         const char* name,
                         const juce::StringArray& choices,
                         int defaultIndex);

// Stays in the header because N differs from record to record; it only unpacks the record, and the
// JUCE parameter is made in addChoiceParameter().
template <std::size_t N>
void addParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const amp_dsp::ChoiceParameter<N>& parameter)
{
    // The count goes along because data() is a bare pointer, from which StringArray cannot tell
    // the length.
    addChoiceParameter (layout, parameter.id, parameter.name, juce::StringArray (parameter.choices.data(), parameter.count), parameter.defaultIndex);
}
} // namespace amp_ui
