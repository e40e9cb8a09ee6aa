#include "amp_dsp/chain/PostStage.h"

namespace amp_dsp
{
namespace
{
constexpr float dcBlockerHz = 12.0f;
constexpr float butterworthResonance = 0.70710678f; // 1 / sqrt 2
constexpr double cutoffGlideSeconds = 0.02, gainRampSeconds = 0.015;
constexpr float highPassFloorHz = 20.0f, lowPassFloorHz = 200.0f;
constexpr double cutoffCeilingPerRate = 0.45; // keeps both cutoffs safely below Nyquist
constexpr int coefficientUpdateInterval = 16;

// Each filter's stage lags the one before it by this many samples in runFilters.
constexpr size_t highPassLag = 1, lowPassLag = 2;
} // namespace

void PostStage::setHighPassHz (float hz)
{
    hpfHz = chain_parameters::postHpf.clamp (hz);
    hpfSmoothed.setTargetValue (hpfHz);
}

void PostStage::setLowPassHz (float hz)
{
    lpfHz = chain_parameters::postLpf.clamp (hz);
    lpfSmoothed.setTargetValue (lpfHz);
}

void PostStage::setOutputDb (float dB)
{
    outputDb = chain_parameters::outputLevel.clamp (dB);
    outputGain.setTargetValue (juce::Decibels::decibelsToGain (outputDb));
}

void PostStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    dcBlocker.prepare (spec);
    dcBlocker.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    dcBlocker.setCutoffFrequency (dcBlockerHz);
    dcBlocker.setResonance (butterworthResonance);

    highPass.prepare (spec);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setResonance (butterworthResonance);
    lowPass.prepare (spec);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setResonance (butterworthResonance);

    hpfSmoothed.reset ((int) std::floor (cutoffGlideSeconds * sampleRate));
    hpfSmoothed.setCurrentAndTargetValue (hpfHz);
    lpfSmoothed.reset ((int) std::floor (cutoffGlideSeconds * sampleRate));
    lpfSmoothed.setCurrentAndTargetValue (lpfHz);
    outputGain.reset ((int) std::floor (gainRampSeconds * sampleRate));
    outputGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (outputDb));

    updateCutoffs (hpfHz, lpfHz);
    reset();
}

void PostStage::reset()
{
    dcBlocker.reset();
    highPass.reset();
    lowPass.reset();
}

void PostStage::process (const juce::dsp::AudioBlock<float>& block)
{
    const auto numSamples = block.getNumSamples();

    for (size_t start = 0; start < numSamples; start += coefficientUpdateInterval)
    {
        const auto length = juce::jmin ((size_t) coefficientUpdateInterval, numSamples - start);
        const auto subBlock = block.getSubBlock (start, length);

        // Cutoffs at rest would set the coefficients they already set.
        const auto moving = hpfSmoothed.isSmoothing() || lpfSmoothed.isSmoothing();
        const auto highPassValue = hpfSmoothed.skip ((int) length);
        const auto lowPassValue = lpfSmoothed.skip ((int) length);

        if (moving)
            updateCutoffs (highPassValue, lowPassValue);

        runFilters (subBlock);
        applyOutputGain (subBlock);
    }
}

void PostStage::updateCutoffs (float highPassValue, float lowPassValue)
{
    const auto ceiling = (float) (cutoffCeilingPerRate * sampleRate);
    highPass.setCutoffFrequency (highPassValue < highPassFloorHz ? highPassFloorHz : juce::jmin (ceiling, highPassValue));
    lowPass.setCutoffFrequency (lowPassValue < lowPassFloorHz ? lowPassFloorHz : juce::jmin (ceiling, lowPassValue));
}

void PostStage::runFilters (const juce::dsp::AudioBlock<float>& block)
{
    // Each filter's recursion is serial, so the loop keeps them apart: the DC blocker works on
    // sample i while the high-pass takes sample i - 1 and the low-pass sample i - 2, for every
    // channel. Each filter still sees its input in order, so the results are those of running the
    // filters one after the other; only the processor overlaps them.
    const auto numSamples = block.getNumSamples();

    for (size_t i = 0; i < numSamples + lowPassLag; ++i)
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);
            const auto c = (int) channel;

            if (i >= lowPassLag)
                samples[i - lowPassLag] = lowPass.processSample (c, samples[i - lowPassLag]);

            if (i >= highPassLag && i - highPassLag < numSamples)
                samples[i - highPassLag] = highPass.processSample (c, samples[i - highPassLag]);

            if (i < numSamples)
                samples[i] = dcBlocker.processSample (c, samples[i]);
        }
    }

    // Keeps silence out of denormal arithmetic.
    dcBlocker.snapToZero();
    highPass.snapToZero();
    lowPass.snapToZero();
}

void PostStage::applyOutputGain (const juce::dsp::AudioBlock<float>& block)
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto gain = outputGain.getNextValue();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto& sample = block.getChannelPointer (channel)[i];
            const auto y = gain * sample;
            sample = std::isfinite (y) ? y : 0.0f;
        }
    }
}
} // namespace amp_dsp
