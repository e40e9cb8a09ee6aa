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

    /** e^x - 1 in extended precision, summed on its own: near 0, e^x - 1 would cancel. */
    constexpr long double constExpMinusOne (long double x)
    {
        long double term = x;
        long double sum = x;

        for (int k = 2; k < wdft::math::detail::maximumSeriesTerms; ++k)
        {
            term *= x / k;
            const auto next = sum + term;

            if (next == sum)
                break;

            sum = next;
        }

        return sum;
    }

    /** tanh (x) / x in extended precision for x >= 0, for building the table. */
    constexpr long double constTanhOverX (long double x)
    {
        constexpr long double smallArgument = 0.5L;
        const auto expm1 = x < smallArgument ? constExpMinusOne (-2 * x) : constExp (-2 * x) - 1;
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

    // Below the table the knee is z to the last bit, above it 1.
    static constexpr double kneeTableStart = -18.0;
    static constexpr double kneeTableEnd = 17.0;
    static constexpr int kneeSegmentsPerUnit = 8;

    /** The fitted tables, in a template so that the compiler fits them only where a curve is used. */
    template <typename Unused>
    struct CurveTables
    {
        static constexpr std::size_t tanhSegments = static_cast<std::size_t> (tanhTableEnd * tanhSegmentsPerUnit);
        static constexpr std::size_t kneeSegments = static_cast<std::size_t> ((kneeTableEnd - kneeTableStart) * kneeSegmentsPerUnit);
        static constexpr auto tanhOverX = wdft::fitFor<8, tanhSegments, CurveTables> (constTanhOverX, 0.0, tanhSegmentsPerUnit);
        static constexpr auto kneeOfLog = wdft::fitFor<8, kneeSegments, CurveTables> (constKneeOfLog, kneeTableStart, kneeSegmentsPerUnit);
    };
} // namespace detail

/** tanh (x) per lane; exactly 0 for x = 0 and odd. */
template <typename T>
[[gnu::always_inline]] inline T tanh (T x)
{
    const auto magnitude = wdft::lanes::abs (x);
    const auto& table = detail::CurveTables<wdft::lanes::Deferred<T>>::tanhOverX;
    return wdft::lanes::select (magnitude < T (detail::tanhTableEnd), x * table (magnitude), wdft::lanes::copysign (T (1), x));
}

/** The knee z / (1 + z^2.2)^(1/2.2) per lane for z > 0: rises as z, bends into 1. Other z give
    values of no meaning, but no fault. */
template <typename T>
[[gnu::always_inline]] inline T knee (T z)
{
    const auto logZ = wdft::math::log (z);
    const auto& table = detail::CurveTables<wdft::lanes::Deferred<T>>::kneeOfLog;
    return wdft::lanes::select (logZ < T (detail::kneeTableStart), z, table (wdft::lanes::min (logZ, T (detail::kneeTableEnd))));
}
} // namespace amp_dsp::curve_math
