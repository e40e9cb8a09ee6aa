#pragma once

namespace amp_dsp
{
/** True when the processor running us has AVX2 and FMA, for the code paths compiled for them. */
inline bool processorHasAvx2Fma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}
} // namespace amp_dsp
