/*
 * Runs the engine at a raised sample rate: process upsamples a block, lets the engine work on it
 * in place and brings the result back down into the same block. prepare builds an oversampler for
 * each pairing of mode and factor, so a later switch picks an existing one. The requested pair
 * holds the wanted choice and the active pair the one in use; applyPendingSwitch copies the first
 * to the second, prepares the engine again and starts a fade-in that process applies.
 */
#include "amp_ui/EngineHost.h"

namespace amp_ui
{
namespace
{
constexpr double switchFadeSeconds = 0.008;
constexpr int minimumSwitchFade = 32;

/** Oversampling factor for a factor index: 2 for "2x", 8 for "8x", 4 for anything else. */
int oversamplingFactor (int factorIndex)
{
    if (factorIndex == 0)
        return 2;

    return factorIndex == 2 ? 8 : 4;
}

int bankIndex (int mode, int factor) { return mode * EngineHost::factorCount + factor; }

bool isValidChoice (int mode, int factor)
{
    return juce::isPositiveAndBelow (mode, EngineHost::modeCount)
           && juce::isPositiveAndBelow (factor, EngineHost::factorCount);
}

juce::dsp::Oversampling<float>::FilterType filterTypeFor (int mode)
{
    return mode == 0 ? juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR
                     : juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple;
}
} // namespace

void EngineHost::prepare (const juce::dsp::ProcessSpec& spec)
{
    baseSpec = spec;

    for (int mode = 0; mode < modeCount; ++mode)
    {
        for (int factor = 0; factor < factorCount; ++factor)
        {
            auto& entry = oversamplers[(size_t) bankIndex (mode, factor)];
            constexpr bool maximumQuality = true, integerLatency = false;
            // The stage count is factor + 1 and each stage doubles the rate: index 0 gives 2x and
            // index 2 gives 8x, which must agree with oversamplingFactor.
            entry = std::make_unique<juce::dsp::Oversampling<float>> (juce::jmax ((juce::uint32) 1, spec.numChannels),
                                                                       (size_t) (factor + 1),
                                                                       filterTypeFor (mode),
                                                                       maximumQuality,
                                                                       integerLatency);
            entry->initProcessing (spec.maximumBlockSize);
            entry->reset();
        }
    }

    activeFactor = requestedFactor.load();
    activeMode = requestedMode.load();
    prepareEngineForFactor();
    switchFadeRemaining = 0;
}

void EngineHost::reset()
{
    for (auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            oversampler->reset();

    if (engine != nullptr)
        engine->reset();

    switchFadeRemaining = 0;
}

void EngineHost::applyPendingSwitch()
{
    // Without an engine the active pair stays as it was, so the request remains pending for a
    // later call.
    if (engine == nullptr)
        return;

    if (requestedFactor.load() == activeFactor.load() && requestedMode.load() == activeMode.load())
        return;

    activeFactor = requestedFactor.load();
    activeMode = requestedMode.load();

    // The chosen oversampler may still hold filter state from when it was last active, which would
    // sound in the first block.
    if (auto* oversampler = activeOversampler())
        oversampler->reset();

    prepareEngineForFactor();
    // At 48 kHz the fade lasts 384 samples; below 4 kHz the minimum of 32 takes over, which also
    // keeps the divisor in applySwitchFade above zero.
    switchFadeLength = juce::jmax (minimumSwitchFade, (int) std::floor (baseSpec.sampleRate * switchFadeSeconds));
    switchFadeRemaining = switchFadeLength;
}

void EngineHost::process (const juce::dsp::AudioBlock<float>& block)
{
    if (engine == nullptr)
        return;

    auto* oversampler = activeOversampler();

    if (oversampler == nullptr)
        return;

    auto upsampled = oversampler->processSamplesUp (block);
    engine->process (upsampled);
    // The copy is another view of the same samples, so the downsampled result lands in the
    // caller's block.
    auto output = block;
    oversampler->processSamplesDown (output);
    applySwitchFade (block);
}

void EngineHost::prepareEngineForFactor()
{
    if (engine == nullptr)
        return;

    const auto factor = (juce::uint32) oversamplingFactor (activeFactor.load());
    // At 48 kHz, 4x and blocks of 512, the engine is prepared for 192 kHz and blocks of 2048.
    engine->prepare ({ baseSpec.sampleRate * factor, baseSpec.maximumBlockSize * factor, baseSpec.numChannels });
}

int EngineHost::latencySamplesFor (int mode, int factor) const
{
    if (! isValidChoice (mode, factor))
        return 0;

    const auto& oversampler = oversamplers[(size_t) bankIndex (mode, factor)];
    return oversampler != nullptr ? (int) std::lround (oversampler->getLatencyInSamples()) : 0;
}

juce::dsp::Oversampling<float>* EngineHost::activeOversampler() const
{
    const auto mode = activeMode.load(), factor = activeFactor.load();
    return isValidChoice (mode, factor) ? oversamplers[(size_t) bankIndex (mode, factor)].get() : nullptr;
}

void EngineHost::applySwitchFade (const juce::dsp::AudioBlock<float>& block)
{
    for (size_t i = 0; i < block.getNumSamples() && switchFadeRemaining > 0; ++i)
    {
        // The gain starts at 0 and rises by 1 / switchFadeLength per sample; a fade longer than
        // the block continues in the next one.
        const auto gain = 1.0f - (float) switchFadeRemaining / (float) switchFadeLength;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= gain;

        --switchFadeRemaining;
    }
}
} // namespace amp_ui
