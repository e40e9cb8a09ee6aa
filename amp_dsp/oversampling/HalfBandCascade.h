#pragma once

#include "amp_dsp/oversampling/HalfBandDesign.h"
#include "amp_dsp/oversampling/HalfBandFirStage.h"
#include "amp_dsp/oversampling/HalfBandIirStage.h"
#include "amp_dsp/oversampling/Oversampler.h"

#include <vector>

namespace amp_dsp
{
/** Oversampling by 2 to the power of a stage count: a cascade of 2x half-band stages with the
    framework's maximum-quality designs, whose results it gives to the bit. */
template <typename Stage>
class HalfBandCascade final : public Oversampler
{
public:
    /** Designs the stages and sizes them for blocks of up to maximumBlockSize; allocates. */
    HalfBandCascade (size_t numChannels, size_t stageCount, size_t maximumBlockSize)
    {
        stages.reserve (stageCount);
        auto stageInput = maximumBlockSize;
        float rateRatio = 1;

        for (size_t n = 0; n < stageCount; ++n)
        {
            stages.emplace_back (numChannels, upDesign (n), downDesign (n), stageInput);
            stageInput *= 2;
            rateRatio *= 2;
            latency += stages.back().getLatencyInSamples() / rateRatio;
        }
    }

    void reset() override
    {
        for (auto& stage : stages)
            stage.reset();
    }

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) override
    {
        auto block = input;
        juce::dsp::AudioBlock<float> raised;

        for (auto& stage : stages)
        {
            stage.processSamplesUp (block);
            raised = stage.getProcessedSamples (2 * block.getNumSamples());
            block = raised;
        }

        return raised;
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& output) override
    {
        // Each stage lowers into the buffer of the stage before it, the first into the output.
        auto numSamples = output.getNumSamples() << (stages.size() - 1);

        for (auto n = stages.size() - 1; n > 0; --n)
        {
            auto lower = stages[n - 1].getProcessedSamples (numSamples);
            stages[n].processSamplesDown (lower);
            numSamples /= 2;
        }

        stages.front().processSamplesDown (output);
    }

    float getLatencyInSamples() const override { return latency; }

private:
    std::vector<Stage> stages;
    float latency = 0;
};

/** Linear phase: equiripple FIR stages. */
using LinearPhaseOversampler = HalfBandCascade<HalfBandFirStage>;

/** Minimum phase: polyphase IIR stages, with their fractional latency left uncompensated. */
using MinimumPhaseOversampler = HalfBandCascade<HalfBandIirStage>;
} // namespace amp_dsp
