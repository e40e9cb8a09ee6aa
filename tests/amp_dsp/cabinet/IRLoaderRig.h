#pragma once

// Drives a DualIRLoader as a host does (prepare and blocks from one thread) and waits for its
// worker by watching what it can observe: the audio, and the source rate a slot reports.
#include "amp_dsp/cabinet/DualIRLoader.h"
#include "tests/amp_dsp/cabinet/IRTestSupport.h"

#include <gtest/gtest.h>

namespace emberlode_test
{
class LoaderRig
{
public:
    using Slot = amp_dsp::DualIRLoader::Slot;

    void prepare (double sampleRate, int blockSize = 64, int numChannels = 1)
    {
        loader.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
        block.setSize (numChannels, blockSize);
    }

    /** Processes one block holding value on every channel and returns it. */
    const juce::AudioBuffer<float>& processConstant (float value)
    {
        for (auto channel = 0; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), value, block.getNumSamples());

        juce::dsp::AudioBlock<float> audio (block);
        loader.process (audio);
        const auto* first = block.getReadPointer (0);
        rendered.insert (rendered.end(), first, first + block.getNumSamples());
        return block;
    }

    /** Processes blocks of a constant input until one whole block of channel 0 is expected. */
    bool processUntilOutput (float expected, float input = 1.0f, float tolerance = 1.0e-5f)
    {
        return eventually ([&] { return channelIs (processConstant (input), 0, expected, tolerance); });
    }

    /** Returns once the worker has dealt with every request made so far for the other slot than
        `busy`. It serves A then B in each pass, so two marker loads in a row on `busy` (watched
        through its source rate) cannot both finish before an earlier request of the other slot
        has been taken and dealt with. Keeps processing meanwhile, so crossfades can end. Call it
        inside ASSERT_NO_FATAL_FAILURE. */
    void serveEarlierRequests (Slot busy, const FixtureFolder& folder)
    {
        static constexpr int markerRates[] = { 11025, 22050 };
        auto next = loader.getSlotSourceRate (busy) == markerRates[0] ? 1 : 0;

        for (auto marker = 0; marker < 2; ++marker, next = 1 - next)
        {
            const auto rate = markerRates[next];
            loader.requestFileIR (busy, folder.gain ("marker" + juce::String (rate) + ".wav", 0.5f, rate));
            ASSERT_TRUE (eventually ([&] {
                processConstant (1.0f);
                return loader.getSlotSourceRate (busy) == rate;
            }));
        }
    }

    amp_dsp::DualIRLoader loader;
    juce::AudioBuffer<float> block;
    std::vector<float> rendered; // channel 0 of every block processed, in order
};
} // namespace emberlode_test
