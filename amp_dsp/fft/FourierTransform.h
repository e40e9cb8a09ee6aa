#pragma once

#include "amp_dsp/fft/SplitComplexFft.h"

#include <vector>

namespace amp_dsp
{
/** Single-precision FFT of a power-of-two size n, with FFTW's conventions: the forward kernel is
    exp (-2 pi i j k / n), the inverse exp (+2 pi i j k / n), and nothing is normalised. Complex
    data are interleaved (re, im) pairs. Every table and all scratch memory are made by the
    constructor, so the transforms allocate nothing, take no lock and call no system function.
    The scratch belongs to the object: one object's transforms must not run on two threads at once.
    Input and output may be the same array or arrays that do not overlap. */
class FourierTransform
{
public:
    /** Tables and scratch for size points (a power of two, at least 1). */
    explicit FourierTransform (int size);

    /** The transform size n. */
    int getSize() const noexcept { return size; }

    /** n complex points to their n forward bins. */
    void forward (const float* input, float* output) noexcept;

    /** n complex bins to n times their n inverse-transformed points. */
    void inverse (const float* input, float* output) noexcept;

    /** n reals to the n / 2 + 1 bins 0 .. n / 2 of their forward transform, as FFTW's r2c lays
        them out; output holds n + 2 floats, and may be the input array. */
    void forwardReal (const float* input, float* output) noexcept;

    /** The n / 2 + 1 bins of a real signal to n times the signal, as FFTW's c2r: the imaginary
        parts of bins 0 and n / 2 are ignored. The input is left as it was unless it is the output. */
    void inverseReal (const float* input, float* output) noexcept;

    /** The encoding the transforms run: avx2Fma where the processor has AVX2 and FMA. */
    Encoding getEncoding() const noexcept { return encoding; }

    /** Selects an encoding; on a processor without AVX2 and FMA the baseline stays in use. */
    void setEncoding (Encoding wanted) noexcept;

private:
    /** Writes count points, from split parts to (re, im) pairs. */
    void interleaveInto (const float* re, const float* im, int count, float* output) const noexcept;

    int size;
    Encoding encoding;
    SplitComplexFft points; // the complex transforms' n points
    SplitComplexFft pairs; // the real transforms' n / 2 points, each a pair of neighbouring reals
    std::vector<float> splitRe; // exp (-2 pi i k / n) for k = 0 .. n / 4: real parts
    std::vector<float> splitIm; // and imaginary parts

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FourierTransform)
};
} // namespace amp_dsp
