#pragma once

#include "amp_dsp/oversampling/Oversampler.h"

namespace amp_dsp
{
/** Minimum-phase oversampling by 2 to the power of a stage count: the framework's polyphase IIR
    half-band cascade at maximum quality, with its fractional latency left uncompensated. */
class PolyphaseIirOversampler final : public Oversampler
{
public:
    /** Designs the stages and sizes them for blocks of up to maximumBlockSize; allocates. */
    PolyphaseIirOversampler (size_t numChannels, size_t stageCount, size_t maximumBlockSize);

    void reset() override { oversampling.reset(); }

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) override
    {
        return oversampling.processSamplesUp (input);
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& output) override { oversampling.processSamplesDown (output); }

    float getLatencyInSamples() const override { return oversampling.getLatencyInSamples(); }

private:
    juce::dsp::Oversampling<float> oversampling;
};
} // namespace amp_dsp
