#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace amp_dsp
{
/** Raises a block's rate by a fixed factor for processing in place, and lowers it back. Built for
    a channel count and a largest block; nothing it does per block allocates. */
class Oversampler
{
public:
    virtual ~Oversampler() = default;

    /** Clears every filter state. */
    virtual void reset() = 0;

    /** The input at the higher rate, in the oversampler's own buffer, for processing in place. */
    virtual juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) = 0;

    /** The processed higher-rate samples back at the block's rate, into output. */
    virtual void processSamplesDown (juce::dsp::AudioBlock<float>& output) = 0;

    /** Delay of the way up and down together, in samples of the block's rate. */
    virtual float getLatencyInSamples() const = 0;
};
} // namespace amp_dsp
