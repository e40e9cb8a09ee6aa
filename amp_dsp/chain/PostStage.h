#pragma once

#include <juce_dsp/juce_dsp.h>

namespace amp_ui
{
/** After the cabinet: a fixed 12 Hz DC blocker, the post high-pass and low-pass with smoothed
    cutoffs, and the output level. */
struct PostStage
{
    /** Takes the high-pass cutoff (clamped to 40..200 Hz) as the target of its 20 ms glide. */
    void setHighPassHz (float hz);

    /** Takes the low-pass cutoff (clamped to 3000..18000 Hz) as the target of its 20 ms glide. */
    void setLowPassHz (float hz);

    /** Takes the output level in dB (clamped to -24..24) as the target of its 15 ms ramp. */
    void setOutputDb (float dB);

    /** Prepares the filters and smoothers for the host format and clears their state. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the three filters' states. */
    void reset();

    /** Filters and scales the block in place; non-finite results become 0. */
    void process (const juce::dsp::AudioBlock<float>& block);

    double sampleRate = 48000.0;
    float hpfHz = 80.0f;
    float lpfHz = 12000.0f;
    float outputDb = 0.0f;
    juce::dsp::StateVariableTPTFilter<float> dcBlocker;
    juce::dsp::StateVariableTPTFilter<float> highPass;
    juce::dsp::StateVariableTPTFilter<float> lowPass;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> hpfSmoothed { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> lpfSmoothed { 1.0f };
    juce::SmoothedValue<float> outputGain { 0.0f };

private:
    void updateCutoffs (float highPassValue, float lowPassValue);
    void runFilters (const juce::dsp::AudioBlock<float>& block);
    void applyOutputGain (const juce::dsp::AudioBlock<float>& block);
};
} // namespace amp_ui
