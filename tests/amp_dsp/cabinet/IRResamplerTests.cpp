// Pins down the rate converter of user impulse responses: the Bessel series behind its Kaiser
// window, output lengths, the removal of DC after converting, the half-hertz tolerance within which
// a response is used unchanged, band-limiting at 96 % of the lower Nyquist frequency, a level that
// follows the rate ratio, empty results for empty input, and abandoning the work on request.
#include "amp_dsp/cabinet/IRResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using amp_dsp::resampleImpulseResponse;

juce::AudioBuffer<float> sine (int numSamples, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (1, numSamples);

    for (auto i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return buffer;
}

/** Amplitude of the component at frequency, measured over count samples from start. */
double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate, int start, int count)
{
    std::complex<double> sum;

    for (auto i = 0; i < count; ++i)
        sum += (double) buffer.getSample (channel, start + i) * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * (start + i) / sampleRate);

    return 2.0 * std::abs (sum) / count;
}

double channelMean (const juce::AudioBuffer<float>& buffer, int channel)
{
    auto sum = 0.0;

    for (auto i = 0; i < buffer.getNumSamples(); ++i)
        sum += buffer.getSample (channel, i);

    return sum / buffer.getNumSamples();
}

/** A decaying response riding on a large offset, so that a converter that kept DC would show it. */
juce::AudioBuffer<float> offsetDecay (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.3f + (float) (channel + 1) * 0.5f * std::exp (-0.01f * (float) i));

    return buffer;
}

TEST (BesselI0, MatchesTheSeriesSummedToFullPrecision)
{
    struct Case
    {
        double x;
        double expected;
    };

    // Reference values summed with 50-digit decimals until the terms vanished.
    const Case cases[] = { { 0.0, 1.0 },
                           { 0.5, 1.0634833707413236 },
                           { 1.0, 1.2660658777520084 },
                           { 2.5, 3.289839144050123 },
                           { 8.5, 683.1619269901156 } };

    for (const auto& c : cases)
        EXPECT_NEAR (amp_dsp::besselI0 (c.x), c.expected, c.expected * 1.0e-14) << "x = " << c.x;
}

TEST (BesselI0, StaysCloseBeyondTheWindowsRangeDespiteItsTermLimit)
{
    EXPECT_NEAR (amp_dsp::besselI0 (20.0), 43558282.559553534, 43558282.559553534 * 1.0e-6);
}

TEST (ResampleImpulseResponse, WithinHalfAHertzUsesTheResponseUnchangedWithItsDC)
{
    struct Case
    {
        double sourceRate;
        double targetRate;
    };

    const Case cases[] = { { 48000.0, 48000.0 }, { 48000.0, 48000.4 }, { 44100.0, 44099.6 } };
    const auto original = offsetDecay (2, 300);

    for (const auto& c : cases)
    {
        const auto result = resampleImpulseResponse (original, c.sourceRate, c.targetRate);

        ASSERT_EQ (result.getNumChannels(), 2);
        ASSERT_EQ (result.getNumSamples(), 300);

        for (auto channel = 0; channel < 2; ++channel)
            for (auto i = 0; i < 300; ++i)
                ASSERT_EQ (result.getSample (channel, i), original.getSample (channel, i)) << c.sourceRate << " -> " << c.targetRate;
    }
}

TEST (ResampleImpulseResponse, ConvertsToTheCeilingOfTheScaledLengthWithZeroMean)
{
    struct Case
    {
        int length;
        double sourceRate;
        double targetRate;
        int expectedLength;
    };

    const Case cases[] = { { 1000, 44100.0, 48000.0, 1089 }, // ceil (1088.43)
                           { 4410, 44100.0, 48000.0, 4800 }, // an exact quotient gains no frame
                           { 2048, 48000.0, 44100.0, 1882 }, // ceil (1881.6)
                           { 300, 48000.0, 48000.5, 301 }, // half a hertz already converts
                           { 500, 8000.0, 96000.0, 6000 },
                           { 3, 96000.0, 1000.0, 1 } }; // never shorter than one frame

    for (const auto& c : cases)
    {
        const auto result = resampleImpulseResponse (offsetDecay (2, c.length), c.sourceRate, c.targetRate);

        ASSERT_EQ (result.getNumChannels(), 2);
        EXPECT_EQ (result.getNumSamples(), c.expectedLength) << c.length << " at " << c.sourceRate << " -> " << c.targetRate;

        for (auto channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (channelMean (result, channel), 0.0, 1.0e-6) << c.sourceRate << " -> " << c.targetRate;
    }
}

TEST (ResampleImpulseResponse, DownsamplingBandLimitsAt96PercentOfTheNewNyquistAndKeepsTheResponsesSum)
{
    // Two seconds at 96 kHz become 96000 frames at 48 kHz. A 10 kHz tone passes with the gain of
    // 2 that keeps the response's level at half the frames; at 96 % of 24 kHz the windowed sinc is
    // half way down; a 36 kHz tone, which would fold to 12 kHz, is removed.
    static constexpr double sourceRate = 96000.0;
    static constexpr double targetRate = 48000.0;
    static constexpr int sourceLength = 192000;
    static constexpr double passed = 10000.0;
    static constexpr double bandEdge = 0.96 * 24000.0;
    static constexpr double folded = 36000.0;
    juce::AudioBuffer<float> tones (3, sourceLength);
    tones.copyFrom (0, 0, sine (sourceLength, passed, sourceRate, 0.5f), 0, 0, sourceLength);
    tones.copyFrom (1, 0, sine (sourceLength, bandEdge, sourceRate, 0.5f), 0, 0, sourceLength);
    tones.copyFrom (2, 0, sine (sourceLength, folded, sourceRate, 0.5f), 0, 0, sourceLength);

    const auto result = resampleImpulseResponse (tones, sourceRate, targetRate);

    ASSERT_EQ (result.getNumSamples(), 96000);
    const auto start = 1000;
    const auto count = 48000; // whole periods of every measured frequency
    EXPECT_NEAR (amplitudeAt (result, 0, passed, targetRate, start, count), 1.0, 0.01);
    EXPECT_NEAR (amplitudeAt (result, 1, bandEdge, targetRate, start, count), 0.5, 0.02);
    EXPECT_LT (amplitudeAt (result, 2, targetRate - folded, targetRate, start, count), 1.0e-3 * 0.5);
}

TEST (ResampleImpulseResponse, UpsamplingInterpolatesTheWaveformAtTheRatioOfTheRates)
{
    static constexpr double sourceRate = 24000.0;
    static constexpr double targetRate = 48000.0;
    static constexpr double frequency = 3000.0;
    const auto result = resampleImpulseResponse (sine (2400, frequency, sourceRate, 1.0f), sourceRate, targetRate);

    ASSERT_EQ (result.getNumSamples(), 4800);
    const auto offset = (float) channelMean (result, 0); // what the DC removal took out

    // Away from the edges every output frame lies on the same sine, at half the level because
    // twice the frames now carry the response.
    for (auto j = 200; j < 4600; ++j)
    {
        const auto expected = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * j / targetRate);
        ASSERT_NEAR (result.getSample (0, j) - offset, expected, 1.0e-3) << "frame " << j;
    }
}

TEST (ResampleImpulseResponse, ConvertsEachChannelOnItsOwn)
{
    juce::AudioBuffer<float> stereo (2, 400);
    stereo.copyFrom (0, 0, sine (400, 1000.0, 44100.0, 0.7f), 0, 0, 400);
    stereo.copyFrom (1, 0, offsetDecay (1, 400), 0, 0, 400);

    const auto both = resampleImpulseResponse (stereo, 44100.0, 48000.0);
    ASSERT_EQ (both.getNumSamples(), 436); // ceil (400 x 48000 / 44100): frames to compare

    for (auto channel = 0; channel < 2; ++channel)
    {
        juce::AudioBuffer<float> single (1, 400);
        single.copyFrom (0, 0, stereo, channel, 0, 400);
        const auto alone = resampleImpulseResponse (single, 44100.0, 48000.0);

        ASSERT_EQ (alone.getNumSamples(), both.getNumSamples());

        for (auto i = 0; i < alone.getNumSamples(); ++i)
            ASSERT_EQ (both.getSample (channel, i), alone.getSample (0, i)) << "channel " << channel;
    }
}

TEST (ResampleImpulseResponse, EmptyResponsesAndUnusableRatesGiveAnEmptyResponse)
{
    struct Case
    {
        int numChannels;
        int numSamples;
        double sourceRate;
        double targetRate;
    };

    const Case cases[] = { { 0, 100, 44100.0, 48000.0 },
                           { 1, 0, 44100.0, 48000.0 },
                           { 1, 100, 0.0, 48000.0 },
                           { 1, 100, -44100.0, 48000.0 },
                           { 1, 100, 44100.0, 0.0 },
                           { 1, 100, std::nan (""), 48000.0 },
                           { 1, 100, 44100.0, std::nan ("") } };

    for (const auto& c : cases)
    {
        const auto result = resampleImpulseResponse (juce::AudioBuffer<float> (c.numChannels, c.numSamples), c.sourceRate, c.targetRate);
        EXPECT_EQ (result.getNumChannels(), 0) << c.numChannels << " x " << c.numSamples << " at " << c.sourceRate << " -> " << c.targetRate;
        EXPECT_EQ (result.getNumSamples(), 0);
    }
}

TEST (ResampleImpulseResponse, StopsAtTheFirstFrameAfterItIsAskedTo)
{
    auto questions = 0;
    const auto result = resampleImpulseResponse (offsetDecay (2, 20000), 44100.0, 48000.0, [&] { return ++questions == 10; });

    EXPECT_EQ (questions, 10);
    EXPECT_EQ (result.getNumChannels(), 0);
    EXPECT_EQ (result.getNumSamples(), 0);
}
} // namespace
