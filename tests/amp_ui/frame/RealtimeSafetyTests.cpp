// processBlock never allocates, locks or blocks: for every oversampling choice, across a switch
// between them, mono, stereo and mono into stereo, and for a block longer than the prepared maximum. Host
// automation of the built-in cabinets or of "os_factor" and "os_mode" on the audio thread adds no
// allocation, free, lock or blocking call to what the framework's own parameter notification
// costs; the blocks that then load and fade in the new cabinets make none, and the host still
// learns the new latency.
#include "plugin/TarnelAmpProcessor.h"
#include "support/MessageLoop.h"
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
    // Mono, stereo, and a mono input into two outputs, which runs the amplifier once.
    for (const auto& [inputs, channels] : { std::pair { 1, 1 }, std::pair { 2, 2 }, std::pair { 1, 2 } })
    {
        SCOPED_TRACE (juce::String (inputs) + " in, " + juce::String (channels) + " out");
        TarnelAmpProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (48000.0, blockSize);

        juce::Random random (inputs + channels);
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

                // The blocks watched took the switch itself, not only the request.
                EXPECT_EQ (processor.chain.host.getActiveMode(), mode);
                EXPECT_EQ (processor.chain.host.getActiveFactor(), factor);
            }
        }

        juce::AudioBuffer<float> overLong (channels, 4 * blockSize);
        fillNoise (overLong, random);
        EXPECT_EQ (violationsOfOneBlock (processor, overLong), "");
    }
}

struct Counts
{
    long allocations, frees, locks, blockingCalls;

    bool operator== (const Counts& other) const
    {
        return allocations == other.allocations && frees == other.frees && locks == other.locks && blockingCalls == other.blockingCalls;
    }
};

void PrintTo (const Counts& counts, std::ostream* out)
{
    *out << "allocations " << counts.allocations << ", frees " << counts.frees << ", locks " << counts.locks
         << ", blocking calls " << counts.blockingCalls;
}

/** What one automated change costs the calling thread: the call JUCE's VST3 wrapper makes for each
    changed parameter at the start of a block. */
Counts countsOfAutomating (TarnelAmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    const auto normalised = parameter->convertTo0to1 (value);
    const emberlode_test::RealtimeGuard guard;
    parameter->setValueNotifyingHost (normalised);
    return { guard.allocations(), guard.frees(), guard.locks(), guard.blockingCalls() };
}

TEST (RealtimeSafety, AutomatingTheOversamplingFromTheAudioThreadAddsNothing)
{
    TarnelAmpProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);

    const std::pair<const char*, float> changes[] = {
        { "os_factor", 0.0f },
        { "os_factor", 2.0f },
        { "os_mode", 1.0f },
        { "os_factor", 1.0f },
        { "os_mode", 0.0f },
        { "os_mode", 1.0f },
    };

    // Each change against the same call for a parameter the processor does not listen to: the
    // framework's own listener bookkeeping takes its locks in both.
    std::vector<std::pair<Counts, Counts>> measured;
    std::thread audioThread ([&] {
        juce::MidiBuffer midi;
        auto outputLevel = 0.0f;

        for (const auto& [id, value] : changes)
        {
            outputLevel -= 1.0f;
            measured.push_back ({ countsOfAutomating (processor, id, value), countsOfAutomating (processor, "output_level", outputLevel) });

            for (int block = 0; block < 4; ++block)
            {
                fillNoise (buffer, random);
                processor.processBlock (buffer, midi);
            }
        }
    });
    audioThread.join();

    ASSERT_EQ (measured.size(), std::size (changes));

    for (size_t i = 0; i < measured.size(); ++i)
    {
        const auto& [change, unheard] = measured[i];
        SCOPED_TRACE (juce::String (changes[i].first) + " " + juce::String (changes[i].second));
        EXPECT_EQ (change.allocations, 0);
        EXPECT_EQ (change.frees, 0);
        EXPECT_EQ (change.blockingCalls, 0);
        EXPECT_EQ (change.locks, unheard.locks);
        EXPECT_EQ (unheard.allocations + unheard.frees + unheard.blockingCalls, 0);
    }

    // The last choice (linear phase, 4x) reaches the host through the message thread.
    const auto expected = processor.chain.host.latencySamplesFor (1, 1);
    ASSERT_NE (expected, processor.chain.host.latencySamplesFor (0, 1));

    EXPECT_TRUE (emberlode_test::runMessageLoopUntil ([&] { return processor.getLatencySamples() == expected; }));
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
    const auto framework = countsOfAutomating (processor, "ir_blend", 0.25f);
    EXPECT_EQ (framework.allocations + framework.frees + framework.blockingCalls, 0);

    // Each change differs from the slot's previous choice, so each one is a request.
    const float choices[] = { 0.0f, 1.0f, 2.0f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f };

    for (int change = 0; change < 8; ++change)
    {
        const auto* id = change % 2 == 0 ? "ir_a_stock" : "ir_b_stock";
        SCOPED_TRACE (juce::String (id) + " = " + juce::String (choices[change]));
        EXPECT_EQ (countsOfAutomating (processor, id, choices[change]), framework);

        // Blocks paced like a host's, until the worker has loaded the cabinet and the blocks have
        // faded it in (however long a loaded machine makes that take).
        const auto slot = change % 2 == 0 ? amp_dsp::DualIRLoader::Slot::A : amp_dsp::DualIRLoader::Slot::B;
        auto blocks = 0;

        for (; blocks < 10 || (processor.chain.cabinet.isSlotLoading (slot) && blocks < 2000); ++blocks)
        {
            fillNoise (buffer, random);
            EXPECT_EQ (violationsOfOneBlock (processor, buffer), "");
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        EXPECT_FALSE (processor.chain.cabinet.isSlotLoading (slot)) << "still loading after " << blocks << " blocks";
        EXPECT_EQ (processor.chain.cabinet.getSlotName (slot), juce::String (amp_dsp::stockIRNames[(size_t) choices[change]]));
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
