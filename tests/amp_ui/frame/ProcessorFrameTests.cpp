// processBlock of the shared frame as a host calls it: preparation limits, channel handling
// (mono in, stereo out), non-finite input, empty and over-long blocks, the oversampling switch at
// the next block, the sag reading, and running without an engine; no block allocates, locks or
// blocks.
#include "support/FrameUnderTest.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::FrameUnderTest;

juce::AudioBuffer<float> noiseBuffer (int channels, int samples, float level, int seed = 1)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

/** One host block, watched: nothing in it may allocate, lock or block. */
void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const emberlode_test::RealtimeGuard guard;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (guard.violations(), "");
}

bool setLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return processor.setBusesLayout (layout);
}

TEST (ProcessorFrame, PrepareRaisesTooSmallRatesAndBlocks)
{
    FrameUnderTest frame;
    frame.prepareToPlay (0.0, 16);

    EXPECT_DOUBLE_EQ (frame.chain.host.getPreparedSpec().sampleRate, 48000.0);
    EXPECT_EQ (frame.chain.host.getPreparedSpec().maximumBlockSize, 64u);
    EXPECT_EQ (frame.chain.host.getPreparedSpec().numChannels, 2u);
    EXPECT_DOUBLE_EQ (frame.engine()->lastSpec.sampleRate, 192000.0);
    EXPECT_EQ (frame.engine()->lastSpec.maximumBlockSize, 256u);
    EXPECT_EQ (frame.chain.input.getHoldSamples(), 1680);
    EXPECT_DOUBLE_EQ (frame.chain.post.getSampleRate(), 48000.0);
}

TEST (ProcessorFrame, PrepareReportsTheActiveOversamplersLatency)
{
    FrameUnderTest frame;
    frame.setParameterValue ("os_factor", 2.0f);
    frame.setParameterValue ("os_mode", 1.0f);
    frame.prepareToPlay (48000.0, 512);

    EXPECT_DOUBLE_EQ (frame.engine()->lastSpec.sampleRate, 384000.0);
    EXPECT_EQ (frame.getLatencySamples(), frame.chain.host.latencySamplesFor (1, 2));
    EXPECT_GT (frame.getLatencySamples(), frame.chain.host.latencySamplesFor (0, 2));
}

TEST (ProcessorFrame, MonoInputReachesBothOutputsIdentically)
{
    FrameUnderTest frame;
    ASSERT_TRUE (setLayout (frame, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
    frame.prepareToPlay (48000.0, 512);

    for (int block = 0; block < 8; ++block)
    {
        auto buffer = noiseBuffer (2, 512, 0.5f, block);
        buffer.applyGain (1, 0, 512, 7.0f); // whatever the host left in the second channel
        process (frame, buffer);

        // Not silence on both: the input is what reaches them.
        EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.01f) << block;

        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << block << " " << i;
    }
}

TEST (ProcessorFrame, StereoInMonoOutProcessesOnlyChannelZero)
{
    // Beside a mono frame, which must make of channel 0 what this one does. The cabinet is bypassed
    // in both, so that the moment its worker installs a response cannot make them differ.
    FrameUnderTest frame, mono;
    ASSERT_TRUE (setLayout (frame, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()));
    ASSERT_TRUE (setLayout (mono, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));

    for (auto* each : { &frame, &mono })
    {
        each->setParameterValue ("cab_bypass", 1.0f);
        each->prepareToPlay (48000.0, 512);
    }

    EXPECT_EQ (frame.engine()->lastSpec.numChannels, 1u);

    auto buffer = noiseBuffer (2, 512, 0.5f);
    const auto secondBefore = buffer;
    juce::AudioBuffer<float> monoBuffer (1, 512);
    monoBuffer.copyFrom (0, 0, buffer, 0, 0, 512);
    process (frame, buffer);
    process (mono, monoBuffer);

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (buffer.getSample (1, i), secondBefore.getSample (1, i)) << i;
        ASSERT_EQ (buffer.getSample (0, i), monoBuffer.getSample (0, i)) << i;
    }

    EXPECT_GT (monoBuffer.getMagnitude (0, 0, 512), 0.01f);
    EXPECT_NE (buffer.getSample (0, 100), secondBefore.getSample (0, 100)) << "channel 0 was left as it came";
}

/** Two frames that must give identical output: the cabinet is bypassed in both, so that the
    moment its worker installs a response cannot make them differ. */
struct TwinFrames
{
    explicit TwinFrames (int blockSize, bool withEngine = true) : first (withEngine), second (withEngine)
    {
        for (auto* frame : { &first, &second })
        {
            frame->setParameterValue ("cab_bypass", 1.0f);
            frame->prepareToPlay (48000.0, blockSize);
        }
    }

    FrameUnderTest first, second;
};

TEST (ProcessorFrame, NonFiniteInputNeverLeavesAndDoesNotSilenceWhatFollows)
{
    TwinFrames twins (512);
    auto& poisoned = twins.first;
    auto& clean = twins.second;

    auto bad = noiseBuffer (2, 512, 0.5f);
    bad.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    bad.setSample (1, 20, std::numeric_limits<float>::infinity());
    bad.setSample (1, 30, -std::numeric_limits<float>::infinity());
    process (poisoned, bad);
    EXPECT_TRUE (allFinite (bad));

    // The bad samples count as 0, so a clean run with zeros there gives the same output.
    auto zeros = noiseBuffer (2, 512, 0.5f);
    zeros.setSample (0, 10, 0.0f);
    zeros.setSample (1, 20, 0.0f);
    zeros.setSample (1, 30, 0.0f);
    process (clean, zeros);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (bad.getSample (channel, i), zeros.getSample (channel, i));

    auto next = noiseBuffer (2, 512, 0.5f, 7);
    process (poisoned, next);
    EXPECT_GT (next.getMagnitude (0, 512), 0.01f);
}

TEST (ProcessorFrame, EmptyBlockTakesParametersAndPublishesSag)
{
    FrameUnderTest frame;
    frame.prepareToPlay (48000.0, 512);
    frame.engine()->sagToReport = -1.5f;
    frame.setParameterValue ("os_factor", 0.0f);
    frame.setParameterValue ("output_level", -12.0f);

    juce::AudioBuffer<float> empty (2, 0);
    process (frame, empty);

    EXPECT_EQ (frame.chain.host.getRequestedFactor(), 0);
    EXPECT_FLOAT_EQ (frame.chain.post.getOutputDb(), -12.0f);
    EXPECT_FLOAT_EQ (frame.sagDb.load(), -1.5f);

    // The switch itself waits for audio to fade out.
    EXPECT_EQ (frame.chain.host.getActiveFactor(), 1);
    auto audio = noiseBuffer (2, 512, 0.5f);
    process (frame, audio);
    EXPECT_EQ (frame.chain.host.getActiveFactor(), 0);
    EXPECT_DOUBLE_EQ (frame.engine()->lastSpec.sampleRate, 96000.0);
}

TEST (ProcessorFrame, BlockLongerThanPreparedIsProcessedInPieces)
{
    TwinFrames twins (256);
    auto& longBlocks = twins.first;
    auto& preparedBlocks = twins.second;

    auto whole = noiseBuffer (2, 1024, 0.5f);
    auto pieces = whole;
    process (longBlocks, whole);
    EXPECT_EQ (longBlocks.engine()->lastBlockSamples, 256u * 4u);

    for (int start = 0; start < 1024; start += 256)
    {
        juce::AudioBuffer<float> piece (pieces.getArrayOfWritePointers(), 2, start, 256);
        process (preparedBlocks, piece);
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (whole.getSample (channel, i), pieces.getSample (channel, i)) << i;
}

TEST (ProcessorFrame, WithoutEngineTheRestOfTheChainStillRuns)
{
    TwinFrames twins (512, false);
    twins.second.setParameterValue ("output_level", -24.0f);

    auto atUnity = noiseBuffer (2, 4096, 0.5f);
    auto attenuated = atUnity;
    process (twins.first, atUnity);
    process (twins.second, attenuated);

    // Once the 15 ms ramp is over, the only difference is the output level.
    const auto gain = juce::Decibels::decibelsToGain (-24.0f);
    for (int i = 1024; i < 4096; ++i)
        ASSERT_NEAR (attenuated.getSample (0, i), gain * atUnity.getSample (0, i), 1.0e-6f) << i;

    EXPECT_GT (atUnity.getRMSLevel (0, 1024, 3072), 0.1f);
    EXPECT_FLOAT_EQ (twins.first.sagDb.load(), 0.0f);
}

TEST (ProcessorFrame, ReleaseClearsStateAndKeepsTheConfiguration)
{
    TwinFrames twins (512);
    auto& frame = twins.first;
    auto& fresh = twins.second;
    frame.setParameterValue ("gate_threshold", -50.0f);
    fresh.setParameterValue ("gate_threshold", -50.0f);

    auto loud = noiseBuffer (2, 512, 0.9f, 3);
    process (frame, loud);
    auto silence = juce::AudioBuffer<float> (2, 48000);
    silence.clear();
    process (frame, silence);
    ASSERT_FALSE (frame.chain.input.isGateOpen());

    frame.releaseResources();
    EXPECT_TRUE (frame.chain.input.isGateOpen());
    EXPECT_EQ (frame.chain.input.getGateGain(), 1.0f);
    EXPECT_EQ (frame.engine()->resetCount, 1);

    auto afterRelease = noiseBuffer (2, 512, 0.5f, 4);
    auto onFresh = afterRelease;
    process (frame, afterRelease);
    process (fresh, onFresh);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (afterRelease.getSample (0, i), onFresh.getSample (0, i)) << i;
}
} // namespace
