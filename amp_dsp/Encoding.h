#pragma once

namespace amp_dsp
{
/** Instruction sets the per-sample loops (the amp engine's, the FFT's) are compiled for: the same
    lanes and the same sums in the same order; AVX2 with FMA may fuse a multiply with an add, which
    rounds once instead of twice. */
enum class Encoding
{
    baseline, ///< any x86-64 processor (SSE2)
    avx2Fma ///< AVX2 and FMA: three-operand forms, fewer register copies, fused multiply-adds
};

namespace encoding_detail
{
// One body compiled twice: everything body calls is inlined into each copy, so the loops take
// the instruction set of the copy they land in. Calls through function pointers would not be
// inlined.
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

/** True when the processor running us has AVX2 and FMA. */
inline bool processorHasAvx2Fma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}
} // namespace encoding_detail

/** Runs body () compiled for encoding, which the processor must support. */
template <typename Body>
void runIn (Encoding encoding, Body&& body)
{
    if (encoding == Encoding::avx2Fma)
        encoding_detail::runAvx2Fma (body);
    else
        encoding_detail::runBaseline (body);
}

/** wanted where the processor can run it, else the baseline. */
inline Encoding availableEncoding (Encoding wanted)
{
    return wanted == Encoding::avx2Fma && encoding_detail::processorHasAvx2Fma() ? Encoding::avx2Fma : Encoding::baseline;
}
} // namespace amp_dsp
