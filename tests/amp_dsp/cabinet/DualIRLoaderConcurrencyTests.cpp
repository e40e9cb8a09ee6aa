// Pins down the loader under concurrent use, for ThreadSanitizer builds as much as for plain ones:
// requests and queries from one thread while another prepares at changing rates, resets and
// processes blocks of changing sizes, with every output sample finite and no allocation in
// process; resets racing with the worker's installs; and destruction that stops the worker cleanly (never by force) while it waits for a
// crossfade that no audio will finish, or while it converts a long response.
#include "support/AllocationGuard.h"
#include "tests/amp_dsp/cabinet/IRLoaderRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using emberlode_test::FixtureFolder;
using Slot = amp_dsp::DualIRLoader::Slot;

/** Records what is logged, to learn whether juce::Thread had to kill the worker. */
class LogRecorder final : public juce::Logger
{
public:
    LogRecorder() { juce::Logger::setCurrentLogger (this); }
    ~LogRecorder() override { juce::Logger::setCurrentLogger (nullptr); }

    bool mentionedKilling() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return text.containsIgnoreCase ("kill");
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        text << message << "\n";
    }

    mutable std::mutex mutex;
    juce::String text;
};

juce::Array<juce::File> writeRequestFiles (const FixtureFolder& folder)
{
    juce::Array<juce::File> files;
    juce::AudioBuffer<float> stereo (2, 3000);
    juce::Random random (2);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < 3000; ++i)
            stereo.setSample (channel, i, (random.nextFloat() - 0.5f) * std::exp (-0.002f * (float) i));

    files.add (folder.gain ("gain48.wav", 0.5f, 48000.0));
    files.add (folder.gain ("gain44.wav", -0.5f, 44100.0));
    files.add (folder.wav ("stereo96.wav", stereo, 96000.0));
    files.add (folder.wav ("stereo22.wav", stereo, 22050.0, 24));
    files.add (folder.path ("text.wav"));
    files.getReference (4).replaceWithText ("not a sound");
    return files;
}

TEST (DualIRLoaderConcurrency, RequestsAndQueriesRaceWithPreparesResetsAndBlocks)
{
    const FixtureFolder folder;
    const auto files = writeRequestFiles (folder);
    amp_dsp::DualIRLoader loader;
    std::atomic<bool> audioFinished { false };

    std::thread messageThread ([&] {
        juce::Random random (11);

        while (! audioFinished.load())
        {
            const auto slot = random.nextBool() ? Slot::A : Slot::B;

            switch (random.nextInt (4))
            {
                case 0: loader.requestStockIR (slot, random.nextInt ({ -1, 6 })); break;
                case 1: loader.requestFileIR (slot, files[random.nextInt (files.size())]); break;
                case 2: loader.requestFileIR (slot, folder.path ("missing.wav")); break;
                default:
                    EXPECT_FALSE (loader.getSlotName (slot).isEmpty());
                    loader.getSlotFile (slot);
                    EXPECT_GT (loader.getSlotSourceRate (slot), 0);
            }

            std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (3000)));
        }
    });

    static constexpr double rates[] = { 48000.0, 44100.0, 96000.0, 32000.0, 500.0 };
    static constexpr int blockSizes[] = { 64, 256, 512, 33 };
    juce::Random random (12);
    juce::AudioBuffer<float> block (2, 2048);
    auto allocations = 0L;

    for (auto round = 0; round < 40; ++round)
    {
        loader.prepare ({ rates[round % 5], (juce::uint32) blockSizes[round % 4], (juce::uint32) (1 + round % 2) });

        if (round % 7 == 6)
            loader.reset();

        for (auto blockIndex = 0; blockIndex < 60; ++blockIndex)
        {
            const auto numChannels = 1 + random.nextInt (2);
            const auto numSamples = 1 + random.nextInt (1024);

            for (auto channel = 0; channel < numChannels; ++channel)
                for (auto i = 0; i < numSamples; ++i)
                    block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            juce::dsp::AudioBlock<float> audio (block.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

            {
                emberlode_test::AllocationGuard guard;
                loader.setBlend (random.nextFloat());
                loader.setBypassed (random.nextInt (5) == 0);
                loader.setPhaseInvertB (random.nextBool());
                loader.process (audio);
                allocations += guard.allocations();
            }

            for (auto channel = 0; channel < numChannels; ++channel)
                for (auto i = 0; i < numSamples; ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (channel, i))) << "round " << round;
        }
    }

    audioFinished.store (true);
    messageThread.join();
    EXPECT_EQ (allocations, 0);
}

TEST (DualIRLoaderConcurrency, ResetsBetweenBlocksRaceWithTheWorkersInstalls)
{
    // A host's resource release clears all four convolvers while the worker may be loading one.
    amp_dsp::DualIRLoader loader;
    loader.prepare ({ 48000.0, 256, 2 });
    std::atomic<bool> audioFinished { false };

    std::thread messageThread ([&] {
        for (auto request = 0; ! audioFinished.load(); ++request)
        {
            loader.requestStockIR (request % 2 == 0 ? Slot::A : Slot::B, request % 3);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    auto block = emberlode_test::constantBuffer (2, 256, 0.5f);

    for (auto round = 0; round < 300; ++round)
    {
        loader.reset();
        juce::dsp::AudioBlock<float> audio (block);
        loader.process (audio);

        for (auto i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
    }

    audioFinished.store (true);
    messageThread.join();
}

TEST (DualIRLoaderConcurrency, DestructionStopsAWorkerThatWaitsForACrossfadeNoAudioWillFinish)
{
    const FixtureFolder folder;
    const LogRecorder log;

    {
        emberlode_test::LoaderRig rig;
        rig.prepare (48000.0);
        rig.loader.requestFileIR (Slot::A, folder.gain ("first.wav", 0.5f, 48000.0));
        ASSERT_TRUE (rig.processUntilOutput (0.5f));
        rig.loader.requestFileIR (Slot::A, folder.gain ("second.wav", 0.25f, 48000.0));
        ASSERT_TRUE (emberlode_test::eventually ([&] { return ! emberlode_test::channelIs (rig.processConstant (1.0f), 0, 0.5f); }));

        // The fade has begun and stops with the audio; this request must wait for it, forever.
        rig.loader.requestFileIR (Slot::A, folder.gain ("third.wav", 0.75f, 48000.0));
        // Only makes it likely that the worker has taken the request and waits; destruction must
        // end cleanly either way.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    EXPECT_FALSE (log.mentionedKilling());
}

TEST (DualIRLoaderConcurrency, DestructionStopsAWorkerInTheMiddleOfALongConversion)
{
    // Two seconds of stereo at 1 kHz converted to 384 kHz: seconds of work, longer than the
    // destructor waits before killing the thread.
    const FixtureFolder folder;
    juce::AudioBuffer<float> slow (2, 2000);
    slow.clear();
    slow.setSample (0, 0, 1.0f);
    const auto file = folder.wav ("slow.wav", slow, 1000.0);
    const LogRecorder log;

    {
        amp_dsp::DualIRLoader loader;
        loader.prepare ({ 384000.0, 512, 2 });
        loader.requestFileIR (Slot::A, file);
        // Only makes it likely that the worker has reached the conversion; destruction must end
        // cleanly wherever it is.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    EXPECT_FALSE (log.mentionedKilling());
}
} // namespace
