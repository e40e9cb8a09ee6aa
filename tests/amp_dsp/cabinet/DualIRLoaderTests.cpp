// Pins down the loader's requests and what the worker makes of them, heard through the audio: the
// display name and saved file follow the latest request at once; requests for something that is
// not a file change nothing; a file the worker cannot use (not WAV, a FIFO) keeps the sound and
// shows its name, and the worker goes on serving the other slot; built-in cabinets (any index
// outside the table meaning the first) report 48 kHz and are converted to other rates, at which
// they then play; a slot is loading until the worker is done with its latest request; files play
// with their channels, their rate conversion, their DC when no conversion is needed, and
// non-finite samples as 0.
#include "amp_dsp/cabinet/IRDecoder.h"
#include "amp_dsp/cabinet/IRResampler.h"
#include "tests/amp_dsp/cabinet/IRLoaderRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace
{
using emberlode_test::FixtureFolder;
using emberlode_test::LoaderRig;
using Slot = amp_dsp::DualIRLoader::Slot;

/** Renders one block with a unit impulse at its start, which must hold the whole response. */
std::vector<float> impulseResponseOf (LoaderRig& rig, int channel = 0)
{
    rig.block.clear();

    for (auto c = 0; c < rig.block.getNumChannels(); ++c)
        rig.block.setSample (c, 0, 1.0f);

    juce::dsp::AudioBlock<float> audio (rig.block);
    rig.loader.process (audio);
    return emberlode_test::channelSamples (rig.block, channel);
}

/** Impulse blocks until one differs from the impulse itself, i.e. a response has been switched in. */
std::vector<float> waitForResponse (LoaderRig& rig)
{
    std::vector<float> heard;
    const auto switched = emberlode_test::eventually ([&] {
        heard = impulseResponseOf (rig);
        return std::abs (heard[0] - 1.0f) > 1.0e-4f || std::abs (heard[1]) > 1.0e-4f;
    });
    EXPECT_TRUE (switched);
    return heard;
}

void expectResponse (const std::vector<float>& heard, const juce::AudioBuffer<float>& expected, float tolerance = 1.0e-5f)
{
    for (size_t i = 0; i < heard.size(); ++i)
    {
        const auto wanted = (int) i < expected.getNumSamples() ? expected.getSample (0, (int) i) : 0.0f;
        ASSERT_NEAR (heard[i], wanted, tolerance) << "sample " << i;
    }
}

TEST (DualIRLoader, NameAndSavedFileFollowTheLatestRequestAtOnce)
{
    const FixtureFolder folder;
    const auto cabinet = folder.gain ("My Cab.wav", 0.5f, 48000.0);
    amp_dsp::DualIRLoader loader; // never prepared: only the requests' own effects are seen

    EXPECT_EQ (loader.getSlotName (Slot::A), "Loading...");
    EXPECT_EQ (loader.getSlotName (Slot::B), "Loading...");
    EXPECT_EQ (loader.getSlotSourceRate (Slot::A), 48000);

    struct Step
    {
        Slot slot;
        int stockIndex; // -100 for the file
        const char* expectedName;
    };

    // Each step names another cabinet than the slot had, so that a request left unmade shows.
    const Step steps[] = {
        { Slot::A, 0, "1x12 Open Ceramic" },
        { Slot::A, 2, "4x12 Closed Heavy" },
        { Slot::B, 5, "1x12 Open Ceramic" },
        { Slot::A, -1, "1x12 Open Ceramic" },
        { Slot::A, -100, "My Cab" },
        { Slot::B, 1, "1x12 Open Alnico" },
        { Slot::A, 1, "1x12 Open Alnico" },
        { Slot::B, -1, "1x12 Open Ceramic" },
    };

    for (const auto& step : steps)
    {
        if (step.stockIndex == -100)
            loader.requestFileIR (step.slot, cabinet);
        else
            loader.requestStockIR (step.slot, step.stockIndex);

        EXPECT_EQ (loader.getSlotName (step.slot), step.expectedName);
        EXPECT_EQ (loader.getSlotFile (step.slot), step.stockIndex == -100 ? cabinet : juce::File());
    }
}

TEST (DualIRLoader, ARequestForSomethingThatIsNotAFileChangesNothing)
{
    const FixtureFolder folder;
    const auto subfolder = folder.path ("folder.wav");
    subfolder.createDirectory();
    const auto cabinet = folder.gain ("cab.wav", 0.5f, 48000.0);

    LoaderRig rig;
    rig.prepare (48000.0);
    rig.loader.requestFileIR (Slot::A, cabinet);
    ASSERT_TRUE (rig.processUntilOutput (0.5f));

    for (const auto& refused : { folder.path ("missing.wav"), subfolder })
    {
        rig.loader.requestFileIR (Slot::A, refused);
        EXPECT_EQ (rig.loader.getSlotName (Slot::A), "cab") << refused.getFileName();
        EXPECT_EQ (rig.loader.getSlotFile (Slot::A), cabinet) << refused.getFileName();
    }

    ASSERT_NO_FATAL_FAILURE (rig.serveEarlierRequests (Slot::B, folder));
    EXPECT_TRUE (emberlode_test::channelIs (rig.processConstant (1.0f), 0, 0.5f));
}

TEST (DualIRLoader, AFileItCannotUseShowsItsNameKeepsTheSoundAndTheWorkerServesTheOtherSlot)
{
    const FixtureFolder folder;
    const auto text = folder.path ("notes.txt");
    text.replaceWithText ("not a sound");
    const auto fifo = folder.path ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& unusable : { text, fifo })
    {
        LoaderRig rig;
        rig.prepare (48000.0);
        rig.loader.requestFileIR (Slot::A, folder.gain ("cab.wav", 0.5f, 48000.0));
        ASSERT_TRUE (rig.processUntilOutput (0.5f));

        rig.loader.requestFileIR (Slot::A, unusable);
        EXPECT_EQ (rig.loader.getSlotName (Slot::A), unusable.getFileNameWithoutExtension());
        EXPECT_EQ (rig.loader.getSlotFile (Slot::A), unusable);

        ASSERT_NO_FATAL_FAILURE (rig.serveEarlierRequests (Slot::B, folder)) << unusable.getFileName();
        EXPECT_TRUE (emberlode_test::channelIs (rig.processConstant (1.0f), 0, 0.5f)) << unusable.getFileName();
        EXPECT_EQ (rig.loader.getSlotSourceRate (Slot::A), 48000);
        // Leaving the scope destroys the loader: that must finish, whatever the worker met.
    }
}

TEST (DualIRLoader, AFileItCannotUseNeverLeavesASlotWithoutACabinet)
{
    // With no response yet, or when a restored project names it, the slot plays its built-in
    // choice in the file's place; the file stays the request and says why it is not heard.
    using FileProblem = amp_dsp::DualIRLoader::FileProblem;
    const FixtureFolder folder;
    const auto text = folder.path ("notes.wav");
    text.replaceWithText ("not a sound");
    const auto heardBefore = folder.gain ("cab.wav", 0.5f, 48000.0);

    const auto firstBlocks = [] (LoaderRig& rig) {
        rig.prepare (48000.0);
        EXPECT_TRUE (rig.loader.waitForInstalls (emberlode_test::pollDeadlineMs));
        std::vector<float> out;

        for (auto block = 0; block < 40; ++block)
        {
            const auto& processed = rig.processConstant (block == 0 ? 1.0f : 0.0f); // an impulse
            out.insert (out.end(), processed.getReadPointer (0), processed.getReadPointer (0) + processed.getNumSamples());
        }

        return out;
    };

    LoaderRig stockOnly;
    stockOnly.loader.requestStockIR (Slot::A, 2);
    const auto stockSound = firstBlocks (stockOnly);

    struct Case
    {
        const char* name;
        bool restored;
        juce::File file;
        FileProblem problem;
    };

    const Case cases[] = {
        { "chosen, unreadable", false, text, FileProblem::unreadable },
        { "restored, unreadable", true, text, FileProblem::unreadable },
        { "restored, missing", true, folder.path ("gone.wav"), FileProblem::missing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoaderRig rig;
        rig.loader.requestStockIR (Slot::A, 2);

        if (c.restored)
            rig.loader.restoreFileIR (Slot::A, c.file, 2);
        else
            rig.loader.requestFileIR (Slot::A, c.file);

        EXPECT_EQ (firstBlocks (rig), stockSound);
        EXPECT_EQ (rig.loader.getSlotFile (Slot::A), c.file);
        EXPECT_EQ (rig.loader.getSlotFileProblem (Slot::A), c.problem);
    }

    // A slot that already plays a response keeps it when the user picks a file it cannot use,
    // but a restored project's choice stands for the built-in cabinet.
    for (const auto restored : { false, true })
    {
        LoaderRig rig;
        rig.prepare (48000.0);
        rig.loader.requestFileIR (Slot::A, heardBefore);
        ASSERT_TRUE (rig.processUntilOutput (0.5f));

        if (restored)
            rig.loader.restoreFileIR (Slot::A, text, 2);
        else
            rig.loader.requestFileIR (Slot::A, text);

        ASSERT_TRUE (rig.loader.waitForInstalls (emberlode_test::pollDeadlineMs));
        EXPECT_EQ (rig.loader.isResponseWaiting (Slot::A), restored) << (restored ? "restored" : "chosen");
    }
}

TEST (DualIRLoader, AStockIndexOutsideTheTableLoadsTheFirstCabinet)
{
    LoaderRig rig;
    rig.prepare (48000.0, 4096); // the whole 2048-sample response fits into one block
    rig.loader.requestStockIR (Slot::A, 5);

    EXPECT_EQ (rig.loader.getSlotName (Slot::A), "1x12 Open Ceramic");
    const auto first = amp_dsp::decodeImpulseResponse ({ false, 0, {} });
    ASSERT_TRUE (first.has_value());
    ASSERT_NO_FATAL_FAILURE (expectResponse (waitForResponse (rig), first->samples));
    EXPECT_EQ (rig.loader.getSlotSourceRate (Slot::A), 48000);
}

TEST (DualIRLoader, BuiltInCabinetsAreConvertedToOtherRatesAndStillReport48kHz)
{
    LoaderRig rig;
    rig.prepare (44100.0, 4096);
    rig.loader.requestStockIR (Slot::A, 1);

    const auto cabinet = amp_dsp::decodeImpulseResponse ({ false, 1, {} });
    ASSERT_TRUE (cabinet.has_value());
    const auto converted = amp_dsp::resampleImpulseResponse (cabinet->samples, 48000.0, 44100.0);
    ASSERT_EQ (converted.getNumSamples(), 1882); // ceil (2048 x 44100 / 48000)

    ASSERT_NO_FATAL_FAILURE (expectResponse (waitForResponse (rig), converted));
    EXPECT_EQ (rig.loader.getSlotSourceRate (Slot::A), 48000);
    EXPECT_EQ (rig.loader.getSlotPlaybackRate (Slot::A), 44100);
}

TEST (DualIRLoader, AFileAtAnotherRatePlaysConvertedAndReportsItsOwnRate)
{
    const FixtureFolder folder;
    juce::AudioBuffer<float> response (1, 200);

    for (auto i = 0; i < 200; ++i)
        response.setSample (0, i, 0.2f + 0.6f * std::exp (-0.03f * (float) i) * std::cos (0.4f * (float) i));

    LoaderRig rig;
    rig.prepare (48000.0, 512);
    rig.loader.requestFileIR (Slot::A, folder.wav ("cab44.wav", response, 44100.0));

    const auto converted = amp_dsp::resampleImpulseResponse (response, 44100.0, 48000.0);
    ASSERT_EQ (converted.getNumSamples(), 218); // ceil (200 x 48000 / 44100)
    ASSERT_NO_FATAL_FAILURE (expectResponse (waitForResponse (rig), converted));
    EXPECT_EQ (rig.loader.getSlotSourceRate (Slot::A), 44100);
    EXPECT_EQ (rig.loader.getSlotPlaybackRate (Slot::A), 48000);
}

TEST (DualIRLoader, ASlotIsLoadingUntilTheWorkerIsDoneWithItsLatestRequest)
{
    const FixtureFolder folder;
    const auto text = folder.path ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not a sound"));

    LoaderRig rig;
    rig.loader.requestStockIR (Slot::A, 1);
    EXPECT_TRUE (rig.loader.isSlotLoading (Slot::A)) << "nothing is loaded before the first prepare";
    EXPECT_EQ (rig.loader.getSlotPlaybackRate (Slot::A), 0);

    rig.prepare (44100.0);
    ASSERT_TRUE (rig.loader.waitForInstalls (emberlode_test::pollDeadlineMs));
    EXPECT_FALSE (rig.loader.isSlotLoading (Slot::A));
    EXPECT_EQ (rig.loader.getSlotPlaybackRate (Slot::A), 44100);

    // A file that cannot be used is done with too: the slot says why instead.
    rig.loader.requestFileIR (Slot::A, text);
    ASSERT_TRUE (rig.loader.waitForInstalls (emberlode_test::pollDeadlineMs));
    EXPECT_FALSE (rig.loader.isSlotLoading (Slot::A));
    EXPECT_EQ (rig.loader.getSlotFileProblem (Slot::A), amp_dsp::DualIRLoader::FileProblem::unreadable);
}

TEST (DualIRLoader, AFileWithinHalfAHertzOfTheRatePlaysFrameForFrameWithItsDC)
{
    const FixtureFolder folder;
    juce::AudioBuffer<float> response (1, 50);

    for (auto i = 0; i < 50; ++i)
        response.setSample (0, i, 0.05f + (i == 3 ? 0.5f : 0.0f));

    for (const auto processingRate : { 48000.0, 48000.3 })
    {
        LoaderRig rig;
        rig.prepare (processingRate, 256);
        rig.loader.requestFileIR (Slot::A, folder.wav ("dc.wav", response, 48000.0));
        ASSERT_NO_FATAL_FAILURE (expectResponse (waitForResponse (rig), response)) << processingRate;
    }
}

TEST (DualIRLoader, FileChannelsReachTheOutputAsStereoOrAsMonoOnBothChannels)
{
    struct Case
    {
        int fileChannels;
        float expectedLeft;
        float expectedRight;
    };

    const Case cases[] = { { 6, 0.25f, -0.5f }, { 2, 0.25f, -0.5f }, { 1, 0.25f, 0.25f } };
    const FixtureFolder folder;

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> response (c.fileChannels, 1);

        for (auto channel = 0; channel < c.fileChannels; ++channel)
            response.setSample (channel, 0, channel == 0 ? 0.25f : (channel == 1 ? -0.5f : 0.9f));

        LoaderRig rig;
        rig.prepare (48000.0, 64, 2);
        rig.loader.requestFileIR (Slot::A, folder.wav ("channels.wav", response, 48000.0));

        ASSERT_TRUE (rig.processUntilOutput (0.25f)) << c.fileChannels << " channels";
        EXPECT_TRUE (emberlode_test::channelIs (rig.block, 1, c.expectedRight)) << c.fileChannels << " channels";
    }
}

TEST (DualIRLoader, NonFiniteSamplesInAFilePlayAsZero)
{
    const FixtureFolder folder;
    juce::AudioBuffer<float> response (1, 3);
    response.setSample (0, 0, 0.5f);
    response.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    response.setSample (0, 2, std::numeric_limits<float>::infinity());

    LoaderRig rig;
    rig.prepare (48000.0);
    rig.loader.requestFileIR (Slot::A, folder.wav ("broken.wav", response, 48000.0));

    // Were they kept, the convolution would turn every output sample into not-a-number.
    EXPECT_TRUE (rig.processUntilOutput (0.5f));
}
} // namespace
