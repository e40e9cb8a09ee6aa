#pragma once

#include "wdft/Math.h"

/** Inline tanh and power per lane for the valve and power-stage curves, accurate to a few 1e-16
    absolute, so that two channels' curves run in one register instead of queuing on library calls. */
namespace amp_dsp::curve_math
{
/** tanh (x) per lane for finite x. */
template <typename T>
[[gnu::always_inline]] inline T tanh (T x)
{
    static constexpr double saturated = 20.0; // 1 - tanh (20) is below the rounding of 1
    const auto e = wdft::math::exp (2 * wdft::lanes::min (wdft::lanes::abs (x), T (saturated)));
    return wdft::lanes::copysign (1.0 - 2.0 / (e + 1.0), x);
}

/** base^exponent per lane for base > 0. */
template <typename T>
[[gnu::always_inline]] inline T pow (T base, double exponent)
{
    return wdft::math::exp (exponent * wdft::math::log (base));
}
} // namespace amp_dsp::curve_math
