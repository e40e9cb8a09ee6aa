#pragma once

#include "amp_dsp/AmpEngine.h"

#include <array>
#include <vector>

namespace emberlode_test
{
/** An engine of the tests' own: it passes audio through unchanged and records how the frame
    drives it, so the frame's behaviour can be checked apart from the amplifier model. */
class RecordingEngine final : public amp_dsp::AmpEngine
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        lastSpec = spec;
        ++prepareCount;
    }

    void reset() override { ++resetCount; }

    void setParameter (unsigned index, float value) override
    {
        if (index < parameters.size())
            parameters[index] = value;
    }

    void process (const juce::dsp::AudioBlock<float>& block) override
    {
        processedSamples += block.getNumSamples();
        lastBlockSamples = block.getNumSamples();
    }

    float getSagDb() const override { return sagToReport; }
    const char* getEngineName() const override { return "recording test engine"; }

    juce::dsp::ProcessSpec lastSpec {};
    int prepareCount = 0;
    int resetCount = 0;
    size_t processedSamples = 0;
    size_t lastBlockSamples = 0;
    std::array<float, amp_dsp::ampParamCount> parameters {};
    float sagToReport = 0.0f;
};
} // namespace emberlode_test
