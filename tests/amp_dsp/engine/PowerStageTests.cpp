// Pins down the power stage: silence, the sag equilibrium under full drive (-2.62 dB) and at the
// supply floor (-5.19 dB), recovery with the 85 ms release, the envelope coefficients, the drive
// limit and the level-dependent gain term; that two-lane stages give the one-lane results bit for
// bit; and that the stage follows the literal model in double precision.
#include "amp_dsp/engine/PowerStage.h"
#include "tests/amp_dsp/engine/LiteralTarnelAmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

std::unique_ptr<amp_dsp::PowerStage> engineStage (double rate)
{
    auto stage = std::make_unique<amp_dsp::PowerStage>();
    stage->setParams (amp_dsp::PowerStageParams::engineVoicing());
    stage->prepare (rate);
    return stage;
}

// Bursts that swing from quiet into full limiting and sag, and back.
double burstInput (int n, double rate, double phase = 0)
{
    const auto t = n / rate;
    const auto level = 0.2 + 3.0 * std::abs (std::sin (2 * pi * 3 * t));
    return level * (std::sin (2 * pi * 150 * t + phase) + 0.3 * std::sin (2 * pi * 1250 * t));
}

// A square wave of 4 V at 200 Hz keeps the limiter fully driven.
void driveHard (amp_dsp::PowerStage& stage, double rate, double seconds)
{
    for (int n = 0; n < static_cast<int> (seconds * rate); ++n)
        stage.process (std::sin (2 * pi * 200 * n / rate) >= 0 ? 4.0 : -4.0);
}
} // namespace

TEST (PowerStage, SilenceGivesZeroAndNoSag)
{
    auto stage = engineStage (96000);

    for (int n = 0; n < 10000; ++n)
        ASSERT_EQ (stage->process (0.0), 0.0);

    EXPECT_EQ (stage->getSagLevelDb(), 0.0f);
}

struct SagCase
{
    double headroom, expectedDb, tolerance;
};

class SagEquilibrium : public ::testing::TestWithParam<SagCase>
{
};

TEST_P (SagEquilibrium, FullDriveSettlesAtTheSupplyBalance)
{
    const auto c = GetParam();
    auto stage = engineStage (96000);
    auto voicing = stage->getParams();
    voicing.headroom = c.headroom;
    stage->setParams (voicing);
    driveHard (*stage, 96000, 1.0);
    EXPECT_NEAR (stage->getSagLevelDb(), c.expectedDb, c.tolerance);
}

// Engine headroom: envelope = 1.035 P, P = 1 - 0.34 envelope. Headroom 3: Z caps at 1.5, P at 0.55.
INSTANTIATE_TEST_SUITE_P (Headroom, SagEquilibrium,
                          ::testing::Values (SagCase { 0.9, -2.62, 0.05 }, SagCase { 3.0, 20 * std::log10 (0.55), 1e-4 }));

TEST (PowerStage, SagRecoversWithTheReleaseTimeConstant)
{
    constexpr double rate = 96000;
    auto stage = engineStage (rate);
    driveHard (*stage, rate, 0.5);
    const auto releaseSamples = static_cast<int> (0.085 * rate);

    // The grid network's own tail (a few ms) dies away first; from then on the envelope falls by a
    // factor e per 85 ms.
    for (int n = 0; n < releaseSamples / 2; ++n)
        stage->process (0.0);

    const auto envelopeAfterTail = stage->getEnvelope();
    const auto sagAfterTail = stage->getSagLevelDb();

    for (int n = 0; n < releaseSamples; ++n)
        stage->process (0.0);

    EXPECT_NEAR (stage->getEnvelope() / envelopeAfterTail, std::exp (-1.0), 1e-3);
    EXPECT_LT (sagAfterTail, stage->getSagLevelDb());
    EXPECT_LT (stage->getSagLevelDb(), 0.0f);

    for (int n = 0; n < 10 * releaseSamples; ++n)
        stage->process (0.0);

    EXPECT_GT (stage->getSagLevelDb(), -1e-4f);
}

TEST (PowerStage, EnvelopeCoefficientsAt192k)
{
    auto stage = engineStage (192000);
    EXPECT_DOUBLE_EQ (stage->getAttackCoef(), std::exp (-1.0 / 1440));
    EXPECT_DOUBLE_EQ (stage->getReleaseCoef(), std::exp (-1.0 / 16320));
}

TEST (PowerStage, TimeConstantsBelowOneSampleActAsOneSample)
{
    auto stage = engineStage (48000);
    auto voicing = stage->getParams();
    voicing.sagAttackMs = 0.001;
    voicing.sagReleaseMs = -3;
    stage->setParams (voicing);
    EXPECT_DOUBLE_EQ (stage->getAttackCoef(), std::exp (-1.0));
    EXPECT_DOUBLE_EQ (stage->getReleaseCoef(), std::exp (-1.0));
}

TEST (PowerStage, ExpansionTermAtQ4)
{
    auto stage = engineStage (48000);
    const auto v = 4.0 / stage->getParams().drive; // Q = 4 with no sag and no feedback
    EXPECT_NEAR (stage->sourceVoltage (v), 4.0672, 1e-12);
    EXPECT_NEAR (stage->sourceVoltage (-v), -4.0672, 1e-12);
}

TEST (PowerStage, DriveAbove16IsLimited)
{
    auto stage = engineStage (48000);
    const auto atLimit = stage->sourceVoltage (amp_dsp::PowerStage::maximumDrive / stage->getParams().drive);

    for (const double factor : { 1.01, 2.0, 1e6 })
    {
        EXPECT_EQ (stage->sourceVoltage (factor * amp_dsp::PowerStage::maximumDrive / stage->getParams().drive), atLimit);
        EXPECT_EQ (stage->sourceVoltage (-factor * amp_dsp::PowerStage::maximumDrive / stage->getParams().drive), -atLimit);
    }

    EXPECT_LT (stage->sourceVoltage (0.99 * amp_dsp::PowerStage::maximumDrive / stage->getParams().drive), atLimit);
}

TEST (PowerStage, WithoutFeedbackThePreviousOutputDoesNotMatter)
{
    auto quiet = engineStage (48000);
    auto loud = engineStage (48000);
    driveHard (*loud, 48000, 0.002);
    // Same envelope-free starting drive: compare the source voltage, which is all the feedback reaches.
    loud->reset();
    EXPECT_EQ (quiet->sourceVoltage (0.7), loud->sourceVoltage (0.7));

    auto withFeedback = engineStage (48000);
    auto voicing = withFeedback->getParams();
    voicing.feedback = 0.45;
    withFeedback->setParams (voicing);
    const auto before = withFeedback->sourceVoltage (0.7);
    driveHard (*withFeedback, 48000, 0.0011);
    withFeedback->process (2.0);
    EXPECT_NE (withFeedback->sourceVoltage (0.7), before);
}

TEST (PowerStage, OutputStaysFiniteAndBoundedForWildInput)
{
    auto stage = engineStage (192000);

    for (int n = 0; n < 20000; ++n)
    {
        const auto x = n % 101 == 0 ? std::nan ("") : 1e6 * std::sin (0.001 * n);
        const auto y = stage->process (x);
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LT (std::abs (y), 10.0);
    }
}

TEST (PowerStage, TwoLanesGiveTheOneLaneResults)
{
    constexpr double rate = 96000;
    auto first = engineStage (rate);
    auto second = engineStage (rate);
    auto lanes = std::make_unique<amp_dsp::PowerStageT<wdft::Double2>>();
    lanes->setParams (amp_dsp::PowerStageParams::engineVoicing());
    lanes->prepare (rate);

    for (int n = 0; n < static_cast<int> (rate / 2); ++n)
    {
        const auto out = lanes->process (wdft::Double2 (burstInput (n, rate), burstInput (n, rate, 2.0)));
        ASSERT_EQ (out.lane (0), first->process (burstInput (n, rate))) << n;
        ASSERT_EQ (out.lane (1), second->process (burstInput (n, rate, 2.0))) << n;
        ASSERT_EQ (lanes->getSagLevelDb (1), second->getSagLevelDb());
    }
}

TEST (PowerStage, FollowsTheLiteralStageInDoublePrecision)
{
    double worst = 0, worstSag = 0;

    for (const double rate : { 44100.0, 192000.0 })
    {
        auto stage = engineStage (rate);
        literal_model::PowerStage literal (rate);

        for (int n = 0; n < static_cast<int> (rate / 2); ++n)
        {
            const auto v = burstInput (n, rate);
            worst = std::max (worst, std::abs (stage->process (v) - literal.process (v)));
            worstSag = std::max (worstSag, (double) std::abs (stage->getSagLevelDb() - literal.sagLevelDb));
        }
    }

    char figure[32];
    std::snprintf (figure, sizeof (figure), "%.3g", worst);
    RecordProperty ("worstDifference", figure);
    EXPECT_LT (worst, 1e-12);
    EXPECT_LT (worstSag, 1e-6);
}
