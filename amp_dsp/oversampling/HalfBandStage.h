#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace amp_dsp
{
/** What every 2x stage of a cascade keeps: the higher-rate samples of the last block, which the
    engine processes in place between the way up and the way down, and its filters' delay. */
class HalfBandStage
{
public:
    /** The first numSamples of every channel of the stage's buffer. */
    juce::dsp::AudioBlock<float> getProcessedSamples (size_t numSamples)
    {
        return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, numSamples);
    }

    /** Delay of the up and down filters together, in samples of the higher rate. */
    float getLatencyInSamples() const { return latency; }

protected:
    /** A buffer for blocks of up to maximumInputSamples at the lower rate; allocates. */
    HalfBandStage (size_t numChannels, size_t maximumInputSamples)
        : buffer (static_cast<int> (numChannels), static_cast<int> (2 * maximumInputSamples))
    {
        buffer.clear();
    }

    juce::AudioBuffer<float> buffer; // the higher-rate samples
    float latency = 0; // set by the stage once its filters are designed
};
} // namespace amp_dsp
