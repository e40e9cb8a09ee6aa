#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace amp_dsp
{
/** Limits a value read from a parameter to its range again before use; a value that is not a
    number (a host can send one) reads as the lower end. */
inline float clampParameter (float value, float lower, float upper)
{
    return std::isnan (value) ? lower : juce::jlimit (lower, upper, value);
}
} // namespace amp_dsp
