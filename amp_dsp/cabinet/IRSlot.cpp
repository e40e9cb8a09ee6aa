#include "amp_dsp/cabinet/IRSlot.h"

#include "amp_dsp/EngineRate.h"
#include "amp_dsp/RaisedCosine.h"

#include <algorithm>
#include <cmath>

namespace amp_dsp
{
namespace
{
static constexpr int initialSourceRate = (int) fallbackRate;
static constexpr int crossfadeMs = 20;
static constexpr int minimumCrossfadeSamples = 64;
static constexpr double msPerSecond = 1000.0;

int crossfadeSamples (double sampleRate)
{
    return std::max (minimumCrossfadeSamples, (int) std::lround (sampleRate * crossfadeMs / msPerSecond));
}

juce::dsp::AudioBlock<float> leadingBlock (juce::AudioBuffer<float>& buffer, size_t numChannels, size_t numSamples)
{
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
}

/** Input samples a convolver with cleared history must be fed before its output is the steady
    convolution: all but one frame of the response, up to its last frame that is not zero. */
int historyNeeded (const juce::AudioBuffer<float>& response)
{
    auto needed = 0;

    for (auto channel = 0; channel < response.getNumChannels(); ++channel)
    {
        const auto* samples = response.getReadPointer (channel);

        for (auto i = response.getNumSamples() - 1; i > needed; --i)
        {
            if (samples[i] != 0.0f)
            {
                needed = i;
                break;
            }
        }
    }

    return needed;
}

void convolve (juce::dsp::Convolution& convolver,
               const juce::dsp::AudioBlock<const float>& input,
               juce::dsp::AudioBlock<float> output)
{
    juce::dsp::ProcessContextNonReplacing<float> context (input, output);
    convolver.process (context);
}
} // namespace

IRSlot::IRSlot()
    : convolvers { juce::dsp::Convolution { juce::dsp::Convolution::NonUniform { convolutionHeadSize } },
                   juce::dsp::Convolution { juce::dsp::Convolution::NonUniform { convolutionHeadSize } } },
      sourceRate (initialSourceRate),
      fadeLength (crossfadeSamples (initialSourceRate))
{
}

void IRSlot::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* buffer : { &wetBuffer, &fadeBuffer })
    {
        buffer->setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
        buffer->clear();
    }

    fadeLength = crossfadeSamples (spec.sampleRate);
    fadePosition = 0;

    for (auto& convolver : convolvers)
        convolver.prepare (spec);
}

void IRSlot::reset()
{
    for (auto& convolver : convolvers)
        convolver.reset();

    wetBuffer.clear();
    fadeBuffer.clear();
}

void IRSlot::dropIncomingResponse()
{
    swapWithoutFade.store (true);
    handoff.store (Idle, std::memory_order_release);
}

bool IRSlot::tryClaimStandby()
{
    auto seen = (int) Ready;

    // Withdrawing by compare-and-swap: if the audio thread has just taken the response, this fails.
    if (handoff.compare_exchange_strong (seen, Idle, std::memory_order_acq_rel, std::memory_order_acquire))
        return true;

    return seen == Idle;
}

void IRSlot::installInStandby (juce::AudioBuffer<float>&& response, const juce::dsp::ProcessSpec& spec, int responseSourceRate)
{
    using Convolution = juce::dsp::Convolution;
    auto& convolver = standby();
    const auto stereo = response.getNumChannels() > 1 ? Convolution::Stereo::yes : Convolution::Stereo::no;
    incomingHistory = historyNeeded (response);

    // Given at the processing rate, so the convolver converts nothing. It applies a queued response
    // when it is prepared, so once prepare and reset return it plays the new response from silent
    // history and without a fade of its own.
    convolver.loadImpulseResponse (std::move (response), spec.sampleRate, stereo, Convolution::Trim::no, Convolution::Normalise::no);
    convolver.prepare (spec);
    convolver.reset();

    sourceRate.store (responseSourceRate);
    playbackRate.store ((int) std::lround (spec.sampleRate));
    handoff.store (Ready, std::memory_order_release);
}

bool IRSlot::isResponseWaiting() const { return handoff.load (std::memory_order_acquire) == Ready; }

bool IRSlot::isSwapping() const
{
    const auto state = handoff.load (std::memory_order_acquire);
    return state == Priming || state == Crossfading;
}

bool IRSlot::holdsResponse() const
{
    // The hand-off word first: the audio thread sets hasResponse before it releases the word.
    return handoff.load (std::memory_order_acquire) != Idle || hasResponse.load (std::memory_order_relaxed);
}

int IRSlot::getSourceRate() const { return sourceRate.load(); }

int IRSlot::getPlaybackRate() const { return playbackRate.load(); }

void IRSlot::process (const juce::dsp::AudioBlock<const float>& dry)
{
    takeWaitingResponse();

    const auto wet = leadingBlock (wetBuffer, dry.getNumChannels(), dry.getNumSamples());

    if (! hasResponse.load (std::memory_order_relaxed))
    {
        wet.copyFrom (dry);
        return;
    }

    convolve (convolvers[(size_t) activeIndex], dry, wet);

    const auto state = handoff.load (std::memory_order_acquire);

    if (state == Priming || state == Crossfading)
        switchToStandby (dry, wet);
}

juce::dsp::AudioBlock<const float> IRSlot::getWet (size_t numChannels, size_t numSamples) const
{
    return juce::dsp::AudioBlock<const float> (wetBuffer).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
}

void IRSlot::takeWaitingResponse()
{
    auto seen = (int) Ready;

    // Leaving Ready by compare-and-swap, so that this and the worker's withdrawal of the same
    // response cannot both succeed. Priming keeps the worker off the standby until the switch
    // below has settled which convolver that is.
    if (! handoff.compare_exchange_strong (seen, Priming, std::memory_order_acquire, std::memory_order_relaxed))
        return;

    const auto withoutFade = swapWithoutFade.exchange (false);

    if (! hasResponse.load (std::memory_order_relaxed))
    {
        // Nothing but the dry input was heard: there is no cabinet sound to keep up meanwhile.
        activeIndex = 1 - activeIndex;
        hasResponse.store (true, std::memory_order_relaxed);
        handoff.store (Idle, std::memory_order_release);
        return;
    }

    primingRemaining = incomingHistory;
    fadeIncoming = ! withoutFade;
    fadePosition = 0;
}

void IRSlot::switchToStandby (const juce::dsp::AudioBlock<const float>& dry, const juce::dsp::AudioBlock<float>& wet)
{
    const auto incoming = leadingBlock (fadeBuffer, dry.getNumChannels(), dry.getNumSamples());
    convolve (standby(), dry, incoming);

    // While priming, the standby's output still lacks the input from before it was installed, so
    // the heard response alone goes out.
    const auto numSamples = (int) wet.getNumSamples();
    const auto primedHere = std::min (primingRemaining, numSamples);
    primingRemaining -= primedHere;

    const auto length = fadeIncoming ? std::max (1, fadeLength) : 0;

    for (auto i = primedHere; i < numSamples; ++i)
    {
        const auto incomingGain = length > 0 ? raisedCosine (juce::jlimit (0.0f, 1.0f, (float) fadePosition / (float) length)) : 1.0f;
        const auto outgoingGain = 1.0f - incomingGain;

        for (size_t channel = 0; channel < wet.getNumChannels(); ++channel)
        {
            const auto mixed = outgoingGain * wet.getSample ((int) channel, i) + incomingGain * incoming.getSample ((int) channel, i);
            wet.setSample ((int) channel, i, mixed);
        }

        if (fadePosition < length)
            ++fadePosition;
    }

    if (primingRemaining > 0)
        return;

    if (fadePosition >= length)
    {
        activeIndex = 1 - activeIndex;
        handoff.store (Idle, std::memory_order_release);
    }
    else
    {
        handoff.store (Crossfading, std::memory_order_relaxed);
    }
}

juce::dsp::Convolution& IRSlot::standby() { return convolvers[(size_t) (1 - activeIndex)]; }
} // namespace amp_dsp
