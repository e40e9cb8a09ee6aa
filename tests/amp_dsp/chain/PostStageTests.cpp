// The post stage: cutoffs limited to 0.45 of the host rate and floored, the output level's ramp,
// and nothing but finite samples leaving it.
#include "amp_dsp/chain/PostStage.h"

#include <gtest/gtest.h>

namespace
{
/** Peak of the steady-state response to a sine, after the filters have settled. */
float steadyGain (amp_dsp::PostStage& post, double rate, double frequency)
{
    const auto length = (size_t) rate; // one second
    std::vector<float> samples (length);

    for (size_t i = 0; i < length; ++i)
        samples[i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / rate);

    float* channel = samples.data();
    post.process (juce::dsp::AudioBlock<float> (&channel, 1, length));

    float peak = 0.0f;
    for (size_t i = length / 2; i < length; ++i)
        peak = juce::jmax (peak, std::abs (samples[i]));

    return peak;
}

amp_dsp::PostStage preparedAt (double rate, float lowPassHz, float highPassHz = amp_dsp::chain_parameters::postHpf.defaultValue)
{
    amp_dsp::PostStage post;
    post.setLowPassHz (lowPassHz);
    post.setHighPassHz (highPassHz);
    post.prepare ({ rate, 512, 1 });
    return post;
}

TEST (PostStage, LowPassIsLimitedToNearlyHalfTheRate)
{
    auto post = preparedAt (32000.0, 18000.0f);
    EXPECT_FLOAT_EQ (post.getLowPassCutoffHz(), 14400.0f);

    // A 12 dB/octave low-pass at its cutoff: -3 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (steadyGain (post, 32000.0, 14400.0)), -3.0f, 0.3f);
}

TEST (PostStage, CutoffsFollowTheirParametersAtFortyEightKilohertz)
{
    // Both away from their defaults (12 kHz and 80 Hz), so that a cutoff left there shows.
    auto post = preparedAt (48000.0, 3000.0f, 150.0f);
    EXPECT_FLOAT_EQ (post.getLowPassCutoffHz(), 3000.0f);
    EXPECT_FLOAT_EQ (post.getHighPassCutoffHz(), 150.0f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (steadyGain (post, 48000.0, 3000.0)), -3.0f, 0.3f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (steadyGain (post, 48000.0, 150.0)), -3.0f, 0.3f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (steadyGain (post, 48000.0, 1000.0)), 0.0f, 0.3f);
}

TEST (PostStage, CutoffGlidesInEqualRatiosUpdatedEverySixteenSamples)
{
    auto post = preparedAt (48000.0, 12000.0f);
    post.setLowPassHz (3000.0f);

    std::vector<float> silence (16, 0.0f);
    float* channel = silence.data();
    post.process (juce::dsp::AudioBlock<float> (&channel, 1, silence.size()));

    // 960 steps from 12 kHz to 3 kHz, equal ratios; 16 of them taken at once.
    const auto expected = 12000.0 * std::pow (3000.0 / 12000.0, 16.0 / 960.0);
    EXPECT_NEAR (post.getLowPassCutoffHz(), expected, 0.05);
}

TEST (PostStage, OutputLevelRampsAndNonFiniteBecomesZero)
{
    auto post = preparedAt (48000.0, 12000.0f);
    post.setOutputDb (-24.0f);
    EXPECT_TRUE (post.isOutputGainRamping());

    std::vector<float> samples (1024, std::numeric_limits<float>::quiet_NaN());
    float* channel = samples.data();
    post.process (juce::dsp::AudioBlock<float> (&channel, 1, samples.size()));

    EXPECT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float s) { return s == 0.0f; }));
    EXPECT_FALSE (post.isOutputGainRamping());
    EXPECT_NEAR (post.getOutputGain(), juce::Decibels::decibelsToGain (-24.0f), 1.0e-6f);
}

TEST (PostStage, SilenceSettlesToExactZero)
{
    auto post = preparedAt (48000.0, 12000.0f);
    std::vector<float> samples (4800, 0.0f);
    samples[0] = 1.0f;
    float* channel = samples.data();
    post.process (juce::dsp::AudioBlock<float> (&channel, 1, samples.size()));

    std::vector<float> silence (4800);
    channel = silence.data();

    for (int block = 0; block < 100; ++block)
    {
        std::fill (silence.begin(), silence.end(), 0.0f);
        post.process (juce::dsp::AudioBlock<float> (&channel, 1, silence.size()));
    }

    EXPECT_TRUE (std::all_of (silence.begin(), silence.end(), [] (float s) { return s == 0.0f; }));
}
} // namespace
