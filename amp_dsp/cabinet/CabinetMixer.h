#pragma once

#include <juce_dsp/juce_dsp.h>

namespace amp_dsp
{
/** Mixes the two cabinet slots and the dry signal under three linear glides: the A/B blend, the
    polarity of slot B and the wet share that the bypass fades out. Audio thread only. */
class CabinetMixer
{
public:
    /** Starts at slot A alone, B in phase and the cabinet fully in; with no glide length until
        prepare, a new target applies at once. */
    CabinetMixer();

    /** Gives each glide its length at the new rate and lets it jump to its target. */
    void prepare (double sampleRate);

    /** Target of the blend, limited to 0 (slot A only) .. 1 (slot B only). */
    void setBlend (float amount);

    /** True fades the output to the dry input. */
    void setBypassed (bool bypassed);

    /** True moves slot B's share to inverted polarity. */
    void setPhaseInvertB (bool inverted);

    /** Writes ((s e) B + (1 - e) A) w + (1 - w) dry into output, every glide advanced once per
        sample for all channels together; a non-finite result is written as 0. All blocks have the
        output's channel and sample counts. */
    void mix (const juce::dsp::AudioBlock<const float>& slotA,
              const juce::dsp::AudioBlock<const float>& slotB,
              const juce::dsp::AudioBlock<const float>& dry,
              const juce::dsp::AudioBlock<float>& output);

private:
    juce::SmoothedValue<float> blendSmoother;
    juce::SmoothedValue<float> polaritySmoother;
    juce::SmoothedValue<float> wetSmoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabinetMixer)
};
} // namespace amp_dsp
