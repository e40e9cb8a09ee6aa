#pragma once

#include "amp_dsp/oversampling/HalfBandFirStage.h"
#include "amp_dsp/oversampling/Oversampler.h"

#include <vector>

namespace amp_dsp
{
/** Linear-phase oversampling by 2 to the power of a stage count: a cascade of half-band FIR stages
    with the framework's maximum-quality designs, whose results it gives to the bit. */
class LinearPhaseOversampler final : public Oversampler
{
public:
    /** Designs the stages and sizes them for blocks of up to maximumBlockSize; allocates. */
    LinearPhaseOversampler (size_t numChannels, size_t stageCount, size_t maximumBlockSize);

    void reset() override;
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) override;
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) override;
    float getLatencyInSamples() const override { return latency; }

private:
    std::vector<HalfBandFirStage> stages;
    float latency = 0;
};
} // namespace amp_dsp
