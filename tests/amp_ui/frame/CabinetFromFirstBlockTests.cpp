// The cabinets are heard from the first processed block: a fresh instance, and one whose state was
// just restored (a built-in choice in one slot, a user file that has to be converted in the other),
// render exactly what they render once the loader has settled, instance after instance; and when
// the host renders offline, a request made between blocks (a user file, and a built-in choice by
// automation) is in place at the next block, so an export comes out the same every time.
#include "plugin/TarnelAmpProcessor.h"
#include "tests/amp_dsp/cabinet/IRTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Slot = amp_dsp::DualIRLoader::Slot;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int renderBlocks = 40; // 213 ms: well past the time the worker took before
constexpr int instanceCount = 20;
constexpr int requestAtBlock = 10;
constexpr double fileRate = 44100.0; // converted on the worker, which takes it a while

void setParameter (TarnelAmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A decaying two-tone pluck on both channels, loud enough to drive the amplifier. */
juce::AudioBuffer<float> pluck()
{
    juce::AudioBuffer<float> input (2, blockSize * renderBlocks);

    for (auto i = 0; i < input.getNumSamples(); ++i)
    {
        const auto t = (double) i / rate;
        constexpr auto twoPi = juce::MathConstants<double>::twoPi;
        const auto value = (float) (0.4 * std::exp (-6.0 * t) * (std::sin (twoPi * 110.0 * t) + 0.5 * std::sin (twoPi * 331.0 * t)));
        input.setSample (0, i, value);
        input.setSample (1, i, value);
    }

    return input;
}

/** Both channels of every block, one after the other; beforeBlock runs ahead of each block. */
std::vector<float> render (TarnelAmpProcessor& processor, const std::function<void (int)>& beforeBlock = {})
{
    const auto input = pluck();
    std::vector<float> output;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (auto index = 0; index < renderBlocks; ++index)
    {
        if (beforeBlock)
            beforeBlock (index);

        for (auto channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, index * blockSize, blockSize);

        processor.processBlock (block, midi);

        for (auto channel = 0; channel < 2; ++channel)
            output.insert (output.end(), block.getReadPointer (channel), block.getReadPointer (channel) + blockSize);
    }

    return output;
}

/** Waits until the worker has installed a response in each of the slots. */
void waitForInstalls (TarnelAmpProcessor& processor, std::initializer_list<Slot> slots)
{
    for (const auto slot : slots)
        ASSERT_TRUE (emberlode_test::eventually ([&] { return processor.chain.cabinet.isResponseWaiting (slot); }));
}

/** How many of the renders differ from the reference in any sample, and by how much at most. */
struct Differences
{
    int renders = 0;
    float largest = 0.0f;

    void add (const std::vector<float>& reference, const std::vector<float>& rendered)
    {
        auto largestHere = 0.0f;

        for (size_t i = 0; i < reference.size(); ++i)
            largestHere = std::max (largestHere, std::abs (reference[i] - rendered[i]));

        renders += rendered != reference ? 1 : 0;
        largest = std::max (largest, largestHere);
    }
};

std::vector<float> settledRender (TarnelAmpProcessor& processor)
{
    processor.prepareToPlay (rate, blockSize);
    waitForInstalls (processor, { Slot::A, Slot::B });
    return render (processor);
}

TEST (CabinetFromFirstBlock, FreshInstancesRenderTheSettledSoundFromTheFirstBlock)
{
    std::vector<float> reference;
    {
        TarnelAmpProcessor settled;
        ASSERT_NO_FATAL_FAILURE (reference = settledRender (settled));
    }

    Differences differences;

    for (auto instance = 0; instance < instanceCount; ++instance)
    {
        TarnelAmpProcessor fresh;
        fresh.prepareToPlay (rate, blockSize);
        differences.add (reference, render (fresh));
    }

    EXPECT_EQ (differences.renders, 0) << "of " << instanceCount << ", largest difference " << differences.largest;
}

TEST (CabinetFromFirstBlock, RestoredInstancesRenderTheSettledSoundFromTheFirstBlock)
{
    emberlode_test::FixtureFolder folder;
    juce::AudioBuffer<float> response (1, 1024);

    for (auto i = 0; i < response.getNumSamples(); ++i)
        response.setSample (0, i, 0.3f * std::pow (0.99f, (float) i) * (i % 3 == 0 ? 1.0f : -0.5f));

    const auto file = folder.wav ("room.wav", response, fileRate);

    juce::MemoryBlock state;
    {
        TarnelAmpProcessor source;
        setParameter (source, "ir_a_stock", 2.0f);
        setParameter (source, "ir_blend", 0.5f);
        source.chain.cabinet.requestFileIR (Slot::B, file);
        source.getStateInformation (state);
    }

    const auto restored = [&] {
        auto processor = std::make_unique<TarnelAmpProcessor>();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        return processor;
    };

    std::vector<float> reference;
    {
        const auto settled = restored();
        ASSERT_NO_FATAL_FAILURE (reference = settledRender (*settled));
        ASSERT_EQ (settled->chain.cabinet.getSlotSourceRate (Slot::B), (int) fileRate);
    }

    Differences differences;

    for (auto instance = 0; instance < instanceCount; ++instance)
    {
        const auto processor = restored();
        processor->prepareToPlay (rate, blockSize);
        differences.add (reference, render (*processor));
    }

    EXPECT_EQ (differences.renders, 0) << "of " << instanceCount << ", largest difference " << differences.largest;
}

TEST (CabinetFromFirstBlock, OfflineARequestBetweenBlocksIsInPlaceAtTheNextBlock)
{
    emberlode_test::FixtureFolder folder;
    juce::AudioBuffer<float> response (2, 2048);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < response.getNumSamples(); ++i)
            response.setSample (channel, i, 0.2f * std::pow (0.995f, (float) i) * (i % (channel + 2) == 0 ? 1.0f : -0.4f));

    const auto file = folder.wav ("hall.wav", response, fileRate);

    const auto renderWithRequests = [&] (TarnelAmpProcessor& processor, bool waitAfterRequests) {
        processor.prepareToPlay (rate, blockSize);

        return render (processor, [&] (int index) {
            if (index != requestAtBlock)
                return;

            processor.chain.cabinet.requestFileIR (Slot::A, file);
            setParameter (processor, "ir_b_stock", 2.0f);

            if (waitAfterRequests)
                waitForInstalls (processor, { Slot::A, Slot::B });
        });
    };

    std::vector<float> reference;
    {
        TarnelAmpProcessor waited;
        ASSERT_NO_FATAL_FAILURE (reference = renderWithRequests (waited, true));
    }

    Differences differences;

    for (auto instance = 0; instance < instanceCount; ++instance)
    {
        TarnelAmpProcessor offline;
        offline.setNonRealtime (true);
        differences.add (reference, renderWithRequests (offline, false));
    }

    EXPECT_EQ (differences.renders, 0) << "of " << instanceCount << ", largest difference " << differences.largest;
}
} // namespace
