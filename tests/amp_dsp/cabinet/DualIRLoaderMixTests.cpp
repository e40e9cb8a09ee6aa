// Pins down the cabinet stage's audio path as the chain uses it: with no response it passes the
// input (inverted with blend 1 and B inverted); blend, polarity and bypass act on the loaded
// slots; bypass gives the dry input exactly and returns without a gap, the convolvers having
// kept running; a block larger than prepared is processed in chunks with the glides running on;
// channels beyond the prepared count pass untouched and fewer are processed as they come; an
// unprepared stage leaves blocks alone; subnormal input never comes out subnormal.
#include "tests/amp_dsp/cabinet/IRLoaderRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using emberlode_test::FixtureFolder;
using emberlode_test::LoaderRig;
using Slot = amp_dsp::DualIRLoader::Slot;

static constexpr float gainA = 0.25f;
static constexpr float gainB = 0.75f;

juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

/** Prepares with slot A scaling by gainA and slot B by gainB, both loaded, blend at 0.5. */
void loadBothSlots (LoaderRig& rig, const FixtureFolder& folder, int blockSize = 64, int numChannels = 1)
{
    rig.loader.setBlend (0.5f);
    rig.prepare (48000.0, blockSize, numChannels);
    rig.loader.requestFileIR (Slot::A, folder.gain ("a.wav", gainA, 48000.0));
    rig.loader.requestFileIR (Slot::B, folder.gain ("b.wav", gainB, 48000.0));
    ASSERT_TRUE (rig.processUntilOutput (0.5f * gainA + 0.5f * gainB));
}

void processInPlace (amp_dsp::DualIRLoader& loader, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> audio (buffer);
    loader.process (audio);
}

TEST (DualIRLoaderMix, WithNoResponseTheInputPassesUnchangedOrInvertedThroughSlotB)
{
    struct Case
    {
        float blend;
        bool invertB;
        float sign;
    };

    const Case cases[] = { { 0.0f, false, 1.0f }, { 0.5f, false, 1.0f }, { 1.0f, false, 1.0f }, { 1.0f, true, -1.0f } };

    for (const auto& c : cases)
    {
        amp_dsp::DualIRLoader loader;
        loader.setBlend (c.blend);
        loader.setPhaseInvertB (c.invertB);
        loader.prepare ({ 48000.0, 256, 2 });
        const auto input = noise (2, 256, 11);
        auto block = input;
        processInPlace (loader, block);

        for (auto channel = 0; channel < 2; ++channel)
            for (auto i = 0; i < 256; ++i)
                ASSERT_EQ (block.getSample (channel, i), c.sign * input.getSample (channel, i)) << "blend " << c.blend;
    }
}

TEST (DualIRLoaderMix, BlendAndPolarityActOnTheLoadedSlots)
{
    struct Case
    {
        float blend;
        bool invertB;
        float expected;
    };

    const Case cases[] = { { 0.0f, false, gainA },
                           { 1.0f, false, gainB },
                           { 0.5f, false, 0.5f * (gainA + gainB) },
                           { 1.0f, true, -gainB },
                           { 0.0f, true, gainA } }; // nothing audible of B, so nothing changes
    const FixtureFolder folder;
    LoaderRig rig;
    ASSERT_NO_FATAL_FAILURE (loadBothSlots (rig, folder));

    for (const auto& c : cases)
    {
        rig.loader.setBlend (c.blend);
        rig.loader.setPhaseInvertB (c.invertB);
        rig.prepare (48000.0); // same rate: lets the glides jump to their targets, reloads nothing
        EXPECT_TRUE (emberlode_test::channelIs (rig.processConstant (1.0f), 0, c.expected)) << "blend " << c.blend << ", inverted " << c.invertB;
    }
}

TEST (DualIRLoaderMix, BypassGivesTheDryInputExactlyAndReturnsWithoutAGap)
{
    const FixtureFolder folder;
    LoaderRig rig;
    ASSERT_NO_FATAL_FAILURE (loadBothSlots (rig, folder, 2048));
    rig.loader.setBlend (0.0f);
    rig.prepare (48000.0, 2048);

    rig.loader.setBypassed (true);
    auto block = noise (1, 2048, 5);
    processInPlace (rig.loader, block);
    const auto input = noise (1, 2048, 6);
    block = input;
    processInPlace (rig.loader, block);

    for (auto i = 0; i < 2048; ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i)) << "sample " << i;

    // Back to the cabinet: a straight 960-sample glide between dry and wet, where the wet signal
    // is already the full convolution of the input, because the convolvers never stopped.
    rig.loader.setBypassed (false);
    block = input;
    processInPlace (rig.loader, block);

    for (auto i = 0; i < 2048; ++i)
    {
        const auto wetShare = std::min (1.0f, (float) (i + 1) / 960.0f);
        const auto x = input.getSample (0, i);
        ASSERT_NEAR (block.getSample (0, i), gainA * x * wetShare + (1.0f - wetShare) * x, 1.0e-5f) << "sample " << i;
    }
}

TEST (DualIRLoaderMix, ABlockLargerThanPreparedIsProcessedInChunksWithTheGlideRunningOn)
{
    const FixtureFolder folder;
    LoaderRig rig;
    ASSERT_NO_FATAL_FAILURE (loadBothSlots (rig, folder, 512));
    rig.loader.setBlend (0.0f);
    rig.prepare (48000.0, 512);

    rig.loader.setBlend (1.0f);
    auto block = emberlode_test::constantBuffer (1, 2048, 1.0f);
    processInPlace (rig.loader, block);

    for (auto i = 0; i < 2048; ++i)
    {
        const auto blend = std::min (1.0f, (float) (i + 1) / 960.0f);
        ASSERT_NEAR (block.getSample (0, i), (1.0f - blend) * gainA + blend * gainB, 1.0e-5f) << "sample " << i;
    }
}

TEST (DualIRLoaderMix, ChannelsBeyondThePreparedCountPassUntouchedAndFewerAreProcessed)
{
    const FixtureFolder folder;

    {
        LoaderRig mono;
        ASSERT_NO_FATAL_FAILURE (loadBothSlots (mono, folder, 64, 1));
        const auto input = noise (2, 64, 9);
        auto block = input;
        processInPlace (mono.loader, block);

        for (auto i = 0; i < 64; ++i)
        {
            ASSERT_NEAR (block.getSample (0, i), 0.5f * (gainA + gainB) * input.getSample (0, i), 1.0e-5f);
            ASSERT_EQ (block.getSample (1, i), input.getSample (1, i));
        }
    }

    LoaderRig stereo;
    ASSERT_NO_FATAL_FAILURE (loadBothSlots (stereo, folder, 64, 2));
    const auto input = noise (1, 64, 10);
    auto block = input;
    processInPlace (stereo.loader, block);

    for (auto i = 0; i < 64; ++i)
        ASSERT_NEAR (block.getSample (0, i), 0.5f * (gainA + gainB) * input.getSample (0, i), 1.0e-5f);
}

TEST (DualIRLoaderMix, BeforeAnyPrepareBlocksAreLeftAlone)
{
    amp_dsp::DualIRLoader loader;
    loader.requestStockIR (Slot::A, 0);
    const auto input = noise (2, 128, 4);
    auto block = input;
    processInPlace (loader, block);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < 128; ++i)
            ASSERT_EQ (block.getSample (channel, i), input.getSample (channel, i));
}

TEST (DualIRLoaderMix, SubnormalInputNeverComesOutSubnormal)
{
    const FixtureFolder folder;

    for (const auto bypassed : { false, true })
    {
        LoaderRig rig;
        ASSERT_NO_FATAL_FAILURE (loadBothSlots (rig, folder, 256, 2));
        rig.loader.setBypassed (bypassed);
        rig.prepare (48000.0, 256, 2);

        for (auto block = 0; block < 4; ++block)
        {
            const auto& out = rig.processConstant (1.0e-40f);

            for (auto channel = 0; channel < 2; ++channel)
                for (auto i = 0; i < 256; ++i)
                    ASSERT_NE (std::fpclassify (out.getSample (channel, i)), FP_SUBNORMAL) << (bypassed ? "bypassed" : "wet");
        }
    }
}
} // namespace
