// Compiled as a file of the DSP layer: the framework's audio modules are there to be used.
#include <juce_dsp/juce_dsp.h>

float probeGain (float sample)
{
    return juce::Decibels::decibelsToGain (sample);
}
