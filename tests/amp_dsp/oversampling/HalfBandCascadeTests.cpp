// Both oversamplers give the framework's maximum-quality oversampling of their kind to the bit
// (linear phase: its equiripple FIR; minimum phase: its polyphase IIR): the same samples on the
// way up, the same after processing in place on the way down, the same latency, across block
// lengths that do and do not fill four lanes, over many blocks (so the filter states carry across
// them), for one to three stages, in mono, stereo and three channels, and again after a reset.
#include "amp_dsp/oversampling/HalfBandCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t maximumBlock = 512;

// Lengths that leave every remainder of four, a single sample and the largest block.
constexpr size_t blockLengths[] = { 512, 1, 3, 4, 5, 7, 64, 333, 2, 511, 6, 128 };

// Tones and clicks, with a silence long enough for the filter states to fall below the framework's
// denormal guard.
float testSample (size_t channel, size_t n)
{
    if (n >= 2000 && n < 4000)
        return 0.0f;

    const auto t = static_cast<float> (n);
    return 0.6f * std::sin (0.031f * t + static_cast<float> (channel)) + 0.3f * std::sin (2.7f * t)
           + (n % 97 == 0 ? 0.9f : 0.0f);
}

/** What an engine might do at the higher rate: a curve that makes new harmonics. */
void bend (const juce::dsp::AudioBlock<float>& block)
{
    for (size_t c = 0; c < block.getNumChannels(); ++c)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            auto& sample = block.getChannelPointer (c)[i];
            sample = std::tanh (3.0f * sample);
        }
}

bool sameBits (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (size_t c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getChannelPointer (c), b.getChannelPointer (c), a.getNumSamples() * sizeof (float)) != 0)
            return false;

    return true;
}

enum class Kind
{
    linearPhase,
    minimumPhase
};

std::unique_ptr<amp_dsp::Oversampler> makeOurs (Kind kind, size_t channels, size_t stages)
{
    if (kind == Kind::linearPhase)
        return std::make_unique<amp_dsp::LinearPhaseOversampler> (channels, stages, maximumBlock);

    return std::make_unique<amp_dsp::MinimumPhaseOversampler> (channels, stages, maximumBlock);
}

juce::dsp::Oversampling<float>::FilterType frameworkType (Kind kind)
{
    return kind == Kind::linearPhase ? juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple
                                     : juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR;
}

struct Layout
{
    Kind kind;
    size_t channels;
    size_t stages;
};

struct Pair
{
    explicit Pair (Layout layout)
        : ours (makeOurs (layout.kind, layout.channels, layout.stages)),
          framework (layout.channels, layout.stages, frameworkType (layout.kind), true, false),
          input (static_cast<int> (layout.channels), static_cast<int> (maximumBlock)),
          oursOut (static_cast<int> (layout.channels), static_cast<int> (maximumBlock)),
          frameworkOut (static_cast<int> (layout.channels), static_cast<int> (maximumBlock))
    {
        framework.initProcessing (maximumBlock);
    }

    /** One block of the test signal from sample start through both; false at the first bit that differs. */
    ::testing::AssertionResult runBlock (size_t start, size_t length)
    {
        for (int c = 0; c < input.getNumChannels(); ++c)
            for (size_t i = 0; i < length; ++i)
                input.setSample (c, static_cast<int> (i), testSample (static_cast<size_t> (c), start + i));

        const auto in = juce::dsp::AudioBlock<float> (input).getSubBlock (0, length);
        const auto oursUp = ours->processSamplesUp (in);
        const auto frameworkUp = framework.processSamplesUp (in);

        if (! sameBits (oursUp, frameworkUp))
            return ::testing::AssertionFailure() << "up differs in the block at " << start << " of " << length;

        bend (oursUp);
        bend (frameworkUp);
        auto oursDown = juce::dsp::AudioBlock<float> (oursOut).getSubBlock (0, length);
        auto frameworkDown = juce::dsp::AudioBlock<float> (frameworkOut).getSubBlock (0, length);
        ours->processSamplesDown (oursDown);
        framework.processSamplesDown (frameworkDown);

        if (! sameBits (oursDown, frameworkDown))
            return ::testing::AssertionFailure() << "down differs in the block at " << start << " of " << length;

        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult runAllLengths (size_t rounds)
    {
        size_t start = 0;

        for (size_t round = 0; round < rounds; ++round)
            for (const auto length : blockLengths)
            {
                if (auto result = runBlock (start, length); ! result)
                    return result;

                start += length;
            }

        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<amp_dsp::Oversampler> ours;
    juce::dsp::Oversampling<float> framework;
    juce::AudioBuffer<float> input, oursOut, frameworkOut;
};

class HalfBandCascade : public ::testing::TestWithParam<Layout>
{
};

TEST_P (HalfBandCascade, GivesTheFrameworksOversamplingToTheBit)
{
    Pair pair (GetParam());
    EXPECT_EQ (pair.ours->getLatencyInSamples(), pair.framework.getLatencyInSamples());
    EXPECT_TRUE (pair.runAllLengths (3));
}

TEST_P (HalfBandCascade, StartsAgainFromRestAfterAReset)
{
    Pair pair (GetParam());
    ASSERT_TRUE (pair.runAllLengths (1));

    pair.ours->reset();
    pair.framework.reset();
    EXPECT_TRUE (pair.runAllLengths (1));

    // A fresh one answers the same block as the reset one does: nothing of the past is left.
    const auto fresh = makeOurs (GetParam().kind, GetParam().channels, GetParam().stages);
    pair.ours->reset();
    const auto in = juce::dsp::AudioBlock<float> (pair.input).getSubBlock (0, 100);
    EXPECT_TRUE (sameBits (pair.ours->processSamplesUp (in), fresh->processSamplesUp (in)));
}

std::vector<Layout> everyLayout()
{
    std::vector<Layout> layouts;

    for (const auto kind : { Kind::linearPhase, Kind::minimumPhase })
        for (const size_t channels : { 1u, 2u, 3u })
            for (const size_t stages : { 1u, 2u, 3u })
                layouts.push_back ({ kind, channels, stages });

    return layouts;
}

INSTANTIATE_TEST_SUITE_P (KindsStagesAndChannels,
                          HalfBandCascade,
                          ::testing::ValuesIn (everyLayout()),
                          [] (const auto& layout) {
                              return std::string (layout.param.kind == Kind::linearPhase ? "LinearPhase" : "MinimumPhase")
                                     + std::to_string (layout.param.channels) + "Channels" + std::to_string (layout.param.stages) + "Stages";
                          });
} // namespace
