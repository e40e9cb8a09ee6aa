#pragma once

#include "wdft/Math.h"
#include "wdft/PiecewisePolynomial.h"

/** The valve and power-stage curves per lane, as tables of polynomials fitted by the compiler:
    within a few 1e-16 of the true curves, with no division, library call or branch per sample. */
namespace amp_dsp::curve_math
{
/** Exponent of the valve curve's knee into its cutoff. */
static constexpr double kneeExponent = 2.2;

namespace detail
{
    using wdft::math::detail::constExp;
    using wdft::math::detail::constLog;
    using wdft::math::detail::sumSeries;

    /** tanh (x) / x in extended precision for x >= 0, for building the table. */
    constexpr long double constTanhOverX (long double x)
    {
        // e^(-2x) - 1 summed on its own near 0, where 1 - e^(-2x) would cancel.
        constexpr long double smallArgument = 0.5L;
        long double term = 1;
        int k = 0;
        const auto expm1 = x < smallArgument ? sumSeries (0, [&] {
            term *= -2 * x / ++k;
            return term;
        })
                                             : constExp (-2 * x) - 1;
        return x == 0 ? 1 : -expm1 / (2 + expm1) / x;
    }

    /** The knee z / (1 + z^2.2)^(1/2.2) in extended precision, as a function of l = ln z. */
    constexpr long double constKneeOfLog (long double l)
    {
        // ln knee = min (l, 0) - ln (1 + e^(-2.2 |l|)) / 2.2: no term grows beyond 1.
        const auto magnitude = l < 0 ? -l : l;
        const auto smaller = l < 0 ? l : 0;
        return constExp (smaller - constLog (1 + constExp (-kneeExponent * magnitude)) / kneeExponent);
    }

    static constexpr double tanhTableEnd = 20.0; // 1 - tanh (20) is below the rounding of 1
    static constexpr int tanhSegmentsPerUnit = 8;
    static constexpr wdft::PiecewisePolynomial<8, static_cast<std::size_t> (tanhTableEnd * tanhSegmentsPerUnit)> tanhOverX {
        constTanhOverX, 0.0, tanhSegmentsPerUnit
    };

    // Below the table the knee is z to the last bit, above it 1.
    static constexpr double kneeTableStart = -18.0;
    static constexpr double kneeTableEnd = 17.0;
    static constexpr int kneeSegmentsPerUnit = 8;
    static constexpr wdft::PiecewisePolynomial<8, static_cast<std::size_t> ((kneeTableEnd - kneeTableStart) * kneeSegmentsPerUnit)>
        kneeOfLog { constKneeOfLog, kneeTableStart, kneeSegmentsPerUnit };
} // namespace detail

/** tanh (x) per lane; exactly 0 for x = 0 and odd. */
template <typename T>
[[gnu::always_inline]] inline T tanh (T x)
{
    const auto magnitude = wdft::lanes::abs (x);
    return wdft::lanes::select (magnitude < T (detail::tanhTableEnd), x * detail::tanhOverX (magnitude),
                                wdft::lanes::copysign (T (1), x));
}

/** The knee z / (1 + z^2.2)^(1/2.2) per lane for z > 0: rises as z, bends into 1. Other z give
    values of no meaning, but no fault. */
template <typename T>
[[gnu::always_inline]] inline T knee (T z)
{
    const auto logZ = wdft::math::log (z);
    return wdft::lanes::select (logZ < T (detail::kneeTableStart), z,
                                detail::kneeOfLog (wdft::lanes::min (logZ, T (detail::kneeTableEnd))));
}
} // namespace amp_dsp::curve_math
