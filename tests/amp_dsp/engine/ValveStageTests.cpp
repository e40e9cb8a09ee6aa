// Pins down one valve gain stage: exact silence at rest, decay of DC, the +-24 V source limit, NaN
// treated as silence, the inverting and asymmetric curve, the bright lift, and how a record is
// applied (lower limits, no rewrites of equal values, re-application at prepare); that runs of
// samples and two-lane stages give the per-sample results bit for bit; and that the stage follows
// the literal model in double precision.
#include "amp_dsp/engine/ValveStage.h"
#include "tests/amp_dsp/engine/LiteralTarnelAmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Each call gives a separate stage with its own signal state, so two stages built from the same
// record can be run side by side and compared exactly. The record is set before prepare, so the
// stage is prepared with its final component values.
std::unique_ptr<amp_dsp::ValveStage> preparedStage (const amp_dsp::ValveStageParams& params, double rate)
{
    auto stage = std::make_unique<amp_dsp::ValveStage>();
    stage->setParams (params);
    stage->prepare (rate);
    return stage;
}

// Steady-state peak of the output for a sine input. The first quarter second only lets the
// start-up transient, and whatever an earlier call left in the stage, die away; the next tenth of
// a second is measured. That window holds whole cycles of both frequencies used here: 4 at 40 Hz,
// 500 at 5 kHz. The stage is not cleared, before or after.
double sineLevel (amp_dsp::ValveStage& stage, double frequency, double amplitude, double rate)
{
    double peak = 0;
    const auto settle = static_cast<int> (rate / 4);

    for (int n = 0; n < settle + static_cast<int> (rate / 10); ++n)
    {
        const auto y = stage.process (amplitude * std::sin (2 * pi * frequency * n / rate));

        if (n >= settle)
            peak = std::max (peak, std::abs (y));
    }

    return peak;
}

// A loud plucked-string-like signal that drives the grid into conduction and both curve halves.
double loudInput (int n, double rate, double phase = 0)
{
    // The decay restarts every 50 ms while the sines run on t, so each new pluck jumps in level
    // but not in phase. A non-zero phase shifts harmonic h by h times that angle, giving a
    // different waveform with the same pluck times, as the second lane needs.
    const auto t = n / rate, since = std::fmod (t, 0.05);
    double sum = 0;

    for (int h = 1; h <= 5; ++h)
        sum += std::sin (2 * pi * 196 * h * t + phase * h) / h * std::exp (-since * 30 * h);

    return 1.6 * sum;
}

// The literal stage takes its twelve values by position alone. Swapping two entries would still
// compile and would show up only as a mismatch in the comparison with the model.
std::array<double, 12> asArray (const amp_dsp::ValveStageParams& p)
{
    return { p.sourceResistance, p.couplingCap, p.gridResistance, p.gridCap, p.outputHighPassHz, p.inputGain,
             p.saturationLimit, p.cutoffLimit, p.bias, p.slope, p.brightHighPassHz, p.brightAmount };
}

// The last entry is the default-constructed record, so the tests that loop over this list also
// cover a stage whose record was left at its defaults.
const amp_dsp::ValveStageParams voicings[] = { amp_dsp::ValveStageParams::pentode(), amp_dsp::ValveStageParams::firstTriode(),
                                               amp_dsp::ValveStageParams::secondTriode(), amp_dsp::ValveStageParams() };
} // namespace

TEST (ValveStage, SilenceGivesExactlyZeroForEveryVoicingAndRate)
{
    for (const auto& params : voicings)
        for (const double rate : { 44100.0, 96000.0, 192000.0, 384000.0 })
        {
            auto stage = preparedStage (params, rate);

            for (int n = 0; n < 20000; ++n)
                ASSERT_EQ (stage->process (0.0), 0.0) << "rate " << rate << " sample " << n;
        }
}

TEST (ValveStage, ConstantInputDecaysToZero)
{
    auto stage = preparedStage (amp_dsp::ValveStageParams::firstTriode(), 48000);
    // early keeps the largest output of the first 0.1 s (4800 samples), while late is overwritten
    // on each later sample and so ends as the magnitude of the very last one, 4 s in.
    double early = 0, late = 0;

    for (int n = 0; n < 48000 * 4; ++n)
    {
        const auto y = stage->process (0.05);

        if (n < 4800)
            early = std::max (early, std::abs (y));
        else
            late = std::abs (y);
    }

    EXPECT_GT (early, 0.05);
    EXPECT_LT (late, 1e-6 * early);
}

TEST (ValveStage, SourceVoltageIsLimitedTo24Volts)
{
    for (const double sign : { 1.0, -1.0 })
    {
        auto atLimit = preparedStage (amp_dsp::ValveStageParams::pentode(), 96000);
        // Driven with 1000 at the input, far beyond the limit. Once both products are clamped to
        // the same voltage, this stage and atLimit receive identical input, so outputs and grid
        // voltages must match exactly, not just closely.
        auto far = preparedStage (amp_dsp::ValveStageParams::pentode(), 96000);
        auto below = preparedStage (amp_dsp::ValveStageParams::pentode(), 96000);
        // Just above the limit, so that the product with the input gain clamps to exactly 24 V.
        const auto limitInput = sign * 1.0001 * amp_dsp::ValveStage::maximumSourceVoltage / amp_dsp::ValveStageParams::pentode().inputGain;

        for (int n = 0; n < 2000; ++n)
        {
            const auto x = atLimit->process (limitInput);
            EXPECT_EQ (far->process (sign * 1000.0), x);
            // 0.9 times the limit input is about 21.6 V at the source, inside the limit. Its
            // differing grid voltage shows that the equality above comes from the clamp and not
            // from a grid voltage that ignores its input.
            below->process (0.9 * limitInput);
            EXPECT_EQ (far->getGridVoltage(), atLimit->getGridVoltage());
            EXPECT_NE (below->getGridVoltage(), atLimit->getGridVoltage());
        }
    }
}

TEST (ValveStage, NanInputBehavesAsZero)
{
    auto withNan = preparedStage (amp_dsp::ValveStageParams::pentode(), 48000);
    auto withZero = preparedStage (amp_dsp::ValveStageParams::pentode(), 48000);

    for (int n = 0; n < 4000; ++n)
    {
        // One sample in seven is NaN, with ordinary samples between, so a NaN that got into the
        // stored state would also spoil the outputs that follow it.
        const auto x = n % 7 == 3 ? std::nan ("") : 0.3 * std::sin (0.01 * n);
        const auto y = withNan->process (x);
        ASSERT_TRUE (std::isfinite (y));
        EXPECT_EQ (y, withZero->process (std::isnan (x) ? 0.0 : x));
    }

    // Infinity is taken as silence, not limited to 24 V like a large finite input. Both stages
    // have the same history here, so their outputs can be compared exactly.
    EXPECT_EQ (withNan->process (INFINITY), withZero->process (0.0));
}

TEST (ValveStage, SmallPositiveStepGivesNegativeOutput)
{
    for (const auto& params : voicings)
    {
        // A new stage for each voicing, so that its first sample is the step itself, with no
        // earlier signal in the capacitors.
        auto stage = preparedStage (params, 96000);
        EXPECT_LT (stage->process (0.01), 0.0);
    }
}

TEST (ValveStage, CurveIsContinuousAtZeroWithSlopesSAndPointEightFiveS)
{
    for (const auto& params : voicings)
    {
        auto stage = preparedStage (params, 48000);
        // Small enough that the curve's bend barely affects the quotient, which then approximates
        // the slope on each side of zero.
        constexpr double h = 1e-7;
        EXPECT_EQ (stage->transferCurve (0.0), 0.0);
        EXPECT_NEAR (stage->transferCurve (h) / h, -params.slope, 1e-5);
        EXPECT_NEAR (stage->transferCurve (-h) / -h, -0.85 * params.slope, 1e-5);
        // Asymmetric limits: -k for the positive grid swing, +c for the negative.
        EXPECT_NEAR (stage->transferCurve (50.0), -params.saturationLimit, 1e-9);
        EXPECT_NEAR (stage->transferCurve (-1e4), params.cutoffLimit, 1e-3);
    }
}

TEST (ValveStage, BrightFilterLiftsHighsByUpToItsAmount)
{
    // Small signals keep the curve nearly linear; the lift is the ratio to the same stage without it.
    auto params = amp_dsp::ValveStageParams::pentode();
    // Copied before either stage is built and changed in one field only, so the ratio of the two
    // levels shows the bright path alone.
    auto plain = params;
    plain.brightAmount = 0;
    auto bright = preparedStage (params, 192000);
    auto flat = preparedStage (plain, 192000);

    // At 5 kHz the lift has reached its full 1 + brightAmount; at 40 Hz it is nearly absent, hence
    // the expected ratio of 1.
    EXPECT_NEAR (sineLevel (*bright, 5000, 1e-3, 192000) / sineLevel (*flat, 5000, 1e-3, 192000), 1 + params.brightAmount, 0.02);
    EXPECT_NEAR (sineLevel (*bright, 40, 1e-3, 192000) / sineLevel (*flat, 40, 1e-3, 192000), 1.0, 0.06);
}

TEST (ValveStage, RecordIsAppliedWithLowerLimitsAndKeptUnchanged)
{
    amp_dsp::ValveStage stage;
    amp_dsp::ValveStageParams params;
    params.sourceResistance = 10;
    params.couplingCap = 1e-15;
    params.gridResistance = 10;
    params.gridCap = 0;
    stage.setParams (params);

    EXPECT_EQ (stage.getSourceResistance(), 1000.0);
    EXPECT_EQ (stage.getCouplingCapacitance(), 1e-10);
    EXPECT_EQ (stage.getGridResistance(), 47000.0);
    EXPECT_EQ (stage.getGridCapacitance(), 1e-11);
    // The limits act on the component values in use, not on the record: the stage works with 1000
    // ohms but still reports the 10 it was given.
    EXPECT_EQ (stage.getParams().sourceResistance, 10.0);
}

TEST (ValveStage, ApplyingTheSameRecordTwiceChangesNothing)
{
    auto once = preparedStage (amp_dsp::ValveStageParams::secondTriode(), 96000);
    auto twice = preparedStage (amp_dsp::ValveStageParams::secondTriode(), 96000);

    for (int n = 0; n < 500; ++n)
    {
        once->process (std::sin (0.02 * n));
        twice->process (std::sin (0.02 * n));
    }

    // Set in mid-signal, when the capacitors hold charge. The exact match afterwards shows that an
    // equal record neither clears nor disturbs the running state.
    twice->setParams (amp_dsp::ValveStageParams::secondTriode());

    for (int n = 0; n < 500; ++n)
        EXPECT_EQ (once->process (std::sin (0.03 * n)), twice->process (std::sin (0.03 * n)));
}

TEST (ValveStage, PrepareTakesTheRateAndClears)
{
    auto stage = preparedStage (amp_dsp::ValveStageParams::pentode(), 48000);

    for (int n = 0; n < 500; ++n)
        stage->process (1.0);

    // A rate of 500 is not accepted and 48000 is used in its place. The zero output for zero input
    // then shows that the 500 loud samples left nothing behind.
    stage->prepare (500);
    EXPECT_EQ (stage->getRate(), 48000.0);
    EXPECT_EQ (stage->process (0.0), 0.0);

    auto fresh = preparedStage (amp_dsp::ValveStageParams::pentode(), 192000);
    // The record is not set again: prepare keeps it and applies it at the new rate, so the stage
    // matches one built for 192 kHz from the start.
    stage->prepare (192000);

    for (int n = 0; n < 500; ++n)
        EXPECT_EQ (stage->process (std::sin (0.01 * n)), fresh->process (std::sin (0.01 * n)));
}

TEST (ValveStage, LoudPassageShiftsTheOperatingPointThroughGridConduction)
{
    // Grid current charges the coupling capacitor, so a small probe right after a loud burst comes
    // out differently from the same probe after silence.
    auto rested = preparedStage (amp_dsp::ValveStageParams::firstTriode(), 48000);
    auto driven = preparedStage (amp_dsp::ValveStageParams::firstTriode(), 48000);

    for (int n = 0; n < 4800; ++n)
    {
        rested->process (0.0);
        // At 48 kHz a 200 Hz cycle is 240 samples, so the burst is exactly 20 whole cycles with no
        // DC of its own. A lasting shift must come from the stage's uneven treatment of the two
        // half-waves.
        driven->process (3.0 * std::sin (2 * pi * 200 * n / 48000));
    }

    double difference = 0;

    for (int n = 0; n < 480; ++n)
        difference = std::max (difference, std::abs (rested->process (0.01) - driven->process (0.01)));

    EXPECT_GT (difference, 1e-3);
}

TEST (ValveStage, RunsOfSamplesAndTwoLanesGiveThePerSampleResults)
{
    constexpr double rate = 96000;
    constexpr int length = 9600;
    auto single = preparedStage (amp_dsp::ValveStageParams::firstTriode(), rate);
    auto runs = preparedStage (amp_dsp::ValveStageParams::firstTriode(), rate);
    auto lanes = std::make_unique<amp_dsp::ValveStageT<wdft::Double2>>();
    lanes->setParams (amp_dsp::ValveStageParams::firstTriode());
    lanes->prepare (rate);
    // Per-sample reference for lane 1, which gets the phase-shifted signal; single serves both the
    // runs and lane 0.
    auto second = preparedStage (amp_dsp::ValveStageParams::firstTriode(), rate);

    std::vector<double> input (length), inRuns (length);
    std::vector<wdft::Double2> inLanes (length);

    for (int n = 0; n < length; ++n)
    {
        input[(std::size_t) n] = inRuns[(std::size_t) n] = loudInput (n, rate);
        inLanes[(std::size_t) n] = wdft::Double2 (loudInput (n, rate), loudInput (n, rate, 1.3));
    }

    // Runs of every length from 1 up, as the engine's chunks and channel fades make them.
    for (std::size_t start = 0, run = 1; start < (std::size_t) length; start += run, run = run % 70 + 1)
    {
        // Run lengths go 1, 2, up to 70, then start again at 1. One round covers 2485 samples, so
        // 9600 is three rounds (7455) plus runs 1 to 65 (2145) and ends exactly on a run. The
        // limit keeps the last run inside the buffers if the length or the cycle changes.
        const auto count = std::min (run, (std::size_t) length - start);
        runs->process (inRuns.data() + start, count);
        lanes->process (inLanes.data() + start, count);
    }

    for (int n = 0; n < length; ++n)
    {
        // The run and lane buffers were processed in place, so input still holds the untouched
        // signal. The reference stages advance one sample per pass and must see the samples in
        // order.
        const auto expected = single->process (input[(std::size_t) n]);
        ASSERT_EQ (inRuns[(std::size_t) n], expected) << n;
        ASSERT_EQ (inLanes[(std::size_t) n].lane (0), expected) << n;
        ASSERT_EQ (inLanes[(std::size_t) n].lane (1), second->process (loudInput (n, rate, 1.3))) << n;
    }
}

TEST (ValveStage, FollowsTheLiteralStageInDoublePrecision)
{
    double worst = 0;

    for (const auto& params : { amp_dsp::ValveStageParams::pentode(), amp_dsp::ValveStageParams::firstTriode(),
                                amp_dsp::ValveStageParams::secondTriode() })
        for (const double rate : { 44100.0, 192000.0 })
        {
            auto stage = preparedStage (params, rate);
            literal_model::ValveStage literal (asArray (params), rate);

            // A fifth of a second spans four plucks: 8820 samples at 44.1 kHz, 38400 at 192 kHz.
            // worst carries over all voicings and rates, so a single figure bounds them all.
            for (int n = 0; n < static_cast<int> (rate / 5); ++n)
            {
                const auto x = loudInput (n, rate);
                worst = std::max (worst, std::abs (stage->process (x) - literal.process (x)));
            }
        }

    char figure[32];
    std::snprintf (figure, sizeof (figure), "%.3g", worst);
    // Recorded ahead of the check, so the measured difference is in the test report whether or not
    // the limit holds.
    RecordProperty ("worstDifference", figure);
    EXPECT_LT (worst, 1e-12);
}
