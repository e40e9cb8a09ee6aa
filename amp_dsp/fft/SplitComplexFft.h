#pragma once

#include "amp_dsp/Encoding.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace amp_dsp
{
/** The discrete Fourier transform of a power-of-two number of complex points, computed in split
    real and imaginary arrays that the object owns. The interleaved input is gathered in
    bit-reversed order together with the first radix-4 pass; radix-4 passes follow, and one
    radix-2 pass where the number of radix-2 stages is odd. Everything is precomputed by the
    constructor: transform() allocates nothing, takes no lock and calls no system function.
    The arrays are scratch: one object's transform must not run on two threads at once. */
class SplitComplexFft
{
public:
    /** Gather order, twiddles and scratch for size points (a power of two, at least 1). */
    explicit SplitComplexFft (int size);

    /** Reads size interleaved (re, im) points and leaves their forward transform (kernel
        exp (-2 pi i j k / size), unnormalised) in real() and imag(), in natural order. With
        exchangeParts each point is read as (im, re): then imag() and real(), read as real and
        imaginary parts, hold the unnormalised inverse transform (kernel exp (+2 pi i j k / size)).
        The loops run in the given encoding, which the processor must support. */
    void transform (const float* interleaved, bool exchangeParts, Encoding encoding) noexcept;

    /** Real parts of the last transform's result. */
    const float* real() const noexcept { return re.data(); }

    /** Imaginary parts of the last transform's result. */
    const float* imag() const noexcept { return im.data(); }

    /** Number of complex points. */
    int getSize() const noexcept { return size; }

private:
    void runPasses (const float* interleaved, bool exchangeParts) noexcept;
    void transformOneOrTwoPoints (const float* interleaved, bool exchangeParts) noexcept;
    void gatherWithFirstPass (const float* interleaved, bool exchangeParts) noexcept;

    int size;
    std::vector<std::uint32_t> groupStarts; // bit-reversed first point of each group of four
    std::vector<float> radixFourTwiddles; // every radix-4 pass's table, in pass order
    std::vector<float> radixTwoTwiddles; // the last radix-2 pass's, real parts then imaginary
    std::vector<float> re, im;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitComplexFft)
};
} // namespace amp_dsp
