/*
 * Sets up JUCE's own Oversampling with maximum-quality polyphase IIR filters and fractional
 * latency; a stageCount of 2 gives 4x.
 */
#include "amp_dsp/oversampling/PolyphaseIirOversampler.h"

namespace amp_dsp
{
PolyphaseIirOversampler::PolyphaseIirOversampler (size_t numChannels, size_t stageCount, size_t maximumBlockSize)
    : oversampling (numChannels, stageCount, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    oversampling.initProcessing (maximumBlockSize);
    oversampling.reset();
}
} // namespace amp_dsp
