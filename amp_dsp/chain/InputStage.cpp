/*
 * Scales every sample by a smoothed gain, then fades it with a gate driven by one level shared by
 * all channels. The setters store targets and thresholds, while prepare turns the time constants
 * into per-sample coefficients and so must run again when the rate changes. For each sample,
 * process passes the loudest channel's peak, taken after the gain, to advanceGate, which updates
 * envelope, hold and gate gain.
 */
#include "amp_dsp/chain/InputStage.h"

namespace amp_dsp
{
namespace
{
// With the threshold at -60 dB, a level of -62 dB neither opens a closed gate nor counts down the
// hold of an open one.
constexpr float hysteresisDb = 4.0f;
constexpr double gainRampSeconds = 0.015;
constexpr double attackSeconds = 0.001, releaseSeconds = 0.040;
constexpr double openSeconds = 0.0015, closeSeconds = 0.090;
constexpr double holdSeconds = 0.035;
constexpr float gainSnapToZero = 1.0e-7f;

/** One-pole coefficient for a time constant; the product is narrowed before the exponential. */
float onePoleCoefficient (double rate, double seconds)
{
    // A step covers about 63 % of its way in this time: 1 ms at 48 kHz gives exp(-1/48), about
    // 0.979.
    return std::exp (-1.0f / (float) (seconds * rate));
}
} // namespace

void InputStage::setInputGainDb (float dB)
{
    inputGainDb = chain_parameters::inputGain.clamp (dB);
    inputGainSmoothed.setTargetValue (juce::Decibels::decibelsToGain (inputGainDb));
}

void InputStage::setThresholdDb (float dB)
{
    thresholdDb = chain_parameters::gateThreshold.clamp (dB);
    openThreshold = juce::Decibels::decibelsToGain (thresholdDb);
    closeThreshold = juce::Decibels::decibelsToGain (thresholdDb - hysteresisDb);
}

void InputStage::prepare (double rate)
{
    inputGainSmoothed.reset ((int) std::floor (gainRampSeconds * rate));
    inputGainSmoothed.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (inputGainDb));
    attackCoeff = onePoleCoefficient (rate, attackSeconds);
    releaseCoeff = onePoleCoefficient (rate, releaseSeconds);
    openCoeff = onePoleCoefficient (rate, openSeconds);
    closeCoeff = onePoleCoefficient (rate, closeSeconds);
    holdSamples = (int) (holdSeconds * rate);
    clearGate();
}

void InputStage::clearGate()
{
    envelope = 0.0f;
    gateGain = 1.0f;
    // No hold is left, so with the gate active, silence after a reset starts closing it at the
    // first sample.
    holdCounter = 0;
    gateOpen = true;
}

void InputStage::process (const juce::dsp::AudioBlock<float>& block)
{
    const auto numChannels = block.getNumChannels();
    const bool gateActive = thresholdDb > gateOffAtOrBelowDb;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto gain = inputGainSmoothed.getNextValue();
        float peak = 0.0f;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            // A non-finite sample from upstream would poison every filter state after it.
            auto& sample = block.getChannelPointer (channel)[i];
            sample = std::isfinite (sample) ? sample * gain : 0.0f;
            peak = juce::jmax (peak, std::abs (sample));
        }

        if (! gateActive)
        {
            // The envelope and hold counter stay frozen while the gate is off.
            gateGain = 1.0f;
            gateOpen = true;
            continue;
        }

        advanceGate (peak);

        for (size_t channel = 0; channel < numChannels; ++channel)
            block.getChannelPointer (channel)[i] *= gateGain;
    }
}

void InputStage::advanceGate (float peak)
{
    const auto detectorCoeff = peak > envelope ? attackCoeff : releaseCoeff;
    envelope = envelope * detectorCoeff + (1.0f - detectorCoeff) * peak;

    if (gateOpen)
    {
        if (envelope < closeThreshold)
        {
            // Any sample at or above the close threshold refills the counter, so only an unbroken
            // quiet stretch uses it up.
            if (holdCounter > 0)
                --holdCounter;
            else
                gateOpen = false;
        }
        else
        {
            holdCounter = holdSamples;
        }
    }
    else if (envelope > openThreshold)
    {
        gateOpen = true;
        holdCounter = holdSamples;
    }

    const auto target = gateOpen ? 1.0f : 0.0f;
    const auto gainCoeff = target > gateGain ? openCoeff : closeCoeff;
    gateGain = gainCoeff * gateGain + (1.0f - gainCoeff) * target;

    // The exponential only approaches 0; this makes a closed gate truly silent.
    if (gateGain < gainSnapToZero)
        gateGain = 0.0f;
}
} // namespace amp_dsp
