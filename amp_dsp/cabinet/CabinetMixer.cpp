/*
 * Blends two processed cabinet signals with the dry input, sample by sample, from three gliding
 * values. The setters only move targets; mix advances the glides, so a change is heard over the
 * following samples rather than as a step. When nothing glides, mix takes a quicker path that uses
 * the same formula with constant values. prepare has to run for each new sample rate, because
 * glide lengths are counted in samples.
 */
#include "amp_dsp/cabinet/CabinetMixer.h"

#include "amp_dsp/FiniteSample.h"

#include <cmath>

namespace amp_dsp
{
namespace
{
static constexpr int blendGlideMs = 20;
static constexpr int polarityGlideMs = 15;
static constexpr int wetGlideMs = 20;
static constexpr double msPerSecond = 1000.0;

/** Whole samples in a glide: floor (rate x time), computed so that 20 ms at 48 kHz is exactly 960. */
int glideSteps (double sampleRate, int milliseconds)
{
    // Multiplying before dividing keeps whole results whole; a fraction is dropped, so 15 ms at
    // 44100 Hz, 661.5 samples, becomes 661.
    return (int) std::floor (sampleRate * milliseconds / msPerSecond);
}
} // namespace

CabinetMixer::CabinetMixer() : blendSmoother (0.0f), polaritySmoother (1.0f), wetSmoother (1.0f) {}

void CabinetMixer::prepare (double sampleRate)
{
    blendSmoother.reset (glideSteps (sampleRate, blendGlideMs));
    polaritySmoother.reset (glideSteps (sampleRate, polarityGlideMs));
    wetSmoother.reset (glideSteps (sampleRate, wetGlideMs));
}

// A new target during a glide starts another full-length glide from the value reached so far;
// repeating the current target does not restart it.
void CabinetMixer::setBlend (float amount) { blendSmoother.setTargetValue (juce::jlimit (0.0f, 1.0f, amount)); }

void CabinetMixer::setBypassed (bool bypassed) { wetSmoother.setTargetValue (bypassed ? 0.0f : 1.0f); }

// The glide between 1 and -1 passes through 0, so slot B fades out and comes back inverted instead
// of jumping.
void CabinetMixer::setPhaseInvertB (bool inverted) { polaritySmoother.setTargetValue (inverted ? -1.0f : 1.0f); }

void CabinetMixer::mix (const juce::dsp::AudioBlock<const float>& slotA,
                        const juce::dsp::AudioBlock<const float>& slotB,
                        const juce::dsp::AudioBlock<const float>& dry,
                        const juce::dsp::AudioBlock<float>& output)
{
    const auto numChannels = output.getNumChannels();
    const auto numSamples = output.getNumSamples();
    // With a = 0.8, b = 0.4, blend 0.25, polarity -1 and wet 1 the result is -0.1 + 0.6 = 0.5, and
    // the dry sample adds nothing.
    const auto mixed = [] (float a, float b, float d, float blend, float polarity, float wet) {
        return finiteOrZero (((polarity * blend) * b + (1.0f - blend) * a) * wet + (1.0f - wet) * d);
    };

    if (! blendSmoother.isSmoothing() && ! polaritySmoother.isSmoothing() && ! wetSmoother.isSmoothing())
    {
        // At rest every sample has the same three values, so each channel runs on its own in a
        // loop the compiler can vectorise.
        const auto blend = blendSmoother.getTargetValue();
        const auto polarity = polaritySmoother.getTargetValue();
        const auto wet = wetSmoother.getTargetValue();

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto* a = slotA.getChannelPointer (channel);
            const auto* b = slotB.getChannelPointer (channel);
            const auto* d = dry.getChannelPointer (channel);
            auto* out = output.getChannelPointer (channel);

            for (size_t i = 0; i < numSamples; ++i)
                out[i] = mixed (a[i], b[i], d[i], blend, polarity, wet);
        }

        return;
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Each smoother advances outside the channel loop. Inside it, a stereo block would finish
        // its glides in half the time and give left and right different gains.
        const auto blend = blendSmoother.getNextValue();
        const auto polarity = polaritySmoother.getNextValue();
        const auto wet = wetSmoother.getNextValue();

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto c = (int) channel, n = (int) i;
            output.setSample (c, n, mixed (slotA.getSample (c, n), slotB.getSample (c, n), dry.getSample (c, n), blend, polarity, wet));
        }
    }
}
} // namespace amp_dsp
