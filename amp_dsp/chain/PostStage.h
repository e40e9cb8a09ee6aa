#pragma once

#include "amp_dsp/EngineRate.h"
#include "amp_dsp/chain/ChainParameters.h"

#include <juce_dsp/juce_dsp.h>

namespace amp_dsp
{
/** After the cabinet: a fixed 12 Hz DC blocker, the post high-pass and low-pass with smoothed
    cutoffs, and the output level. */
class PostStage
{
public:
    /** Takes the high-pass cutoff (clamped to the parameter's range) as the target of its 20 ms glide. */
    void setHighPassHz (float hz);

    /** Takes the low-pass cutoff (clamped to the parameter's range) as the target of its 20 ms glide. */
    void setLowPassHz (float hz);

    /** Takes the output level in dB (clamped to the parameter's range) as the target of its 15 ms ramp. */
    void setOutputDb (float dB);

    /** Prepares the filters and smoothers for the host format and clears their state. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the three filters' states. */
    void reset();

    /** Filters and scales the block in place; non-finite results become 0. */
    void process (const juce::dsp::AudioBlock<float>& block);

    /** The rate the stage was prepared for. */
    double getSampleRate() const { return sampleRate; }

    /** The filters' cutoffs in use now, in Hz: the glide's position, limited below Nyquist. */
    float getHighPassCutoffHz() const { return highPass.getCutoffFrequency(); }
    float getLowPassCutoffHz() const { return lowPass.getCutoffFrequency(); }

    /** The output level in dB last asked for, after clamping. */
    float getOutputDb() const { return outputDb; }

    /** The output gain now, as a factor, and whether it is still ramping to its target. */
    float getOutputGain() const { return outputGain.getCurrentValue(); }
    bool isOutputGainRamping() const { return outputGain.isSmoothing(); }

private:
    void updateCutoffs (float highPassValue, float lowPassValue);
    void runFilters (const juce::dsp::AudioBlock<float>& block);
    void applyOutputGain (const juce::dsp::AudioBlock<float>& block);

    double sampleRate = amp_dsp::fallbackRate;
    float hpfHz = chain_parameters::postHpf.defaultValue;
    float lpfHz = chain_parameters::postLpf.defaultValue;
    float outputDb = chain_parameters::outputLevel.defaultValue;
    juce::dsp::StateVariableTPTFilter<float> dcBlocker;
    juce::dsp::StateVariableTPTFilter<float> highPass;
    juce::dsp::StateVariableTPTFilter<float> lowPass;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> hpfSmoothed { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> lpfSmoothed { 1.0f };
    juce::SmoothedValue<float> outputGain { 0.0f };
};
} // namespace amp_dsp
