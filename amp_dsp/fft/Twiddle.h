#pragma once

#include <juce_core/juce_core.h>

#include <complex>

namespace amp_dsp
{
/** exp (-2 pi i index / points), the factor every FFT table is made of: computed in double, so
    that each table entry is the correctly rounded float of the exact value or within an ulp of it. */
inline std::complex<double> twiddle (long index, long points)
{
    return std::polar (1.0, -juce::MathConstants<double>::twoPi * (double) index / (double) points);
}
} // namespace amp_dsp
