/*
 * Holds a fade as a whole-number position and a direction, and derives the gain from the position
 * for each sample. glideTo changes only the direction, so a fade can turn back without a jump in
 * gain.
 */
#include "amp_dsp/chain/RaisedCosineRamp.h"

#include "amp_dsp/RaisedCosine.h"

namespace amp_dsp
{
void RaisedCosineRamp::setLength (int samples)
{
    // gainAt divides by the length, so it must not be 0.
    length = juce::jmax (1, samples);
    jumpTo (true);
}

void RaisedCosineRamp::jumpTo (bool fullGain)
{
    position = fullGain ? length : 0;
    direction = 0;
}

void RaisedCosineRamp::glideTo (bool fullGain)
{
    const auto target = fullGain ? length : 0;
    direction = position == target ? 0 : (fullGain ? 1 : -1);
}

bool RaisedCosineRamp::isSilent() const { return position == 0; }

std::optional<size_t> RaisedCosineRamp::samplesUntilSilent() const
{
    // The position drops by one per sample, so from 240 the 240th sample is the first silent one.
    return direction < 0 ? std::optional<size_t> ((size_t) position) : std::nullopt;
}

void RaisedCosineRamp::apply (const juce::dsp::AudioBlock<float>& block)
{
    if (direction == 0 && position == length)
        return;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        // Moves first: the last sample of a glide out is at silence, the first of a glide in
        // already above it.
        position += direction;

        // Stopping at either end keeps the position within 0 to length.
        if (position == 0 || position == length)
            direction = 0;

        const auto gain = gainAt (position);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= gain;
    }
}

float RaisedCosineRamp::gainAt (int step) const { return (float) amp_dsp::raisedCosine ((double) step / length); }
} // namespace amp_dsp
