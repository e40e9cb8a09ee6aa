#pragma once

#include "wdft/BinadePolynomial.h"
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

/** The knee z / (1 + z^2.2)^(1/2.2) in extended precision for z > 0, for building the table. */
constexpr long double constKnee (long double z)
{
    // ln knee = min (l, 0) - ln (1 + e^(-2.2 |l|)) / 2.2 with l = ln z: no term grows beyond 1.
    const auto l = constLog (z);
    const auto magnitude = l < 0 ? -l : l;
    const auto smaller = l < 0 ? l : 0;
    return constExp (smaller - constLog (1 + constExp (-kneeExponent * magnitude)) / kneeExponent);
}

static constexpr double tanhTableEnd = 20.0; // 1 - tanh (20) is below the rounding of 1
static constexpr int tanhSegmentsPerUnit = 8;
static constexpr std::size_t tanhDegree = 8; // within about 5e-16

// Below the table (2^-26) the knee is z to the last bit, above it (2^25) 1.
static constexpr int kneeTableFirstExponent = -26;
static constexpr std::size_t kneeTableBinades = 51;
static constexpr std::size_t kneeDegree = 9; // in eighths of binades: within about 5e-16 relative

/** The fitted tables, in a template so that the compiler fits them only where a curve is used. */
template <typename Unused>
struct CurveTables
{
    static constexpr std::size_t tanhSegments = static_cast<std::size_t> (tanhTableEnd * tanhSegmentsPerUnit);
    static constexpr auto tanhOverX = wdft::fitFor<tanhDegree, tanhSegments, CurveTables> (constTanhOverX, 0.0, tanhSegmentsPerUnit);
    static constexpr auto knee = wdft::fitBinadesFor<kneeDegree, kneeTableFirstExponent, kneeTableBinades, CurveTables> (constKnee);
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
    const auto& table = detail::CurveTables<wdft::lanes::Deferred<T>>::knee;
    return wdft::lanes::select (z < T (table.first()), z, table (z));
}
} // namespace amp_dsp::curve_math
