// Pins down the amp engine as the frame uses it: it follows a literal model of its laws sample by
// sample within 1e-6 in both of its instruction-set encodings, on stereo and on mono blocks, gives exactly 0 for silence, treats NaN as 0, clamps and smooths parameters
// (15 and 20 ms ramps, snapped at prepare), crossfades the preamp channels, runs at most two channel
// states, hands channel state 0 between mono and stereo blocks without a seam, and neither
// allocates, locks nor blocks while processing.
#include "amp_dsp/engine/TarnelAmpEngine.h"
#include "support/Encodings.h"
#include "support/RealtimeGuard.h"
#include "tests/amp_dsp/engine/LiteralTarnelAmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using amp_dsp::AmpParam;
using amp_dsp::TarnelAmpEngine;

constexpr unsigned id (AmpParam p) { return static_cast<unsigned> (p); }

const std::array<float, 6> defaults { 1.0f, 0.55f, 0.5f, 0.6f, 0.25f, 0.6f };

void prepare (TarnelAmpEngine& engine, double rate, const std::array<float, 6>& raw = defaults)
{
    for (unsigned p = 0; p < 6; ++p)
        engine.setParameter (p, raw[p]);

    engine.prepare ({ rate, 4096, 2 });
}

// Plucked-string-like stereo signal with peaks near 0.6, re-plucked every 0.3 s.
juce::AudioBuffer<float> guitarLike (int length, double rate, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
        {
            const auto t = n / rate, since = std::fmod (t + 0.05 * c, 0.3);
            double sum = 0;

            for (int h = 1; h <= 6; ++h)
                sum += std::sin (2 * literal_model::pi * (98.0 + 49 * c) * h * t) / h * std::exp (-since * 4 * h);

            buffer.setSample (c, n, static_cast<float> (0.35 * sum));
        }

    return buffer;
}

/** Plays the same stretch of the guitar-like signal through two engines: the first sample where
    their outputs differ, as "channel sample", or an empty text when they sound exactly alike. */
std::string firstDifferenceInSound (TarnelAmpEngine& a, TarnelAmpEngine& b, double rate)
{
    auto first = guitarLike (4800, rate), second = first;
    juce::dsp::AudioBlock<float> firstBlock (first), secondBlock (second);
    a.process (firstBlock);
    b.process (secondBlock);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < first.getNumSamples(); ++n)
            if (first.getSample (c, n) != second.getSample (c, n))
                return std::to_string (c) + " " + std::to_string (n);

    return {};
}

using amp_dsp::Encoding;
using emberlode_test::nameOf;
using emberlode_test::useEncoding;

// One parameter change per chunk: every control moves, the channel switches both ways and once
// back in the middle of a fade.
struct Move
{
    int atSample;
    AmpParam parameter;
    float value;
};
} // namespace

class EngineExactness : public ::testing::TestWithParam<std::tuple<double, Encoding, int>>
{
};

TEST_P (EngineExactness, FollowsTheLiteralModelSampleBySample)
{
    const auto rate = std::get<0> (GetParam());
    const auto encoding = std::get<1> (GetParam());
    const auto channels = std::get<2> (GetParam());
    const auto seconds = 0.6;
    const auto length = static_cast<int> (seconds * rate);
    const auto at = [rate] (double s) { return static_cast<int> (s * rate); };
    const std::vector<Move> moves {
        { at (0.05), AmpParam::Gain, 1.0f },
        { at (0.1), AmpParam::Bass, 0.0f },
        { at (0.12), AmpParam::Treble, 1.0f },
        { at (0.15), AmpParam::Channel, 0.0f },
        { at (0.2), AmpParam::TopCut, 1.0f },
        { at (0.25), AmpParam::Master, 1.0f },
        { at (0.3), AmpParam::Bass, 0.8f },
        { at (0.35), AmpParam::Channel, 0.7f },
        { at (0.36), AmpParam::Gain, 0.2f },
        { at (0.4), AmpParam::TopCut, 0.0f },
        { at (0.45), AmpParam::Channel, 0.2f },
        { at (0.455), AmpParam::Channel, 0.9f },
        { at (0.5), AmpParam::Treble, 0.1f },
    };

    TarnelAmpEngine engine;
    if (! useEncoding (engine, encoding))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    prepare (engine, rate);
    literal_model::Engine reference (rate, defaults);

    auto fast = guitarLike (length, rate, channels);
    auto slow = fast;
    constexpr int block = 256;
    double worst = 0, peak = 0;
    float worstSag = 0;

    for (int start = 0; start < length; start += block)
    {
        const auto count = std::min (block, length - start);

        for (const auto& m : moves)
            if (m.atSample >= start && m.atSample < start + count)
            {
                engine.setParameter (id (m.parameter), m.value);
                reference.setParameter (id (m.parameter), m.value);
            }

        juce::dsp::AudioBlock<float> fastBlock (fast);
        engine.process (fastBlock.getSubBlock ((size_t) start, (size_t) count));
        float* slowChannels[] = { slow.getWritePointer (0, start), slow.getWritePointer (channels - 1, start) };
        reference.process (slowChannels, channels, count);
        worstSag = std::max (worstSag, std::abs (engine.getSagDb() - reference.getSagDb()));
    }

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
        {
            worst = std::max (worst, (double) std::abs (fast.getSample (c, n) - slow.getSample (c, n)));
            peak = std::max (peak, (double) std::abs (slow.getSample (c, n)));
        }

    char figure[32];
    std::snprintf (figure, sizeof (figure), "%.3g", worst);
    RecordProperty ("worstDifference", figure);
    EXPECT_GT (peak, 0.3); // the comparison is made on a loud, working amplifier
    EXPECT_LT (worst, 1e-6);
    EXPECT_LT (worstSag, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (RatesEncodingsAndLayouts, EngineExactness,
                          ::testing::Combine (::testing::Values (44100.0, 96000.0, 192000.0), ::testing::ValuesIn (emberlode_test::allEncodings),
                                              ::testing::Values (2, 1)),
                          [] (const auto& testInfo) {
                              return std::to_string (static_cast<int> (std::get<0> (testInfo.param))) + "Hz" + nameOf (std::get<1> (testInfo.param))
                                     + (std::get<2> (testInfo.param) == 1 ? "Mono" : "Stereo");
                          });

class SilenceInEachEncoding : public ::testing::TestWithParam<Encoding>
{
};

TEST_P (SilenceInEachEncoding, GivesExactlyZeroEvenWhileControlsMove)
{
    for (const double rate : { 48000.0, 88200.0, 192000.0, 384000.0 })
    {
        TarnelAmpEngine engine;
        if (! useEncoding (engine, GetParam()))
            GTEST_SKIP() << "this processor has no AVX2 with FMA";

        prepare (engine, rate);
        juce::AudioBuffer<float> buffer (2, 2048);

        for (int b = 0; b < 60; ++b)
        {
            engine.setParameter (id (AmpParam::Channel), b % 20 < 10 ? 1.0f : 0.0f);
            engine.setParameter (id (AmpParam::Gain), b % 3 * 0.5f);
            engine.setParameter (id (AmpParam::Bass), b % 4 * 0.3f);
            buffer.clear();
            // Every third block is mono, run on a state of one lane.
            juce::dsp::AudioBlock<float> block (buffer);
            engine.process (b % 3 == 2 ? block.getSingleChannelBlock (0) : block);

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    ASSERT_EQ (buffer.getSample (c, n), 0.0f) << "rate " << rate << " block " << b;
        }

        EXPECT_EQ (engine.getSagDb(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Encodings, SilenceInEachEncoding, ::testing::ValuesIn (emberlode_test::allEncodings),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

TEST (Engine, NanSampleBehavesAsZero)
{
    TarnelAmpEngine withNan, withZero;
    prepare (withNan, 96000);
    prepare (withZero, 96000);
    auto a = guitarLike (9600, 96000);

    for (int n = 0; n < a.getNumSamples(); n += 37)
        a.setSample (n % 2, n, std::nanf (""));

    auto b = a;

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < b.getNumSamples(); ++n)
            if (std::isnan (b.getSample (c, n)))
                b.setSample (c, n, 0.0f);

    juce::dsp::AudioBlock<float> blockA (a), blockB (b);
    withNan.process (blockA);
    withZero.process (blockB);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < a.getNumSamples(); ++n)
        {
            ASSERT_TRUE (std::isfinite (a.getSample (c, n)));
            ASSERT_EQ (a.getSample (c, n), b.getSample (c, n));
        }
}

TEST (Engine, ParametersAreClampedAndIndexSixIgnored)
{
    TarnelAmpEngine engine;
    engine.setParameter (id (AmpParam::Gain), -3.0f);
    engine.setParameter (id (AmpParam::Master), 7.0f);
    engine.setParameter (id (AmpParam::Bass), std::nanf (""));
    engine.setParameter (6, 0.123f);
    engine.setParameter (1000, 0.123f);

    EXPECT_EQ (engine.getRawParameter (AmpParam::Gain), 0.0f);
    EXPECT_EQ (engine.getRawParameter (AmpParam::Master), 1.0f);
    EXPECT_EQ (engine.getRawParameter (AmpParam::Bass), 0.0f);
    EXPECT_EQ (engine.getRawParameter (AmpParam::Treble), 0.6f);
    EXPECT_EQ (engine.getRawParameter (AmpParam::TopCut), 0.25f);

    // Before the first prepare there is no ramp: targets are taken at once.
    EXPECT_EQ (engine.getSmoothedParameter (AmpParam::Master), 1.0f);
}

TEST (Engine, ChannelThresholdIsInclusiveAtHalf)
{
    for (const auto& [value, expected] : { std::pair { 0.5f, 1.0f }, std::pair { 0.49f, 0.0f }, std::pair { 0.9f, 1.0f } })
    {
        TarnelAmpEngine engine;
        engine.setParameter (id (AmpParam::Channel), value);
        engine.prepare ({ 48000, 512, 2 });
        EXPECT_EQ (engine.getSmoothedParameter (AmpParam::Channel), expected) << value;
    }
}

TEST (Engine, LawsHitTheirStatedPoints)
{
    EXPECT_NEAR (TarnelAmpEngine::driveLaw (0.0), 0.2, 1e-12);
    EXPECT_NEAR (TarnelAmpEngine::driveLaw (0.5), 0.864, 5e-4);
    EXPECT_NEAR (TarnelAmpEngine::driveLaw (1.0), 4.6, 1e-12);
    EXPECT_NEAR (TarnelAmpEngine::masterLaw (0.0), 0.08, 1e-12);
    EXPECT_NEAR (TarnelAmpEngine::masterLaw (1.0), 2.43, 1e-12);
    EXPECT_NEAR (TarnelAmpEngine::topCutLaw (0.0), 18000, 1e-9);
    EXPECT_NEAR (TarnelAmpEngine::topCutLaw (0.5), 5020, 1);
    EXPECT_NEAR (TarnelAmpEngine::topCutLaw (1.0), 1400, 1e-9);

    // The crossfade is exact at its ends, where the channels run alone, and level there.
    EXPECT_EQ (TarnelAmpEngine::crossfadeLaw (0.0), 0.0);
    EXPECT_EQ (TarnelAmpEngine::crossfadeLaw (1.0), 1.0);
    EXPECT_EQ (TarnelAmpEngine::crossfadeLaw (0.5), 0.5);
    EXPECT_NEAR (TarnelAmpEngine::crossfadeLaw (0.25) + TarnelAmpEngine::crossfadeLaw (0.75), 1.0, 1e-15);
    EXPECT_LT (TarnelAmpEngine::crossfadeLaw (0.001), 1e-5);
    EXPECT_GT (TarnelAmpEngine::crossfadeLaw (0.999), 1 - 1e-5);
}

struct RampCase
{
    AmpParam parameter;
    double rate;
    int steps;
};

class RampLength : public ::testing::TestWithParam<RampCase>
{
};

TEST_P (RampLength, SmoothingTakesItsStatedNumberOfSamples)
{
    const auto c = GetParam();
    TarnelAmpEngine engine;
    prepare (engine, c.rate);
    engine.setParameter (id (c.parameter), c.parameter == AmpParam::Channel ? 0.0f : 0.95f);
    juce::AudioBuffer<float> buffer (2, c.steps - 1);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    engine.process (block);
    EXPECT_TRUE (engine.isSmoothing (c.parameter));
    engine.process (block.getSubBlock (0, 1));
    EXPECT_FALSE (engine.isSmoothing (c.parameter));
}

INSTANTIATE_TEST_SUITE_P (Parameters, RampLength,
                          ::testing::Values (RampCase { AmpParam::Channel, 192000, 2880 }, RampCase { AmpParam::Gain, 96000, 1440 },
                                             RampCase { AmpParam::TopCut, 48000, 720 }, RampCase { AmpParam::Master, 192000, 2880 },
                                             RampCase { AmpParam::Bass, 192000, 3840 }, RampCase { AmpParam::Treble, 44100, 882 }));

TEST (Engine, NoRampRightAfterPrepare)
{
    TarnelAmpEngine engine;
    const std::array<float, 6> raw { 0.0f, 0.9f, 0.1f, 0.2f, 0.7f, 0.3f };
    prepare (engine, 96000, raw);

    for (unsigned p = 0; p < 6; ++p)
    {
        EXPECT_FALSE (engine.isSmoothing (static_cast<AmpParam> (p)));
        EXPECT_EQ (engine.getSmoothedParameter (static_cast<AmpParam> (p)), raw[p]);
        engine.setParameter (p, raw[p]); // what the frame does at the start of the first block
        EXPECT_FALSE (engine.isSmoothing (static_cast<AmpParam> (p)));
    }
}

TEST (Engine, PrepareTakesTheValuesSetSinceTheLastBlock)
{
    // An engine that has played, then had its channel and gain changed before a prepare, sounds
    // exactly like one prepared with those values from the start.
    TarnelAmpEngine played, fresh;
    prepare (played, 96000);
    auto before = guitarLike (4800, 96000);
    juce::dsp::AudioBlock<float> beforeBlock (before);
    played.process (beforeBlock);

    const std::array<float, 6> changed { 0.0f, 0.9f, 0.5f, 0.6f, 0.25f, 0.6f };
    prepare (played, 96000, changed);
    prepare (fresh, 96000, changed);
    EXPECT_EQ (firstDifferenceInSound (played, fresh, 96000), "");
}

TEST (Engine, ChannelSwitchCrossfadesOver15ms)
{
    // During the fade both preamp paths contribute, each through the tone stack on states of its
    // own (the literal model shows the exact mix); here: the output leaves the pure pentode sound
    // within the fade and arrives at the pure dual-triode sound at its end.
    constexpr double rate = 96000;
    const auto fade = static_cast<int> (0.015 * rate);
    TarnelAmpEngine switching, pentode, triode;
    prepare (switching, rate, { 0.0f, 0.55f, 0.5f, 0.6f, 0.25f, 0.6f });
    prepare (pentode, rate, { 0.0f, 0.55f, 0.5f, 0.6f, 0.25f, 0.6f });
    prepare (triode, rate, { 1.0f, 0.55f, 0.5f, 0.6f, 0.25f, 0.6f });

    const auto input = guitarLike (fade * 3, rate);
    auto a = input, b = input, c = input;
    juce::dsp::AudioBlock<float> blockA (a), blockB (b), blockC (c);
    // The switching engine runs the first third on the pentode channel, then switches; the other
    // two stay on their channels throughout.
    for (auto* e : { &switching, &pentode, &triode })
        e->process ((e == &switching ? blockA : e == &pentode ? blockB
                                                              : blockC)
                        .getSubBlock (0, (size_t) fade));

    switching.setParameter (id (AmpParam::Channel), 1.0f);
    switching.process (blockA.getSubBlock ((size_t) fade, (size_t) (2 * fade)));
    pentode.process (blockB.getSubBlock ((size_t) fade, (size_t) (2 * fade)));
    triode.process (blockC.getSubBlock ((size_t) fade, (size_t) (2 * fade)));
    EXPECT_FALSE (switching.isSmoothing (AmpParam::Channel));

    double earlyDifference = 0;

    for (int n = fade; n < fade + fade / 10; ++n)
        earlyDifference = std::max (earlyDifference, (double) std::abs (a.getSample (0, n) - b.getSample (0, n)));

    EXPECT_GT (earlyDifference, 0.0); // the fade starts at once
    EXPECT_LT (earlyDifference, 0.2); // and is gradual
    EXPECT_EQ (switching.getSmoothedParameter (AmpParam::Channel), 1.0f);

    // In the third after the fade, the switched engine is the dual-triode sound (only the power
    // stage's memory of the pentode third is left), far from the pentode one.
    const auto distance = [fade] (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y) {
        double sum = 0;

        for (int n = 2 * fade; n < 3 * fade; ++n)
            sum += std::pow ((double) x.getSample (0, n) - y.getSample (0, n), 2);

        return std::sqrt (sum);
    };

    EXPECT_LT (distance (a, c), 0.02 * distance (b, c));
}

TEST (Engine, MonoBlockRunsChannelStateZeroOnly)
{
    TarnelAmpEngine engine;
    prepare (engine, 48000);
    auto loud = guitarLike (48000, 48000, 1);
    loud.applyGain (4.0f);
    juce::dsp::AudioBlock<float> block (loud);
    engine.process (block);

    EXPECT_LT (engine.getSagDb(), -0.5f);
    EXPECT_LT (engine.getChannelStates().power.getSagLevelDb (0), -0.5f);
    EXPECT_EQ (engine.getChannelStates().power.getSagLevelDb (1), 0.0f);
    EXPECT_EQ (engine.getChannelStates().power.getEnvelope (1), 0.0);
}

TEST (Engine, MonoBlockBetweenStereoBlocksLeavesChannelStateOneAsItWas)
{
    // Channel state 1 resumes after a mono block exactly where it stopped: its next stereo output
    // is that of an engine that never saw the mono block.
    TarnelAmpEngine withMono, without;
    prepare (withMono, 48000);
    prepare (without, 48000);
    auto first = guitarLike (4800, 48000);
    first.applyGain (3.0f);
    auto firstCopy = first;
    auto mono = guitarLike (2400, 48000, 1);
    auto second = guitarLike (4800, 48000);
    auto secondCopy = second;

    juce::dsp::AudioBlock<float> a (first), b (firstCopy), m (mono), c (second), d (secondCopy);
    withMono.process (a);
    without.process (b);
    const auto envelopeBefore = withMono.getChannelStates().power.getEnvelope (1);
    withMono.process (m);
    EXPECT_EQ (withMono.getChannelStates().power.getEnvelope (1), envelopeBefore);
    withMono.process (c);
    without.process (d);

    for (int n = 0; n < second.getNumSamples(); ++n)
        ASSERT_EQ (second.getSample (1, n), secondCopy.getSample (1, n)) << n;
}

TEST (Engine, ChannelZeroRunsOnAcrossMonoAndStereoBlocksAsInStereoThroughout)
{
    // Mono and stereo blocks take turns while every control moves and the channels crossfade, a
    // mono block starting inside each fade: channel 0 sounds exactly as in an engine given stereo
    // blocks throughout, so the one-lane state takes over, and hands back, everything a signal
    // leaves, and computes what lane 0 of two would.
    constexpr double rate = 96000;
    TarnelAmpEngine turns, stereo;
    prepare (turns, rate);
    prepare (stereo, rate);
    auto signal = guitarLike (static_cast<int> (0.5 * rate), rate);
    signal.applyGain (3.0f);
    auto reference = signal;
    constexpr int block = 480; // 5 ms: a 15 ms fade spans three blocks
    double worst = 0, peak = 0;

    for (int start = 0, index = 0; start < signal.getNumSamples(); start += block, ++index)
    {
        const auto moveTo = [&] (AmpParam p, float value) {
            turns.setParameter (id (p), value);
            stereo.setParameter (id (p), value);
        };

        if (index % 6 == 0)
            moveTo (AmpParam::Channel, index % 12 == 0 ? 0.0f : 1.0f);

        moveTo (AmpParam::Gain, 0.3f + 0.05f * static_cast<float> (index % 9));
        moveTo (AmpParam::Bass, 0.1f * static_cast<float> (index % 10));
        moveTo (AmpParam::Treble, 1.0f - 0.1f * static_cast<float> (index % 10));
        moveTo (AmpParam::TopCut, 0.05f * static_cast<float> (index % 7));
        moveTo (AmpParam::Master, 0.4f + 0.05f * static_cast<float> (index % 5));

        const auto count = std::min (block, signal.getNumSamples() - start);
        juce::dsp::AudioBlock<float> ours (signal), theirs (reference);
        auto part = ours.getSubBlock ((size_t) start, (size_t) count);
        turns.process (index % 2 == 1 ? part.getSingleChannelBlock (0) : part);
        stereo.process (theirs.getSubBlock ((size_t) start, (size_t) count));
    }

    for (int n = 0; n < signal.getNumSamples(); ++n)
    {
        worst = std::max (worst, (double) std::abs (signal.getSample (0, n) - reference.getSample (0, n)));
        peak = std::max (peak, (double) std::abs (reference.getSample (0, n)));
    }

    EXPECT_GT (peak, 0.3);
    EXPECT_EQ (worst, 0.0);
}

TEST (Engine, ThirdChannelIsLeftUntouched)
{
    TarnelAmpEngine engine;
    prepare (engine, 48000);
    auto buffer = guitarLike (4800, 48000, 3);
    const auto original = buffer;
    juce::dsp::AudioBlock<float> block (buffer);
    engine.process (block);

    EXPECT_NE (std::memcmp (buffer.getReadPointer (0), original.getReadPointer (0), 4800 * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (2), original.getReadPointer (2), 4800 * sizeof (float)), 0);
}

TEST (Engine, EmptyBlockDoesNotAdvanceTheSmoothers)
{
    TarnelAmpEngine engine;
    prepare (engine, 48000);
    engine.setParameter (id (AmpParam::Gain), 0.0f);
    const auto before = engine.getSmoothedParameter (AmpParam::Gain);
    juce::AudioBuffer<float> buffer (2, 16);
    juce::dsp::AudioBlock<float> block (buffer);
    engine.process (block.getSubBlock (0, 0));
    EXPECT_EQ (engine.getSmoothedParameter (AmpParam::Gain), before);

    // A block with no channels still advances them.
    juce::dsp::AudioBlock<float> noChannels (buffer.getArrayOfWritePointers(), 0, 16);
    engine.process (noChannels);
    EXPECT_LT (engine.getSmoothedParameter (AmpParam::Gain), before);
}

TEST (Engine, UntrustedRateMeans48kAndNameIsConstant)
{
    TarnelAmpEngine engine;
    EXPECT_STREQ (engine.getEngineName(), "chowdsp_wdf (Emberlode)");
    engine.prepare ({ 800, 512, 2 });
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_STREQ (engine.getEngineName(), "chowdsp_wdf (Emberlode)");
}

TEST (Engine, ResetClearsSignalStateButKeepsParameters)
{
    // Every parameter away from its default, so that a reset that also restored the defaults would
    // be heard: after the reset the engine sounds exactly like a fresh one prepared with the same values.
    const std::array<float, 6> raw { 0.0f, 0.9f, 0.1f, 0.2f, 0.7f, 0.8f };
    TarnelAmpEngine played, fresh;
    prepare (played, 48000, raw);
    prepare (fresh, 48000, raw);
    auto loud = guitarLike (4800, 48000);
    loud.applyGain (4.0f);
    juce::dsp::AudioBlock<float> loudBlock (loud);
    played.process (loudBlock);
    ASSERT_LT (played.getSagDb(), -0.5f); // there is signal state to clear

    played.reset();
    EXPECT_EQ (played.getSagDb(), 0.0f);

    for (unsigned p = 0; p < 6; ++p)
    {
        EXPECT_EQ (played.getRawParameter (static_cast<AmpParam> (p)), raw[p]) << p;
        EXPECT_EQ (played.getSmoothedParameter (static_cast<AmpParam> (p)), raw[p]) << p;
    }

    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    juce::dsp::AudioBlock<float> silenceBlock (silence);
    played.process (silenceBlock);
    EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f);

    fresh.process (silenceBlock);
    EXPECT_EQ (firstDifferenceInSound (played, fresh, 48000), "");
}

TEST (Engine, ProcessAllocatesLocksAndBlocksNothing)
{
    TarnelAmpEngine engine;
    prepare (engine, 192000);
    auto buffer = guitarLike (8192, 192000);
    juce::dsp::AudioBlock<float> block (buffer);

    emberlode_test::RealtimeGuard guard;

    for (int b = 0; b < 8; ++b)
    {
        engine.setParameter (id (AmpParam::Channel), b % 2 == 0 ? 0.0f : 1.0f);
        engine.setParameter (id (AmpParam::Bass), 0.1f * b);
        engine.setParameter (id (AmpParam::TopCut), 0.1f * b);
        // Every other block mono: the hand-over to the one-lane state and back costs nothing either.
        const auto part = block.getSubBlock ((size_t) b * 1024, 1024);
        engine.process (b % 2 == 0 ? part : part.getSingleChannelBlock (0));
        engine.getSagDb();
    }

    EXPECT_EQ (guard.allocations(), 0);
    EXPECT_EQ (guard.locks(), 0);
    EXPECT_EQ (guard.blockingCalls(), 0) << guard.violations();
}
