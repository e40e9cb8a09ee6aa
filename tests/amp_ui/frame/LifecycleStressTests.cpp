// The plug-in's lifecycle under stress, as hosts really treat it: instances created and destroyed
// in a row while impulse responses are loading and latency updates are queued; the editor opened
// and closed over and over while audio runs on another thread; a prepare at a new rate in the
// middle of a cabinet crossfade. Nothing crashes, hangs or leaks (the sanitizer builds watch).
#include "plugin/TarnelAmpProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Slot = amp_dsp::DualIRLoader::Slot;

void setParameter (TarnelAmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A short user impulse response on disk: a delayed unit impulse at 44.1 kHz, so it is converted. */
struct ImpulseResponseFile
{
    ImpulseResponseFile()
    {
        juce::AudioBuffer<float> impulse (1, 2048);
        impulse.clear();
        impulse.setSample (0, 100, 1.0f);
        file.getFile().deleteFile();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (file.getFile()), 44100.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
    }

    juce::TemporaryFile file { ".wav" };
};

void processNoise (juce::AudioProcessor& processor, int blocks, int blockSize, int seed)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (seed);
    juce::MidiBuffer midi;

    for (int block = 0; block < blocks; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

        processor.processBlock (buffer, midi);
    }
}

TEST (LifecycleStress, HundredInstancesWithLoadsInFlightAndCallbacksQueued)
{
    const ImpulseResponseFile impulse;

    for (int round = 0; round < 100; ++round)
    {
        auto processor = std::make_unique<TarnelAmpProcessor>();
        processor->prepareToPlay (round % 2 == 0 ? 48000.0 : 44100.0, 256);
        processor->chain.cabinet.requestFileIR (round % 2 == 0 ? Slot::A : Slot::B, impulse.file.getFile());
        setParameter (*processor, "ir_b_stock", (float) (round % 3));
        setParameter (*processor, "os_factor", (float) (round % 3));
        setParameter (*processor, "os_mode", (float) ((round / 3) % 2));
        processNoise (*processor, 2, 256, round);
    }

    emberlode_test::runMessageLoopFor (200);
}

TEST (LifecycleStress, EditorOpenedAndClosedWhileAudioRuns)
{
    TarnelAmpProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (5);

        while (running.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        emberlode_test::runMessageLoopFor (60); // the meter timer runs
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    running = false;
    audio.join();
}

TEST (LifecycleStress, PrepareAtANewRateDuringACrossfade)
{
    const ImpulseResponseFile impulse;
    TarnelAmpProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    processNoise (processor, 40, 128, 1);
    std::this_thread::sleep_for (std::chrono::milliseconds (200)); // the first responses are installed

    for (int round = 0; round < 10; ++round)
    {
        auto& cabinet = processor.chain.cabinet;
        cabinet.requestFileIR (Slot::A, impulse.file.getFile());
        cabinet.requestStockIR (Slot::B, round % 3);
        ASSERT_TRUE (cabinet.waitForInstalls (10000));
        processNoise (processor, 2, 128, round); // takes the new responses: a swap is under way
        EXPECT_TRUE (cabinet.isSlotSwapping (Slot::A) || cabinet.isSlotSwapping (Slot::B)) << "round " << round;

        processor.releaseResources();
        processor.prepareToPlay (round % 2 == 0 ? 44100.0 : 96000.0, 128);
        processNoise (processor, 4, 128, round + 100);
    }

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}
} // namespace
