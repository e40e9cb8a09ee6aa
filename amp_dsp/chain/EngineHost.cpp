#include "amp_dsp/chain/EngineHost.h"

#include "amp_dsp/oversampling/HalfBandCascade.h"

namespace amp_dsp
{
namespace
{
// The running configuration fades out over 5 ms. A shorter glide spreads each partial further:
// on a quiet sustained tone, 2 ms puts over 20 dB more energy above 8 kHz than the steady sound
// has, 5 ms about 5 dB; 10 ms adds none but doubles the dip, which at 5 + 5 ms passes as a breath
// in the note rather than a gap.
constexpr double fadeOutSeconds = 0.005;
// A reset oversampler and engine rest in silence, so the new configuration needs no muted time to
// settle as long as it hears no step: its input rises over 5 ms (the same trade-off as above), an
// onset no filter or valve stage answers with a transient. Cut in at once, it clicks as loudly as
// a cut-out would.
constexpr double fadeInSeconds = 0.005;
// At low host rates a fade still spans enough samples to be a glide, not a step.
constexpr int minimumFadeSamples = 32;

int fadeSamples (double sampleRate, double seconds)
{
    return juce::jmax (minimumFadeSamples, (int) std::floor (sampleRate * seconds));
}

/** Oversampling factor for a factor index; an index outside the choices gives the default's. */
int oversamplingFactor (int factorIndex)
{
    const auto& choice = chain_parameters::osFactor;
    const auto index = juce::isPositiveAndBelow (factorIndex, choice.count) ? factorIndex : choice.defaultIndex;
    return chain_parameters::oversamplingFactors[(size_t) index];
}

/** Number of 2x half-band stages that make up an oversampling factor. */
size_t halfBandStages (int factor)
{
    size_t stages = 0;

    for (auto rest = factor; rest > 1; rest /= 2)
        ++stages;

    return stages;
}

int bankIndex (int mode, int factor) { return mode * EngineHost::factorCount + factor; }

bool isValidChoice (int mode, int factor)
{
    return juce::isPositiveAndBelow (mode, EngineHost::modeCount)
           && juce::isPositiveAndBelow (factor, EngineHost::factorCount);
}

/** The oversampler of a filter kind: minimum-phase IIR for choice 0, linear-phase FIR otherwise. */
std::unique_ptr<Oversampler> makeOversampler (int mode, size_t numChannels, size_t stages, size_t maximumBlockSize)
{
    if (mode == 0)
        return std::make_unique<MinimumPhaseOversampler> (numChannels, stages, maximumBlockSize);

    return std::make_unique<LinearPhaseOversampler> (numChannels, stages, maximumBlockSize);
}
} // namespace

void EngineHost::prepare (const juce::dsp::ProcessSpec& spec)
{
    baseSpec = spec;

    for (int mode = 0; mode < modeCount; ++mode)
    {
        for (int factor = 0; factor < factorCount; ++factor)
        {
            oversamplers[(size_t) bankIndex (mode, factor)] = makeOversampler (mode, juce::jmax ((juce::uint32) 1, spec.numChannels),
                                                                               halfBandStages (oversamplingFactor (factor)),
                                                                               spec.maximumBlockSize);
        }
    }

    activeFactor = requestedFactor.load();
    activeMode = requestedMode.load();
    prepareEngineForFactor();
    outputFade.setLength (fadeSamples (spec.sampleRate, fadeOutSeconds));
    inputFade.setLength (fadeSamples (spec.sampleRate, fadeInSeconds));
}

void EngineHost::reset()
{
    for (auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            oversampler->reset();

    if (engine != nullptr)
        engine->reset();

    outputFade.jumpTo (true);
    inputFade.jumpTo (true);
}

void EngineHost::process (const juce::dsp::AudioBlock<float>& block)
{
    if (engine == nullptr || activeOversampler() == nullptr)
        return;

    // A fade-out that ends inside the block splits it there, so the switch comes right after the
    // first silent sample.
    for (size_t done = 0; done < block.getNumSamples();)
    {
        followRequest();
        const auto left = block.getNumSamples() - done;
        const auto length = std::min (left, outputFade.samplesUntilSilent().value_or (left));
        runEngine (block.getSubBlock (done, length));
        done += length;
    }
}

void EngineHost::prepareEngineForFactor()
{
    if (engine == nullptr)
        return;

    const auto factor = (juce::uint32) oversamplingFactor (activeFactor.load());
    engine->prepare ({ baseSpec.sampleRate * factor, baseSpec.maximumBlockSize * factor, baseSpec.numChannels });
}

int EngineHost::latencySamplesFor (int mode, int factor) const
{
    if (! isValidChoice (mode, factor))
        return 0;

    const auto& oversampler = oversamplers[(size_t) bankIndex (mode, factor)];
    return oversampler != nullptr ? (int) std::lround (oversampler->getLatencyInSamples()) : 0;
}

Oversampler* EngineHost::activeOversampler() const
{
    const auto mode = activeMode.load(), factor = activeFactor.load();
    return isValidChoice (mode, factor) ? oversamplers[(size_t) bankIndex (mode, factor)].get() : nullptr;
}

void EngineHost::followRequest()
{
    const auto changePending = requestedFactor.load() != activeFactor.load() || requestedMode.load() != activeMode.load();

    // A request taken back before the output is silent fades it in again with no switch.
    if (changePending && outputFade.isSilent())
        switchToRequested();
    else
        outputFade.glideTo (! changePending);
}

void EngineHost::switchToRequested()
{
    activeFactor = requestedFactor.load();
    activeMode = requestedMode.load();

    if (auto* oversampler = activeOversampler())
        oversampler->reset();

    prepareEngineForFactor();
    outputFade.jumpTo (true);
    inputFade.jumpTo (false);
    inputFade.glideTo (true);
}

void EngineHost::runEngine (const juce::dsp::AudioBlock<float>& block)
{
    auto* oversampler = activeOversampler();
    inputFade.apply (block);
    // The oversampler's buffer has every channel it was built for; the engine takes the block's.
    const auto upsampled = oversampler->processSamplesUp (block).getSubsetChannelBlock (0, block.getNumChannels());
    engine->process (upsampled);
    auto output = block;
    oversampler->processSamplesDown (output);
    outputFade.apply (block);
}
} // namespace amp_dsp
