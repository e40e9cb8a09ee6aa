// processBlock never allocates, locks or blocks: for every oversampling choice, across a switch
// between them, mono and stereo, and for a block longer than the prepared maximum; host
// automation of the built-in cabinets on the audio thread adds no allocation, free, lock or
// blocking call to what the framework's own parameter notification costs, and the blocks that
// then load and fade in the new cabinets make none.
#include "plugin/TarnelAmpProcessor.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace
{
constexpr int blockSize = 512;

// Keeps the compiler from eliding an allocation the guard must see.
int* volatile allocationSink = nullptr;

void setParameter (TarnelAmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
}

std::string violationsOfOneBlock (TarnelAmpProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const emberlode_test::RealtimeGuard guard;
    processor.processBlock (buffer, midi);
    return guard.violations();
}

/** Lets the cabinet worker install its responses while audio runs, as it would in a host. */
void warmUp (TarnelAmpProcessor& processor, juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        fillNoise (buffer, random);
        processor.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesLocksOrBlocks)
{
    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        TarnelAmpProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (48000.0, blockSize);

        juce::Random random (channels);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        warmUp (processor, buffer, random);

        for (int mode = 0; mode < 2; ++mode)
        {
            for (int factor = 0; factor < 3; ++factor)
            {
                SCOPED_TRACE (juce::String (mode) + " " + juce::String (factor));
                // Changing a parameter is the host's doing; the switch itself happens in the block.
                setParameter (processor, "os_mode", (float) mode);
                setParameter (processor, "os_factor", (float) factor);

                for (int block = 0; block < 4; ++block)
                {
                    fillNoise (buffer, random);
                    EXPECT_EQ (violationsOfOneBlock (processor, buffer), "");
                }
            }
        }

        juce::AudioBuffer<float> overLong (channels, 4 * blockSize);
        fillNoise (overLong, random);
        EXPECT_EQ (violationsOfOneBlock (processor, overLong), "");
    }
}

/** What one automated parameter change costs on this thread, the framework's notification included. */
std::string costOfAutomating (TarnelAmpProcessor& processor, const char* id, float value)
{
    const emberlode_test::RealtimeGuard guard;
    setParameter (processor, id, value);
    return "allocations " + std::to_string (guard.allocations()) + ", frees " + std::to_string (guard.frees()) + ", locks "
           + std::to_string (guard.locks()) + ", blocking calls " + std::to_string (guard.blockingCalls());
}

TEST (RealtimeSafety, AutomatingTheStockCabinetsOnTheAudioThreadCostsNoMoreThanTheFrameworksNotification)
{
    // The framework's parameter notification takes a listener lock of its own for every parameter;
    // a change of the blend, which only the next block reads, measures it. A stock cabinet's
    // change, which reaches the cabinet stage from that notification, must cost exactly as much.
    TarnelAmpProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, blockSize);
    warmUp (processor, buffer, random);
    const auto framework = costOfAutomating (processor, "ir_blend", 0.25f);
    EXPECT_NE (framework.find ("allocations 0, frees 0,"), std::string::npos) << framework;
    EXPECT_NE (framework.find ("blocking calls 0"), std::string::npos) << framework;

    // Each change differs from the slot's previous choice, so each one is a request.
    const float choices[] = { 0.0f, 1.0f, 2.0f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f };

    for (int change = 0; change < 8; ++change)
    {
        const auto* id = change % 2 == 0 ? "ir_a_stock" : "ir_b_stock";
        SCOPED_TRACE (juce::String (id) + " = " + juce::String (choices[change]));
        EXPECT_EQ (costOfAutomating (processor, id, choices[change]), framework);

        // Blocks paced like a host's, long enough for the worker to load and fade the cabinet in.
        for (int block = 0; block < 10; ++block)
        {
            fillNoise (buffer, random);
            EXPECT_EQ (violationsOfOneBlock (processor, buffer), "");
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }
}

TEST (RealtimeSafety, TheGuardSeesWhatItWatches)
{
    const emberlode_test::RealtimeGuard guard;
    EXPECT_EQ (guard.violations(), "");

    std::vector<int> escaped (100, 1);
    allocationSink = escaped.data();
    juce::AudioBuffer<float> fromTheCHeap (2, 64); // the framework's buffers come from malloc
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    std::this_thread::sleep_for (std::chrono::microseconds (1));

    EXPECT_GE (guard.allocations(), 2);
    EXPECT_GE (guard.locks(), 1);
    EXPECT_GE (guard.blockingCalls(), 1);
    EXPECT_NE (guard.violations(), "");

    const emberlode_test::RealtimeGuard freeing;
    std::vector<int>().swap (escaped);
    EXPECT_EQ (freeing.frees(), 1);
}
} // namespace
