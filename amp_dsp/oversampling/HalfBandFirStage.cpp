#include "amp_dsp/oversampling/HalfBandFirStage.h"

#include "amp_dsp/Float4.h"

#include <algorithm>
#include <type_traits>

namespace amp_dsp
{
namespace
{
template <typename Sample>
Sample loadAt (const float* source)
{
    if constexpr (std::is_same_v<Sample, float>)
        return *source;
    else
        return Float4::load (source);
}

/** The lanes of a sample, as many as it has, into destination[0], destination[stride]... */
void storeLanes (float value, float* destination, size_t) { *destination = value; }

void storeLanes (Float4 value, float* destination, size_t stride)
{
    float lanes[Float4::laneCount];
    value.store (lanes);

    for (size_t lane = 0; lane < Float4::laneCount; ++lane)
        destination[lane * stride] = lanes[lane];
}

/** body (i, Sample {}) for i = 0, 4, 8... with four lanes (four consecutive outputs, each computed
    in its own lane exactly as alone) while four samples remain, then one at a time. */
template <typename Body>
void inLanes (size_t count, Body&& body)
{
    size_t i = 0;

    for (; i + Float4::laneCount <= count; i += Float4::laneCount)
        body (i, Float4 {});

    for (; i < count; ++i)
        body (i, 0.0f);
}

/** The paired taps' sum for output i of a history whose newest sample for that output is at
    span + i: each pair is added, multiplied by its tap and summed in tap order from zero. */
template <typename Sample>
Sample pairedSum (const float* history, size_t span, const std::vector<float>& paired, size_t i)
{
    Sample sum {};

    for (size_t j = 0; j < paired.size(); ++j)
        sum = sum + (loadAt<Sample> (history + i + j) + loadAt<Sample> (history + span + i - j)) * paired[j];

    return sum;
}

/** Moves the last keep samples of a history filled up to keep + used to its front. */
void keepNewest (float* history, size_t keep, size_t used) { std::copy (history + used, history + used + keep, history); }

juce::dsp::FIR::Coefficients<float> design (HalfBandDesign d)
{
    return *juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (d.transitionWidth, d.stopbandDb);
}
} // namespace

HalfBandFirStage::Taps::Taps (HalfBandDesign d)
{
    const auto coefficients = design (d);
    order = coefficients.getFilterOrder();
    const auto* taps = coefficients.getRawCoefficients();

    // The odd taps of a half-band filter are zero, but the centre one.
    for (size_t k = 0; k < span(); k += 2)
        paired.push_back (taps[k]);

    centre = taps[span()];
}

HalfBandFirStage::HalfBandFirStage (size_t numChannels, HalfBandDesign up, HalfBandDesign down, size_t maximumInputSamples)
    : HalfBandStage (numChannels, maximumInputSamples),
      upTaps (up),
      downTaps (down)
{
    latency = static_cast<float> (upTaps.order + downTaps.order) * 0.5f;
    const auto channels = static_cast<int> (numChannels);
    const auto block = static_cast<int> (maximumInputSamples);
    upHistory.setSize (channels, static_cast<int> (upTaps.span()) + block);
    downEvenHistory.setSize (channels, static_cast<int> (downTaps.span()) + block);
    downOddHistory.setSize (channels, static_cast<int> (oddDelay()) + block);
    reset();
}

size_t HalfBandFirStage::oddDelay() const { return (downTaps.span() + 1) / 2; }

void HalfBandFirStage::reset()
{
    buffer.clear();
    upHistory.clear();
    downEvenHistory.clear();
    downOddHistory.clear();
}

void HalfBandFirStage::processSamplesUp (const juce::dsp::AudioBlock<const float>& input)
{
    const auto numSamples = input.getNumSamples();
    const auto span = upTaps.span();
    // The centre tap's phase takes the sample half the span back.
    const auto centreDelay = (span - 1) / 2;

    for (size_t channel = 0; channel < input.getNumChannels(); ++channel)
    {
        const auto* samples = input.getChannelPointer (channel);
        auto* history = upHistory.getWritePointer (static_cast<int> (channel));
        auto* out = buffer.getWritePointer (static_cast<int> (channel));

        // Doubled, so that the zeros stuffed between the samples keep the level.
        for (size_t i = 0; i < numSamples; ++i)
            history[span + i] = 2 * samples[i];

        inLanes (numSamples, [&] (size_t i, auto lanes) {
            using Sample = decltype (lanes);
            const auto even = pairedSum<Sample> (history, span, upTaps.paired, i);
            const auto odd = loadAt<Sample> (history + span + i - centreDelay) * upTaps.centre;

            storeLanes (even, out + 2 * i, 2);
            storeLanes (odd, out + 2 * i + 1, 2);
        });

        keepNewest (history, span, numSamples);
    }
}

void HalfBandFirStage::processSamplesDown (juce::dsp::AudioBlock<float>& output)
{
    const auto numSamples = output.getNumSamples();
    const auto span = downTaps.span();
    const auto delay = oddDelay();

    for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* in = buffer.getReadPointer (static_cast<int> (channel));
        auto* even = downEvenHistory.getWritePointer (static_cast<int> (channel));
        auto* odd = downOddHistory.getWritePointer (static_cast<int> (channel));
        auto* samples = output.getChannelPointer (channel);

        for (size_t i = 0; i < numSamples; ++i)
        {
            even[span + i] = in[2 * i];
            odd[delay + i] = in[2 * i + 1];
        }

        inLanes (numSamples, [&] (size_t i, auto lanes) {
            using Sample = decltype (lanes);
            const auto sum = pairedSum<Sample> (even, span, downTaps.paired, i) + loadAt<Sample> (odd + i) * downTaps.centre;

            storeLanes (sum, samples + i, 1);
        });

        keepNewest (even, span, numSamples);
        keepNewest (odd, delay, numSamples);
    }
}
} // namespace amp_dsp
