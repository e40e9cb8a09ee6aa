#pragma once

#include "amp_dsp/Float4.h"
#include "amp_dsp/oversampling/HalfBandDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace amp_dsp
{
/** One minimum-phase 2x stage: polyphase IIR half-band filters up and down, each two paths of
    first-order allpass sections. The results are the framework's polyphase IIR oversampling
    stage's to the bit (the same coefficients, products and sums in the same order, the same
    denormal guard after each block); four channels are filtered at once, one a lane. A block
    with fewer channels than the stage runs the missing lanes of its last group on silence; one
    with more has those beyond the stage's left as they are. */
class HalfBandIirStage
{
public:
    /** Designs both filters and sizes every buffer for blocks of up to maximumInputSamples at the
        lower rate; allocates. */
    HalfBandIirStage (size_t numChannels, HalfBandDesign up, HalfBandDesign down, size_t maximumInputSamples);

    /** Clears every section's state and the output buffer. */
    void reset();

    /** Filters each channel of input into twice as many samples, kept in the stage's buffer. */
    void processSamplesUp (const juce::dsp::AudioBlock<const float>& input);

    /** The first numSamples of every channel of the stage's buffer. */
    juce::dsp::AudioBlock<float> getProcessedSamples (size_t numSamples);

    /** Filters the first twice-output-length samples of the stage's buffer down into output. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output);

    /** Delay of the two filters together at low frequencies, in samples of the higher rate. */
    float getLatencyInSamples() const { return latency; }

private:
    /** A filter's allpass coefficients: the direct path's, then the delayed path's after its delay. */
    struct Sections
    {
        explicit Sections (HalfBandDesign design);

        std::vector<float> coefficients;
        size_t directCount;
        float latency; // of the filter both paths make up, near DC
    };

    /** The framework's guard against denormals in the states, after each block. */
    static void snapToZero (std::vector<Float4>& states);

    Sections upSections, downSections;
    float latency;
    juce::AudioBuffer<float> buffer; // the higher-rate samples
    std::vector<Float4> upStates, downStates; // per group of four channels, each section's state
    std::vector<Float4> downDelayed; // per group: the delayed path's output of the last sample
    std::vector<const float*> readPointers; // of the block being filtered, per channel
    std::vector<float*> writePointers;
};
} // namespace amp_dsp
