// Pins down one cabinet slot on its own, with the worker's side called directly: input passes
// through until a first response arrives, which is switched in at once; a later response is first
// fed the live input for its length (up to its last frame that is not zero), unheard, so that from
// its first audible sample it plays exactly the steady convolution of the input, and is then faded
// in with complementary raised-cosine gains over max(64, round(0.020 x rate)) samples across
// blocks of any size, or switched to without a fade after a rate change; the standby convolver
// stays claimed meanwhile; a waiting response can be withdrawn unheard; dropping an incoming
// response keeps the heard one; convolution adds no latency, keeps stereo responses apart, and
// reset clears its history.
#include "amp_dsp/cabinet/IRSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using amp_dsp::IRSlot;

juce::AudioBuffer<float> gainResponse (float gain)
{
    juce::AudioBuffer<float> response (1, 1);
    response.setSample (0, 0, gain);
    return response;
}

juce::AudioBuffer<float> delayedImpulse (int delay)
{
    juce::AudioBuffer<float> response (1, delay + 1);
    response.clear();
    response.setSample (0, delay, 1.0f);
    return response;
}

/** The crossfade's output at sample i of the fade for a constant input of 1. */
float crossfadeAt (int i, int length, float from, float to)
{
    const auto progress = std::min ((float) i / (float) length, 1.0f);
    const auto incoming = 0.5f - 0.5f * std::cos (progress * juce::MathConstants<float>::pi);
    return (1.0f - incoming) * from + incoming * to;
}

class IRSlotTest : public ::testing::Test
{
protected:
    void prepare (double sampleRate, int numChannels = 1)
    {
        spec = { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
        slot.prepare (spec);
    }

    void install (juce::AudioBuffer<float> response, int sourceRate = 48000)
    {
        ASSERT_TRUE (slot.tryClaimStandby());
        slot.installInStandby (std::move (response), spec, sourceRate);
    }

    /** Runs blocks of a constant input and returns channel 0 of the wet signal. */
    std::vector<float> runConstant (int numBlocks, float input = 1.0f)
    {
        std::vector<float> wet;
        juce::AudioBuffer<float> dry (1, blockSize);

        for (auto block = 0; block < numBlocks; ++block)
        {
            juce::FloatVectorOperations::fill (dry.getWritePointer (0), input, blockSize);
            slot.process (juce::dsp::AudioBlock<const float> (dry));
            const auto out = slot.getWet (1, (size_t) blockSize);
            wet.insert (wet.end(), out.getChannelPointer (0), out.getChannelPointer (0) + blockSize);
        }

        return wet;
    }

    static constexpr int blockSize = 64;
    IRSlot slot;
    juce::dsp::ProcessSpec spec {};
};

TEST_F (IRSlotTest, PassesItsInputThroughUntilAResponseIsSwitchedIn)
{
    prepare (48000.0);
    juce::Random random (1);
    juce::AudioBuffer<float> dry (1, blockSize);

    for (auto i = 0; i < blockSize; ++i)
        dry.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

    slot.process (juce::dsp::AudioBlock<const float> (dry));
    const auto wet = slot.getWet (1, blockSize);

    for (auto i = 0; i < blockSize; ++i)
        ASSERT_EQ (wet.getSample (0, i), dry.getSample (0, i));
}

TEST_F (IRSlotTest, TheFirstResponseIsSwitchedInAtOnceAtTheNextBlock)
{
    prepare (48000.0);
    runConstant (3);
    install (gainResponse (0.5f));

    const auto wet = runConstant (1);

    for (auto i = 0; i < blockSize; ++i)
        ASSERT_NEAR (wet[(size_t) i], 0.5f, 1.0e-6f) << "sample " << i;
}

TEST_F (IRSlotTest, LaterResponsesCrossfadeWithComplementaryRaisedCosineGainsAcrossBlocks)
{
    struct Case
    {
        double sampleRate;
        int fadeLength;
    };

    const Case cases[] = { { 48000.0, 960 }, { 44100.0, 882 }, { 96000.0, 1920 }, { 2000.0, 64 } };

    for (const auto& c : cases)
    {
        IRSlot fresh;
        spec = { c.sampleRate, (juce::uint32) blockSize, 1 };
        fresh.prepare (spec);
        ASSERT_TRUE (fresh.tryClaimStandby());
        fresh.installInStandby (gainResponse (0.8f), spec, 48000);
        juce::AudioBuffer<float> dry (1, blockSize);
        std::vector<float> wet;

        const auto render = [&] (int numBlocks) {
            for (auto block = 0; block < numBlocks; ++block)
            {
                juce::FloatVectorOperations::fill (dry.getWritePointer (0), 1.0f, blockSize);
                fresh.process (juce::dsp::AudioBlock<const float> (dry));
                const auto out = fresh.getWet (1, blockSize);
                wet.insert (wet.end(), out.getChannelPointer (0), out.getChannelPointer (0) + blockSize);
            }
        };

        render (1);
        ASSERT_TRUE (fresh.tryClaimStandby());
        fresh.installInStandby (gainResponse (-0.3f), spec, 48000);
        wet.clear();
        render (c.fadeLength / blockSize + 2);

        for (auto i = 0; i < c.fadeLength; ++i)
            ASSERT_NEAR (wet[(size_t) i], crossfadeAt (i, c.fadeLength, 0.8f, -0.3f), 1.0e-5f) << c.sampleRate << " Hz, sample " << i;

        for (auto i = (size_t) c.fadeLength; i < wet.size(); ++i)
            ASSERT_NEAR (wet[i], -0.3f, 1.0e-5f) << c.sampleRate << " Hz, sample " << i;
    }
}

/** A decaying noise burst of the given length whose last `silentTail` frames are zero. */
juce::AudioBuffer<float> noiseResponse (int length, int silentTail, int seed)
{
    juce::AudioBuffer<float> response (1, length);
    juce::Random random (seed);

    for (auto i = 0; i < length; ++i)
        response.setSample (0, i, i < length - silentTail ? (random.nextFloat() - 0.5f) * std::exp (-3.0f * (float) i / (float) length) : 0.0f);

    return response;
}

/** The steady convolution of the whole input with the response, in double precision. */
std::vector<double> convolved (const std::vector<float>& input, const juce::AudioBuffer<float>& response)
{
    std::vector<double> output (input.size(), 0.0);

    for (size_t n = 0; n < input.size(); ++n)
        for (auto k = 0; k < response.getNumSamples() && (size_t) k <= n; ++k)
            output[n] += (double) response.getSample (0, k) * input[n - (size_t) k];

    return output;
}

TEST (IRSlotPriming, ALaterResponseIsHeardOnlyOnceItHasHeardTheInputForItsLength)
{
    // The output must be the steady convolution of the whole input with the old response, then
    // with the new one, faded from one to the other: any sample of the new one computed from
    // cleared history would differ. The fade starts once the standby has been fed all but one
    // frame of the new response, counted up to its last frame that is not zero.
    struct Case
    {
        const char* name;
        int blockSize;
        int newLength;
        int newSilentTail;
        bool sameResponse;
        bool afterRateChange;
        int resetBeforeBlock; // -1 for none
    };

    // A reset while priming clears both convolvers at once: from then on both play the input
    // since the reset, as the steady sound after a reset does, and the fade starts as planned.
    const Case cases[] = {
        { "long response, small blocks", 64, 2048, 0, false, false, -1 },
        { "long response, large blocks", 2048, 2048, 0, false, false, -1 },
        { "silent tail, odd blocks", 300, 1500, 700, false, false, -1 },
        { "the same response again", 512, 1200, 0, true, false, -1 },
        { "reload after a rate change", 256, 900, 0, false, true, -1 },
        { "reset while priming", 256, 2048, 0, false, false, 6 },
    };

    constexpr int fadeLength = 960;
    constexpr int installBlocks = 3;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        IRSlot slot;
        const juce::dsp::ProcessSpec spec { 48000.0, (juce::uint32) c.blockSize, 1 };
        slot.prepare (spec);
        const auto oldResponse = noiseResponse (1200, 0, 1);
        const auto newResponse = c.sameResponse ? oldResponse : noiseResponse (c.newLength, c.newSilentTail, 2);
        ASSERT_TRUE (slot.tryClaimStandby());
        slot.installInStandby (juce::AudioBuffer<float> (oldResponse), spec, 48000);

        const auto fadeStart = installBlocks * c.blockSize + newResponse.getNumSamples() - c.newSilentTail - 1;
        const auto fadeEnd = fadeStart + (c.afterRateChange ? 0 : fadeLength);
        const auto numBlocks = (fadeEnd + 3000) / c.blockSize + 1;
        juce::Random random (3);
        std::vector<float> input, output;
        juce::AudioBuffer<float> dry (1, c.blockSize);

        for (auto block = 0; block < numBlocks; ++block)
        {
            if (block == installBlocks)
            {
                if (c.afterRateChange)
                    slot.dropIncomingResponse();

                ASSERT_TRUE (slot.tryClaimStandby());
                slot.installInStandby (juce::AudioBuffer<float> (newResponse), spec, 48000);
            }

            if (block == c.resetBeforeBlock)
                slot.reset();

            for (auto i = 0; i < c.blockSize; ++i)
                dry.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

            input.insert (input.end(), dry.getReadPointer (0), dry.getReadPointer (0) + c.blockSize);
            slot.process (juce::dsp::AudioBlock<const float> (dry));
            const auto wet = slot.getWet (1, (size_t) c.blockSize);
            output.insert (output.end(), wet.getChannelPointer (0), wet.getChannelPointer (0) + c.blockSize);

            const auto blockEnd = (block + 1) * c.blockSize;

            if (block >= installBlocks && blockEnd < fadeEnd)
            {
                ASSERT_FALSE (slot.tryClaimStandby()) << "the standby is in use after block " << block;
            }
        }

        if (c.resetBeforeBlock >= 0)
            std::fill (input.begin(), input.begin() + c.resetBeforeBlock * c.blockSize, 0.0f);

        const auto heardBefore = convolved (input, oldResponse);
        const auto heardAfter = convolved (input, newResponse);
        const auto resetAt = std::max (0, c.resetBeforeBlock * c.blockSize);

        for (auto n = resetAt; n < (int) output.size(); ++n)
        {
            const auto expected = n < fadeStart  ? heardBefore[(size_t) n]
                                  : n >= fadeEnd ? heardAfter[(size_t) n]
                                                 : crossfadeAt (n - fadeStart, fadeLength, (float) heardBefore[(size_t) n], (float) heardAfter[(size_t) n]);
            ASSERT_NEAR (output[(size_t) n], expected, 1.0e-4) << "sample " << n << ", fade from " << fadeStart;
        }

        EXPECT_TRUE (slot.tryClaimStandby());
    }
}

TEST_F (IRSlotTest, TheStandbyCannotBeClaimedUntilTheCrossfadeHasEnded)
{
    prepare (44100.0); // 882 samples: the fade ends inside the fourteenth block of 64
    install (gainResponse (0.8f));
    runConstant (1);
    install (gainResponse (0.2f));

    for (auto block = 0; block < 13; ++block)
    {
        runConstant (1);
        ASSERT_FALSE (slot.tryClaimStandby()) << "after block " << block;
    }

    const auto last = runConstant (1);
    EXPECT_TRUE (slot.tryClaimStandby());
    EXPECT_NEAR (last.back(), 0.2f, 1.0e-5f); // the rest of that block has the new response alone
}

TEST_F (IRSlotTest, AResponseWithdrawnBeforeTheAudioThreadTookItIsNeverHeard)
{
    prepare (48000.0);
    install (gainResponse (0.8f));
    runConstant (1);
    install (gainResponse (-5.0f));
    install (gainResponse (0.2f)); // withdraws the waiting one and takes its place

    const auto wet = runConstant (960 / blockSize + 1);

    for (auto i = 0; i < 960; ++i)
        ASSERT_NEAR (wet[(size_t) i], crossfadeAt (i, 960, 0.8f, 0.2f), 1.0e-5f) << "sample " << i;
}

TEST_F (IRSlotTest, DroppingAnIncomingResponseKeepsTheHeardOneAndMakesTheNextSwitchImmediate)
{
    for (const auto dropDuringCrossfade : { false, true })
    {
        IRSlot fresh;
        spec = { 48000.0, (juce::uint32) blockSize, 1 };
        fresh.prepare (spec);
        juce::AudioBuffer<float> dry (1, blockSize);

        const auto render = [&] {
            juce::FloatVectorOperations::fill (dry.getWritePointer (0), 1.0f, blockSize);
            fresh.process (juce::dsp::AudioBlock<const float> (dry));
            const auto out = fresh.getWet (1, blockSize);
            return std::vector<float> (out.getChannelPointer (0), out.getChannelPointer (0) + blockSize);
        };

        const auto installGain = [&] (float gain) {
            ASSERT_TRUE (fresh.tryClaimStandby());
            fresh.installInStandby (gainResponse (gain), spec, 48000);
        };

        installGain (0.8f);
        render();
        installGain (0.2f);

        if (dropDuringCrossfade)
            render();

        fresh.dropIncomingResponse();

        for (const auto sample : render())
            ASSERT_NEAR (sample, 0.8f, 1.0e-5f) << (dropDuringCrossfade ? "dropped while fading" : "dropped while waiting");

        installGain (-0.4f);

        for (const auto sample : render())
            ASSERT_NEAR (sample, -0.4f, 1.0e-5f) << (dropDuringCrossfade ? "dropped while fading" : "dropped while waiting");
    }
}

TEST_F (IRSlotTest, APrepareAtAnotherRateKeepsTheHeardResponsePlaying)
{
    // Until the reloaded response arrives the old one goes on sounding (the convolver adapts it to
    // the new rate itself), rather than falling silent or back to the dry input.
    prepare (48000.0);
    juce::AudioBuffer<float> response (1, 48);

    for (auto i = 0; i < 48; ++i)
        response.setSample (0, i, 0.03f);

    install (std::move (response));
    runConstant (2);
    slot.dropIncomingResponse();
    prepare (44100.0);

    const auto wet = runConstant (2);
    EXPECT_NEAR (wet.back(), 48 * 0.03f, 0.2f); // its sum, the response's gain for a constant input
}

TEST_F (IRSlotTest, PrepareRestartsARunningCrossfadeFromItsBeginning)
{
    prepare (48000.0);
    install (gainResponse (0.8f));
    runConstant (1);
    install (gainResponse (0.2f));
    runConstant (3);

    prepare (48000.0);
    const auto wet = runConstant (960 / blockSize + 1);

    for (auto i = 0; i < 960; ++i)
        ASSERT_NEAR (wet[(size_t) i], crossfadeAt (i, 960, 0.8f, 0.2f), 1.0e-5f) << "sample " << i;
}

TEST_F (IRSlotTest, AStereoResponseKeepsItsChannelsApartAndAMonoOnePlaysOnBoth)
{
    struct Case
    {
        int responseChannels;
        float left;
        float right;
    };

    const Case cases[] = { { 2, 0.25f, -0.75f }, { 1, 0.6f, 0.6f } };

    for (const auto& c : cases)
    {
        IRSlot fresh;
        spec = { 48000.0, (juce::uint32) blockSize, 2 };
        fresh.prepare (spec);
        juce::AudioBuffer<float> response (c.responseChannels, 1);
        response.setSample (0, 0, c.left);
        response.setSample (c.responseChannels - 1, 0, c.right);
        ASSERT_TRUE (fresh.tryClaimStandby());
        fresh.installInStandby (std::move (response), spec, 48000);

        juce::AudioBuffer<float> dry (2, blockSize);
        juce::FloatVectorOperations::fill (dry.getWritePointer (0), 1.0f, blockSize);
        juce::FloatVectorOperations::fill (dry.getWritePointer (1), 1.0f, blockSize);
        fresh.process (juce::dsp::AudioBlock<const float> (dry));
        const auto wet = fresh.getWet (2, blockSize);

        for (auto i = 0; i < blockSize; ++i)
        {
            ASSERT_NEAR (wet.getSample (0, i), c.left, 1.0e-6f) << c.responseChannels << " channels";
            ASSERT_NEAR (wet.getSample (1, i), c.right, 1.0e-6f) << c.responseChannels << " channels";
        }
    }
}

TEST_F (IRSlotTest, ConvolutionAddsNoLatencyInTheHeadOrTheTailOfALongResponse)
{
    // Delays inside the 256-sample head and far into the tail partitions; a delayed unit impulse
    // must delay the input by exactly that much, sample for sample.
    for (const auto delay : { 0, 37, 255, 256, 1000, 3001 })
    {
        IRSlot fresh;
        spec = { 48000.0, (juce::uint32) blockSize, 1 };
        fresh.prepare (spec);
        ASSERT_TRUE (fresh.tryClaimStandby());
        fresh.installInStandby (delayedImpulse (delay), spec, 48000);

        juce::Random random (delay);
        std::vector<float> input, output;
        juce::AudioBuffer<float> dry (1, blockSize);

        for (auto block = 0; block < (delay + 500) / blockSize + 1; ++block)
        {
            for (auto i = 0; i < blockSize; ++i)
                dry.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

            input.insert (input.end(), dry.getReadPointer (0), dry.getReadPointer (0) + blockSize);
            fresh.process (juce::dsp::AudioBlock<const float> (dry));
            const auto wet = fresh.getWet (1, blockSize);
            output.insert (output.end(), wet.getChannelPointer (0), wet.getChannelPointer (0) + blockSize);
        }

        for (size_t n = 0; n < output.size(); ++n)
        {
            const auto expected = n >= (size_t) delay ? input[n - (size_t) delay] : 0.0f;
            ASSERT_NEAR (output[n], expected, 1.0e-5f) << "delay " << delay << ", sample " << n;
        }
    }
}

TEST_F (IRSlotTest, ResetClearsTheConvolutionHistoryButKeepsTheResponse)
{
    prepare (48000.0);
    install (delayedImpulse (100));
    runConstant (1, 1.0f); // its echo is due in the next two blocks

    slot.reset();

    for (const auto sample : runConstant (2, 0.0f))
        ASSERT_EQ (sample, 0.0f);

    const auto echo = runConstant (3, 1.0f);
    EXPECT_NEAR (echo[99], 0.0f, 1.0e-6f);
    EXPECT_NEAR (echo[100], 1.0f, 1.0e-5f);
}

TEST_F (IRSlotTest, ReportsTheSourceAndPlaybackRatesOfTheResponseAboutToPlay)
{
    prepare (48000.0);
    EXPECT_EQ (slot.getSourceRate(), 48000);
    EXPECT_EQ (slot.getPlaybackRate(), 0) << "nothing installed yet";

    install (gainResponse (0.5f), 44100);
    EXPECT_EQ (slot.getSourceRate(), 44100);
    EXPECT_EQ (slot.getPlaybackRate(), 48000);
}
} // namespace
