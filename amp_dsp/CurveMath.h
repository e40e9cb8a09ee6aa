#pragma once

#include "wdft/Math.h"

#include <algorithm>
#include <cmath>

/** Inline tanh and power for the valve and power-stage curves, accurate to a few 1e-16 absolute, so
    that two channels' curves can be scheduled together instead of queuing on library calls. */
namespace amp_dsp::curve_math
{
/** tanh (x) for finite x. */
inline double tanh (double x)
{
    static constexpr double saturated = 20.0; // 1 - tanh (20) is below the rounding of 1
    const auto e = wdft::math::exp (2 * std::min (std::abs (x), saturated));
    return std::copysign (1.0 - 2.0 / (e + 1.0), x);
}

/** base^exponent for base > 0. */
inline double pow (double base, double exponent)
{
    return wdft::math::exp (exponent * wdft::math::log (base));
}
} // namespace amp_dsp::curve_math
