#pragma once

#include "amp_dsp/ProcessorFeatures.h"

namespace amp_dsp
{
/** Instruction sets the FFT's loops are compiled for: the same SSE2 lanes and the same sums in
    the same order; AVX2 with FMA may fuse a multiply with an add, which rounds once instead of twice. */
enum class FftEncoding
{
    baseline, ///< any x86-64 processor (SSE2)
    avx2Fma ///< AVX2 and FMA: three-operand forms, fewer register copies, fused multiply-adds
};

namespace fft_encoding
{
// One body compiled twice: everything body calls is inlined into each copy, so the loops take the
// instruction set of the copy they land in. Calls through function pointers would not be inlined.
template <typename Body>
[[gnu::flatten]] void runBaseline (Body& body)
{
    body();
}

template <typename Body>
[[gnu::flatten, gnu::target ("avx2,fma")]] void runAvx2Fma (Body& body)
{
    body();
}
} // namespace fft_encoding

/** Runs body () compiled for encoding, which the processor must support. */
template <typename Body>
void runIn (FftEncoding encoding, Body&& body)
{
    if (encoding == FftEncoding::avx2Fma)
        fft_encoding::runAvx2Fma (body);
    else
        fft_encoding::runBaseline (body);
}

/** wanted where the processor can run it, else the baseline. */
inline FftEncoding availableEncoding (FftEncoding wanted)
{
    return wanted == FftEncoding::avx2Fma && processorHasAvx2Fma() ? FftEncoding::avx2Fma : FftEncoding::baseline;
}
} // namespace amp_dsp
