// The input stage: gain with its ramp, and the linked noise gate: opening above the threshold,
// holding 35 ms after the envelope falls 4 dB below it, closing with the 90 ms coefficient and
// snapping to 0, and staying out of the way at its lowest setting.
#include "amp_dsp/chain/InputStage.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

struct GateTrace
{
    std::vector<bool> open;
    std::vector<float> gain, envelope;
};

/** Runs a mono signal through the stage sample by sample, recording the gate's state. */
GateTrace runGate (amp_dsp::InputStage& stage, const std::vector<float>& signal)
{
    GateTrace trace;

    for (auto sample : signal)
    {
        float* channel = &sample;
        stage.process (juce::dsp::AudioBlock<float> (&channel, 1, 1));
        trace.open.push_back (stage.isGateOpen());
        trace.gain.push_back (stage.getGateGain());
        trace.envelope.push_back (stage.getEnvelope());
    }

    return trace;
}

TEST (InputStageGate, OpensHoldsThirtyFiveMillisecondsAndCloses)
{
    amp_dsp::InputStage stage;
    stage.setThresholdDb (-50.0f);
    stage.prepare (rate);

    const auto loud = 10.0f * juce::Decibels::decibelsToGain (-50.0f);
    std::vector<float> signal ((size_t) rate / 2, loud);
    signal.resize ((size_t) (2.5 * rate), 0.0f); // long enough for the gain to reach 1e-7
    const auto trace = runGate (stage, signal);

    // From a prepared (open, empty) detector the gate closes at once and opens as soon as the
    // envelope passes the threshold, 1 ms attack later; it then stays open while the signal lasts.
    const auto openThreshold = juce::Decibels::decibelsToGain (-50.0f);
    const auto opened = (size_t) std::distance (trace.envelope.begin(),
                                                std::find_if (trace.envelope.begin(), trace.envelope.end(),
                                                              [&] (float e) { return e > openThreshold; }));
    EXPECT_LT (opened, (size_t) (0.001 * rate));

    for (size_t i = opened; i < rate / 2; ++i)
        ASSERT_TRUE (trace.open[i]) << i;

    EXPECT_NEAR (trace.gain[(size_t) rate / 2 - 1], 1.0f, 1.0e-5f);

    const auto closeThreshold = juce::Decibels::decibelsToGain (-54.0f);
    const auto signalEnd = trace.envelope.begin() + (long) rate / 2;
    const auto crossing = (size_t) std::distance (trace.envelope.begin(),
                                                  std::find_if (signalEnd, trace.envelope.end(),
                                                                [&] (float e) { return e < closeThreshold; }));
    const auto closing = (size_t) std::distance (trace.open.begin(), std::find (trace.open.begin() + (long) crossing, trace.open.end(), false));
    const auto holdSamples = (size_t) (0.035 * rate);

    EXPECT_EQ (closing - crossing, holdSamples);

    // Closing follows exp(-1/(0.09 rate)) per sample towards 0.
    const auto closeCoefficient = std::exp (-1.0f / (float) (0.09 * rate));
    EXPECT_NEAR (trace.gain[closing + 99] / trace.gain[closing + 98], closeCoefficient, 1.0e-6f);

    const auto zeroAt = (size_t) std::distance (trace.gain.begin(), std::find (trace.gain.begin() + (long) closing, trace.gain.end(), 0.0f));
    ASSERT_LT (zeroAt, trace.gain.size());
    EXPECT_GE (trace.gain[zeroAt - 1], 1.0e-7f);
    EXPECT_LT (trace.gain[zeroAt - 1] * closeCoefficient, 1.0e-7f);
}

TEST (InputStageGate, ReopensOnlyAboveTheOpenThreshold)
{
    amp_dsp::InputStage stage;
    stage.setThresholdDb (-50.0f);
    stage.prepare (rate);
    runGate (stage, std::vector<float> ((size_t) rate, 0.0f));
    ASSERT_FALSE (stage.isGateOpen());

    // Between the two thresholds (-52 dB): hysteresis keeps it closed.
    runGate (stage, std::vector<float> ((size_t) rate / 4, juce::Decibels::decibelsToGain (-52.0f)));
    EXPECT_FALSE (stage.isGateOpen());

    runGate (stage, std::vector<float> ((size_t) rate / 4, juce::Decibels::decibelsToGain (-45.0f)));
    EXPECT_TRUE (stage.isGateOpen());
}

TEST (InputStageGate, InactiveAtItsLowestSetting)
{
    amp_dsp::InputStage stage;
    stage.setThresholdDb (-80.0f);
    stage.prepare (rate);

    const auto trace = runGate (stage, std::vector<float> (4800, 0.0f));

    EXPECT_TRUE (std::all_of (trace.open.begin(), trace.open.end(), [] (bool open) { return open; }));
    EXPECT_TRUE (std::all_of (trace.gain.begin(), trace.gain.end(), [] (float gain) { return gain == 1.0f; }));
    EXPECT_EQ (stage.getEnvelope(), 0.0f);
}

TEST (InputStageGain, RampsOverFifteenMillisecondsAndClamps)
{
    amp_dsp::InputStage stage;
    stage.prepare (rate);
    stage.setInputGainDb (40.0f); // beyond the range: limited to +24 dB

    std::vector<float> ones ((size_t) (0.02 * rate), 1.0f);
    float* channel = ones.data();
    stage.process (juce::dsp::AudioBlock<float> (&channel, 1, ones.size()));

    const auto rampSteps = (size_t) (0.015 * rate);
    const auto target = juce::Decibels::decibelsToGain (24.0f);
    EXPECT_NEAR (ones[rampSteps - 1], target, 1.0e-4f);
    EXPECT_LT (ones[rampSteps - 2], target);
    EXPECT_NEAR (ones[rampSteps / 2 - 1], 1.0f + (target - 1.0f) * 0.5f, 1.0e-3f);
}

TEST (InputStageSanitising, NonFiniteInputBecomesZero)
{
    amp_dsp::InputStage stage;
    stage.prepare (rate);
    std::vector<float> samples { 0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.25f };
    float* channel = samples.data();
    stage.process (juce::dsp::AudioBlock<float> (&channel, 1, samples.size()));

    EXPECT_EQ (samples, (std::vector<float> { 0.5f, 0.0f, 0.0f, -0.25f }));
}
} // namespace
