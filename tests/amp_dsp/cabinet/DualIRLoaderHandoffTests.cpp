// Pins down how new responses reach the audio through the worker: nothing is processed before the
// first prepare and requests made before it load right after it; of two requests before the
// worker took either, only the second is ever heard; the first response of a slot replaces the
// sound at a block boundary without a fade, later ones crossfade over max(64, round(0.020 x rate))
// samples; a request made during a crossfade waits for its end and a newer one replaces it; a
// prepare at a new rate reloads both slots' latest requests and, once they have heard the input
// for their length, switches to them without a fade; one at the same rate reloads nothing, and a
// slot never asked for keeps passing its input.
#include "tests/amp_dsp/cabinet/IRLoaderRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using emberlode_test::FixtureFolder;
using emberlode_test::LoaderRig;
using Slot = amp_dsp::DualIRLoader::Slot;

float crossfadeAt (int i, int length, float from, float to)
{
    const auto progress = std::min ((float) i / (float) length, 1.0f);
    const auto incoming = 0.5f - 0.5f * std::cos (progress * juce::MathConstants<float>::pi);
    return (1.0f - incoming) * from + incoming * to;
}

/** Processes constant blocks until one is not entirely `current`; returns the index in
    rig.rendered where that block starts, or -1 if none came. */
long processUntilChangeFrom (LoaderRig& rig, float current)
{
    long start = -1;
    const auto changed = emberlode_test::eventually ([&] {
        const auto before = (long) rig.rendered.size();
        const auto found = ! emberlode_test::channelIs (rig.processConstant (1.0f), 0, current);

        if (found)
            start = before;

        return found;
    });

    return changed ? start : -1;
}

TEST (DualIRLoaderHandoff, NothingIsProcessedBeforeTheFirstPrepareAndRequestsLoadRightAfterIt)
{
    const FixtureFolder folder;
    LoaderRig rig;
    rig.loader.setBlend (0.5f);
    rig.loader.requestFileIR (Slot::A, folder.gain ("a.wav", 0.25f, 48000.0));
    rig.loader.requestFileIR (Slot::B, folder.gain ("b.wav", 0.75f, 48000.0));

    juce::AudioBuffer<float> untouched (2, 256);
    juce::Random random (3);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < 256; ++i)
            untouched.setSample (channel, i, random.nextFloat());

    auto copy = untouched;
    juce::dsp::AudioBlock<float> audio (copy);
    rig.loader.process (audio);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < 256; ++i)
            ASSERT_EQ (copy.getSample (channel, i), untouched.getSample (channel, i));

    rig.prepare (48000.0);
    EXPECT_TRUE (rig.processUntilOutput (0.5f)); // half of each slot: both have loaded
}

TEST (DualIRLoaderHandoff, OfTwoRequestsMadeBeforeTheWorkerTookEitherOnlyTheSecondIsEverHeard)
{
    const FixtureFolder folder;
    LoaderRig rig;
    rig.loader.requestFileIR (Slot::A, folder.gain ("first.wav", -1.0f, 48000.0));
    rig.loader.requestStockIR (Slot::A, 2);
    rig.loader.requestFileIR (Slot::A, folder.gain ("second.wav", 0.5f, 48000.0));
    EXPECT_EQ (rig.loader.getSlotName (Slot::A), "second");

    rig.prepare (48000.0);
    const auto start = processUntilChangeFrom (rig, 1.0f);
    ASSERT_GE (start, 0);

    for (auto i = (size_t) start; i < rig.rendered.size(); ++i)
        ASSERT_NEAR (rig.rendered[i], 0.5f, 1.0e-5f) << "sample " << i; // straight from the input to the second
}

TEST (DualIRLoaderHandoff, TheFirstResponseSwitchesWithoutAFadeAndLaterOnesCrossfade)
{
    struct Case
    {
        double sampleRate;
        int fadeLength;
    };

    const Case cases[] = { { 48000.0, 960 }, { 44100.0, 882 }, { 2000.0, 64 } };
    const FixtureFolder folder;

    for (const auto& c : cases)
    {
        LoaderRig rig;
        rig.prepare (c.sampleRate);
        rig.loader.requestFileIR (Slot::A, folder.gain ("first.wav", 0.8f, c.sampleRate));

        const auto switched = processUntilChangeFrom (rig, 1.0f);
        ASSERT_GE (switched, 0) << c.sampleRate;
        EXPECT_TRUE (emberlode_test::channelIs (rig.block, 0, 0.8f)) << c.sampleRate << " Hz: the whole block is the new response";

        rig.loader.requestFileIR (Slot::A, folder.gain ("second.wav", -0.3f, c.sampleRate));
        const auto fadeStart = processUntilChangeFrom (rig, 0.8f);
        ASSERT_GE (fadeStart, 0) << c.sampleRate;

        while ((long) rig.rendered.size() < fadeStart + c.fadeLength + 128)
            rig.processConstant (1.0f);

        for (auto i = 0; i < c.fadeLength; ++i)
            ASSERT_NEAR (rig.rendered[(size_t) (fadeStart + i)], crossfadeAt (i, c.fadeLength, 0.8f, -0.3f), 1.0e-5f)
                << c.sampleRate << " Hz, fade sample " << i;

        for (auto i = (size_t) (fadeStart + c.fadeLength); i < rig.rendered.size(); ++i)
            ASSERT_NEAR (rig.rendered[i], -0.3f, 1.0e-5f) << c.sampleRate << " Hz, sample " << i;
    }
}

TEST (DualIRLoaderHandoff, ARequestDuringACrossfadeWaitsForItsEndAndANewerOneReplacesIt)
{
    // Gains chosen so that every fade between the legitimate responses stays positive, while any
    // trace of the overtaken one (-1) would not.
    const FixtureFolder folder;
    LoaderRig rig;
    rig.prepare (48000.0);
    rig.loader.requestFileIR (Slot::A, folder.gain ("first.wav", 0.5f, 48000.0));
    ASSERT_TRUE (rig.processUntilOutput (0.5f));

    rig.loader.requestFileIR (Slot::A, folder.gain ("fading.wav", 0.25f, 48000.0));
    const auto fadeStart = processUntilChangeFrom (rig, 0.5f); // one block into a 960-sample fade
    ASSERT_GE (fadeStart, 0);

    rig.loader.requestFileIR (Slot::A, folder.gain ("overtaken.wav", -1.0f, 48000.0));
    // This pause only makes it likely that the worker has taken the overtaken request and waits
    // for the fade with it (otherwise the newer request simply replaces it while pending); what is
    // checked below holds on either path.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    rig.loader.requestFileIR (Slot::A, folder.gain ("latest.wav", 0.75f, 48000.0));

    // Block after block with no pause, as a busy host does, so that a response installed by
    // mistake would be taken up at once rather than withdrawn in time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (emberlode_test::pollDeadlineMs);

    while (! emberlode_test::channelIs (rig.processConstant (1.0f), 0, 0.75f))
        ASSERT_LT (std::chrono::steady_clock::now(), deadline);

    const auto& out = rig.rendered;
    ASSERT_GT (out.size(), (size_t) fadeStart + 960);

    for (auto i = 0; i < 960; ++i)
        ASSERT_NEAR (out[(size_t) (fadeStart + i)], crossfadeAt (i, 960, 0.5f, 0.25f), 1.0e-5f) << "first fade, sample " << i;

    // After the first fade: 0.25 alone until the next fade starts at a block boundary, then that
    // fade whole, from 0.25 to the latest response.
    auto next = (size_t) fadeStart + 960;

    while (next < out.size() && std::abs (out[next] - 0.25f) <= 1.0e-5f)
        ++next;

    next -= next % (size_t) rig.block.getNumSamples();
    ASSERT_LT (next + 960, out.size());

    for (auto i = 0; i < 960; ++i)
        ASSERT_NEAR (out[next + (size_t) i], crossfadeAt (i, 960, 0.25f, 0.75f), 1.0e-5f) << "second fade, sample " << i;

    EXPECT_GT (*std::min_element (out.begin(), out.end()), 0.0f);
}

TEST (DualIRLoaderHandoff, APrepareAtANewRateReloadsBothSlotsAndSwitchesWithoutAFade)
{
    // Responses with a clear DC: played as they are at 48 kHz (and, until the reload, as the
    // convolver adapts them itself), and after the reload converted to 44.1 kHz with the DC
    // removed, so that its steady output for a constant input is 0. Having heard the input for
    // its length before it is switched to, the reloaded response gives that 0 from its first
    // sample, straight after the old response's DC; from cleared history it would have started
    // at its first frame and built down to 0.
    struct Case
    {
        Slot slot;
        float blend;
    };

    const Case cases[] = { { Slot::A, 0.0f }, { Slot::B, 1.0f } };
    const FixtureFolder folder;
    juce::AudioBuffer<float> responses[2] { { 1, 48 }, { 1, 48 } };

    for (auto i = 0; i < 48; ++i)
    {
        responses[0].setSample (0, i, i == 0 ? 0.5f : 0.02f);
        responses[1].setSample (0, i, i == 2 ? -0.4f : 0.03f);
    }

    for (const auto& c : cases)
    {
        LoaderRig rig;
        rig.loader.setBlend (c.blend);
        rig.prepare (48000.0, 256);
        rig.loader.requestFileIR (Slot::A, folder.wav ("a.wav", responses[0], 48000.0));
        rig.loader.requestFileIR (Slot::B, folder.wav ("b.wav", responses[1], 48000.0));
        const auto& played = responses[c.slot == Slot::A ? 0 : 1];
        auto sum = 0.0f;

        for (auto i = 0; i < 48; ++i)
            sum += played.getSample (0, i);

        ASSERT_TRUE (rig.processUntilOutput (sum, 1.0f, 1.0e-4f)) << "slot " << (int) c.slot;

        rig.prepare (44100.0, 256);
        const auto sincePrepare = rig.rendered.size();
        ASSERT_TRUE (emberlode_test::eventually ([&] { return std::abs (rig.processConstant (1.0f).getSample (0, 255)) < 1.0e-4f; }))
            << "slot " << (int) c.slot;

        auto switchedAt = rig.rendered.size();

        while (switchedAt > sincePrepare && std::abs (rig.rendered[switchedAt - 1]) < 1.0e-4f)
            --switchedAt;

        ASSERT_GT (switchedAt, sincePrepare) << "slot " << (int) c.slot;
        EXPECT_GT (rig.rendered[switchedAt - 1], 0.5f) << "slot " << (int) c.slot << ": the old response's DC right before the switch";
    }
}

TEST (DualIRLoaderHandoff, APrepareAtTheSameRateReloadsNothingAndSettlesTheGlides)
{
    const FixtureFolder folder;
    const auto cabinet = folder.gain ("cab.wav", 0.5f, 48000.0);
    LoaderRig rig;
    rig.prepare (48000.0);
    rig.loader.requestFileIR (Slot::A, cabinet);
    ASSERT_TRUE (rig.processUntilOutput (0.5f));

    rig.loader.setBypassed (true);
    rig.processConstant (1.0f); // the 960-sample glide to the dry input has begun
    rig.prepare (48000.0, 1024);
    EXPECT_TRUE (emberlode_test::channelIs (rig.processConstant (1.0f), 0, 1.0f, 0.0f));

    // Were the file read again, its new content would be heard.
    folder.gain ("cab.wav", -0.5f, 48000.0);
    rig.loader.setBypassed (false);
    rig.prepare (48000.0, 256);
    ASSERT_NO_FATAL_FAILURE (rig.serveEarlierRequests (Slot::B, folder));
    EXPECT_TRUE (emberlode_test::channelIs (rig.processConstant (1.0f), 0, 0.5f));
}

TEST (DualIRLoaderHandoff, ASlotNeverAskedForKeepsPassingItsInputAfterARateChange)
{
    const FixtureFolder folder;
    LoaderRig rig;
    rig.loader.setBlend (0.5f);
    rig.prepare (48000.0);
    rig.loader.requestFileIR (Slot::B, folder.gain ("b.wav", 0.25f, 48000.0));
    ASSERT_TRUE (rig.processUntilOutput (0.5f + 0.5f * 0.25f));

    // B's one-frame response converts to a single frame that the DC removal takes to 0; A is
    // served before B in each pass, so by then a load of A would be in as well.
    rig.prepare (44100.0);
    ASSERT_TRUE (rig.processUntilOutput (0.5f));

    for (auto block = 0; block < 20; ++block)
        ASSERT_TRUE (emberlode_test::channelIs (rig.processConstant (1.0f), 0, 0.5f)) << "block " << block;

    EXPECT_EQ (rig.loader.getSlotName (Slot::A), "Loading...");
}
} // namespace
