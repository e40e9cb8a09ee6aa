#include "amp_dsp/oversampling/LinearPhaseOversampler.h"

namespace amp_dsp
{
namespace
{
/** Stage n's up and down filters: the first stage, at the block's rate, has half the transition
    width of the others; each later stage rejects 10 dB more. */
HalfBandFirStage::Design upDesign (size_t n)
{
    return { 0.10f * (n == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * static_cast<float> (n) };
}

HalfBandFirStage::Design downDesign (size_t n)
{
    return { 0.12f * (n == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * static_cast<float> (n) };
}
} // namespace

LinearPhaseOversampler::LinearPhaseOversampler (size_t numChannels, size_t stageCount, size_t maximumBlockSize)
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

void LinearPhaseOversampler::reset()
{
    for (auto& stage : stages)
        stage.reset();
}

juce::dsp::AudioBlock<float> LinearPhaseOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input)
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

void LinearPhaseOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output)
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
} // namespace amp_dsp
