#pragma once

#include <juce_dsp/juce_dsp.h>

#include <optional>

namespace amp_dsp
{
/** A gain between 0 and 1 that glides along half a cosine period: it leaves and reaches either
    end with zero slope, so a fade has no corner that would spread the signal into a high band.
    It can turn round mid-way and goes back from where it is. */
class RaisedCosineRamp
{
public:
    /** Sets the length of a whole glide in samples (at least 1) and rests at full gain. */
    void setLength (int samples);

    /** Rests at full gain or at silence, with no glide under way. */
    void jumpTo (bool fullGain);

    /** Glides towards full gain or towards silence from the present gain. */
    void glideTo (bool fullGain);

    /** Whether the gain rests at exactly 0. */
    bool isSilent() const;

    /** Samples left until a glide towards silence is over; none when not gliding that way. */
    std::optional<size_t> samplesUntilSilent() const;

    /** Multiplies the block, sample by sample, by the gain and moves the gain along; a block at
        rest at full gain is left untouched. */
    void apply (const juce::dsp::AudioBlock<float>& block);

private:
    float gainAt (int step) const;

    int length = 1;
    int position = 1; // 0 is silence, length is full gain
    int direction = 0;
};
} // namespace amp_dsp
