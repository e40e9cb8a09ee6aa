#pragma once

#include "amp_dsp/oversampling/HalfBandDesign.h"
#include "amp_dsp/oversampling/HalfBandStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace amp_dsp
{
/** One linear-phase 2x stage: an equiripple half-band FIR up, another down. The results are the
    framework's FIR oversampling stage's to the bit (the same taps, products and sums in the same
    order); the histories are kept flat, so a block is filtered without moving its samples once
    per sample, and four consecutive outputs are formed at once. */
class HalfBandFirStage : public HalfBandStage
{
public:
    /** Designs both filters and sizes the histories for blocks of up to maximumInputSamples at
        the lower rate; allocates. */
    HalfBandFirStage (size_t numChannels, HalfBandDesign up, HalfBandDesign down, size_t maximumInputSamples);

    /** Clears the three histories and the higher-rate samples. */
    void reset();

    /** Stuffs a zero after each input sample and filters, into the stage's buffer: the paired
        taps give the even outputs, the centre tap the odd ones. */
    void processSamplesUp (const juce::dsp::AudioBlock<const float>& input);

    /** Filters the stage's buffer and keeps every other output, into output: the even samples
        through the paired taps, the odd ones through the centre tap. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output);

private:
    /** The taps a half-band filter multiplies: its even taps up to the centre, pairing samples
        that lie symmetrically about it, and the centre tap for the other phase. */
    struct Taps
    {
        explicit Taps (HalfBandDesign design);

        std::vector<float> paired;
        float centre;
        size_t order;

        /** Samples before the newest that the paired taps reach. */
        size_t span() const { return order / 2; }
    };

    /** Steps of the lower rate by which the down filter's centre tap delays the odd samples. */
    size_t oddDelay() const;

    Taps upTaps, downTaps;
    // Per channel: the span's older samples, then room for a block. Up: the doubled input; down:
    // the even higher-rate samples, and the odd ones that the centre tap delays.
    juce::AudioBuffer<float> upHistory, downEvenHistory, downOddHistory;
};
} // namespace amp_dsp
