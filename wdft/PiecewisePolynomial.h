#pragma once

#include "wdft/Lanes.h"

#include <array>
#include <cstddef>

namespace wdft
{
namespace detail
{
/** cos (x) in extended precision for |x| <= pi, evaluated by the compiler. */
constexpr long double constCos (long double x)
{
    constexpr int seriesTerms = 30;
    long double term = 1;
    long double sum = 1;

    for (int k = 1; k < seriesTerms; ++k)
    {
        term *= -x * x / ((2 * k - 1) * (2 * k));
        sum += term;
    }

    return sum;
}

static constexpr long double pi = 3.141592653589793238462643383279502884L;

/** n points, or the n coefficients of a polynomial, lowest power first. Plain arrays: the
        compiler evaluates these loops far faster than calls of std::array's accessors. */
template <std::size_t n>
struct ExtendedValues
{
    long double at[n];
};

/** The polynomial of degree n - 1 through the points (nodes, values). */
template <std::size_t n>
constexpr ExtendedValues<n> interpolate (const ExtendedValues<n>& nodes, ExtendedValues<n> divided)
{
    // Newton's divided differences, then the Newton form expanded into powers.
    for (std::size_t j = 1; j < n; ++j)
        for (auto i = n - 1; i >= j; --i)
            divided.at[i] = (divided.at[i] - divided.at[i - 1]) / (nodes.at[i] - nodes.at[i - j]);

    ExtendedValues<n> powers {};
    powers.at[0] = divided.at[n - 1];

    for (auto i = n - 1; i-- > 0;)
    {
        for (auto k = n - 1; k > 0; --k)
            powers.at[k] = powers.at[k - 1] - nodes.at[i] * powers.at[k];

        powers.at[0] = divided.at[i] - nodes.at[i] * powers.at[0];
    }

    return powers;
}

/** Horner-free evaluation in pairs of terms (Estrin): the dependency chain grows with the log
        of the number of coefficients, not with the number. */
template <typename T, std::size_t n>
[[gnu::always_inline]] inline T estrin (const std::array<T, n>& c, T t)
{
    if constexpr (n == 1)
    {
        return c[0];
    }
    else
    {
        std::array<T, (n + 1) / 2> pairs;

        for (std::size_t k = 0; k < n / 2; ++k)
            pairs[k] = c[2 * k] + t * c[2 * k + 1];

        if constexpr (n % 2 == 1)
            pairs[n / 2] = c[n - 1];

        return estrin (pairs, t * t);
    }
}

/** One polynomial of the given degree per row, lowest power first, in the row's own coordinate
        t in [0, 1), through f at the Chebyshev points of t; f (long double to long double) is
        evaluated by the compiler at x = xOf (row, t), increasing from row to row. */
template <std::size_t degree, std::size_t rowCount, typename Function, typename Place>
constexpr std::array<std::array<double, degree + 1>, rowCount> fitRows (Function f, Place xOf)
{
    constexpr std::size_t n = degree + 1;
    ExtendedValues<n> nodes {};

    for (std::size_t k = 0; k < n; ++k)
        nodes.at[k] = (1 - constCos (pi * static_cast<long double> (2 * k + 1) / (2 * n))) / 2;

    std::array<std::array<double, n>, rowCount> rows {};

    for (std::size_t row = 0; row < rowCount; ++row)
    {
        ExtendedValues<n> values {};

        for (std::size_t k = 0; k < n; ++k)
            values.at[k] = f (xOf (row, nodes.at[k]));

        const auto coefficients = interpolate (nodes, values);
        std::array<double, n> fitted {};

        for (std::size_t k = 0; k < n; ++k)
            fitted[k] = static_cast<double> (coefficients.at[k]);

        rows[row] = fitted;
    }

    return rows;
}
} // namespace detail

/** A smooth function tabulated as one polynomial of the given degree per segment of equal width,
    fitted by the compiler at the Chebyshev points of each segment. Evaluating it costs a table
    row and a few multiply-adds, with no division and no branch, per lane. */
template <std::size_t degree, std::size_t segmentCount>
class PiecewisePolynomial
{
public:
    /** Coefficients of one segment, lowest power first, in the segment's own coordinate t in [0, 1). */
    using Row = std::array<double, degree + 1>;

    /** Fits f (long double to long double, evaluated by the compiler, called with increasing x)
        from firstX on; segmentsPerUnit must be a power of two and firstX * segmentsPerUnit whole. */
    template <typename Function>
    constexpr PiecewisePolynomial (Function f, double firstX, double segmentsPerUnit)
        : start (firstX),
          perUnit (segmentsPerUnit),
          scaledStart (firstX * segmentsPerUnit),
          // One row more than the range holds: x at its very end may round into it.
          rows (detail::fitRows<degree, segmentCount + 1> (f, [firstX, segmentsPerUnit] (std::size_t segment, long double t) {
              return (static_cast<long double> (segment) + t) / segmentsPerUnit + firstX;
          }))
    {
    }

    /** First x of the table. */
    constexpr double first() const { return start; }

    /** End of the table: the function is tabulated for first() <= x <= last(). */
    constexpr double last() const { return start + static_cast<double> (segmentCount) / perUnit; }

    /** The tabulated function per lane for first() <= x <= last(). Any other x, NaN included, reads
        a row of the table and gives a value of no meaning. */
    template <typename T>
    [[gnu::always_inline]] T operator() (T x) const
    {
        // x times a power of two is exact, and so is the segment coordinate formed from it.
        const auto scaled = x * perUnit;
        return evaluate (scaled, lanes::min (T (static_cast<double> (segmentCount)), lanes::max (T (0), scaled - scaledStart)));
    }

    /** The same for x known to lie in [first(), last()): the clamp that keeps other x inside the
        table is left out of the path. */
    template <typename T>
    [[gnu::always_inline]] T withinRange (T x) const
    {
        const auto scaled = x * perUnit;
        return evaluate (scaled, scaled - scaledStart);
    }

    /** The same at x = offset + slope v, known to lie in [first(), last()]: the segment's position
        is one multiply-add after v instead of one after x. */
    template <typename T>
    [[gnu::always_inline]] T withinRangeAlong (T v, T slope, T offset) const
    {
        // Scaling by a power of two commutes with rounding: the first sum is x * perUnit exactly.
        const auto scaledSlope = slope * perUnit;
        return evaluate (v * scaledSlope + offset * perUnit, v * scaledSlope + (offset * perUnit - scaledStart));
    }

private:
    /** The polynomial of the segment at position (scaled x minus the table's scaled start). */
    template <typename T>
    [[gnu::always_inline]] T evaluate (T scaled, T position) const
    {
        const auto whole = lanes::truncate (position);
        const auto t = scaled - (whole + scaledStart);
        return detail::estrin (lanes::gatherRow (rows.data(), lanes::truncatedIndex (position)), t);
    }

    double start;
    double perUnit;
    double scaledStart;
    std::array<Row, segmentCount + 1> rows;
};

/** PiecewisePolynomial (f, firstX, segmentsPerUnit), as a constant that depends on the template
    parameter Holder: a table that a class template Holder keeps with it is then fitted only where
    that template is used, instead of in every file that sees it. */
template <std::size_t degree, std::size_t segmentCount, typename Holder, typename Function>
constexpr PiecewisePolynomial<degree, segmentCount> fitFor (Function f, double firstX, double segmentsPerUnit)
{
    return { f, firstX, segmentsPerUnit };
}
} // namespace wdft
