#pragma once

#include "amp_dsp/Float4.h"
#include "amp_dsp/oversampling/HalfBandDesign.h"
#include "amp_dsp/oversampling/HalfBandStage.h"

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
class HalfBandIirStage : public HalfBandStage
{
public:
    /** Designs both filters and sizes the states for up to the given channels; allocates. */
    HalfBandIirStage (size_t numChannels, HalfBandDesign up, HalfBandDesign down, size_t maximumInputSamples);

    /** Clears every section's state and the higher-rate samples. */
    void reset();

    /** Runs each input sample through both allpass paths, into the stage's buffer: the direct
        path gives the even outputs, the delayed path the odd ones. */
    void processSamplesUp (const juce::dsp::AudioBlock<const float>& input);

    /** Runs the stage's buffer's even samples through the direct path and its odd ones through the
        delayed path, into output: the mean of the two paths. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output);

private:
    /** A filter's allpass coefficients: the direct path's, then the delayed path's after its delay. */
    struct Sections
    {
        explicit Sections (HalfBandDesign design);

        /** A sample of four channels through the direct path's sections, whose states come first
            in states, or through the delayed path's, which follow them. */
        Float4 throughDirectPath (Float4 x, Float4* states) const;
        Float4 throughDelayedPath (Float4 x, Float4* states) const;

        std::vector<float> coefficients;
        size_t directCount;
        float latency; // of the filter both paths make up, near DC
    };

    /** The framework's guard against denormals in the states, after each block. */
    static void snapToZero (std::vector<Float4>& states);

    /** Points the read pointers at from's channels and the write pointers at to's, as many as
        both blocks and the stage have; gives that count. */
    size_t pointAt (const juce::dsp::AudioBlock<const float>& from, const juce::dsp::AudioBlock<float>& to);

    Sections upSections, downSections;
    std::vector<Float4> upStates, downStates; // per group of four channels, each section's state
    std::vector<Float4> downDelayed; // per group: the delayed path's output of the last sample
    std::vector<const float*> readPointers; // of the block being filtered, per channel
    std::vector<float*> writePointers;
};
} // namespace amp_dsp
