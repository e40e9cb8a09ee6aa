// Pins down the compile-time fitted tables: a smooth function is reproduced within the error its
// degree and segment width allow, across segment edges and at both ends of the range; lanes give
// the scalar values; and any argument, NaN included, reads inside the table: just outside the
// range, the end rows' polynomials extended.
#include "wdft/PiecewisePolynomial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// e^(x/2) / (1 + x^2 / 16), fitted from -4 to 6 in segments of 1/4.
constexpr long double smooth (long double x)
{
    // e^(x/2) from its series: |x| / 2 <= 3 converges well within 60 terms.
    long double term = 1, sum = 1;

    for (int k = 1; k < 60; ++k)
    {
        term *= x / 2 / k;
        sum += term;
    }

    return sum / (1 + x * x / 16);
}

constexpr wdft::PiecewisePolynomial<8, 40> table { smooth, -4.0, 4.0 };

double exact (double x) { return std::exp (x / 2) / (1 + x * x / 16); }
} // namespace

TEST (PiecewisePolynomial, FollowsTheFunctionAcrossTheWholeRange)
{
    EXPECT_EQ (table.first(), -4.0);
    EXPECT_EQ (table.last(), 6.0);
    double worst = 0;

    for (double x = -4; x <= 6; x += 1.0 / 1024 / 3)
        worst = std::max (worst, std::abs (table (x) - exact (x)) / exact (x));

    for (const double x : { -4.0, -3.75, 0.0, 0.25, 5.75, 6.0 })
        worst = std::max (worst, std::abs (table (x) - exact (x)) / exact (x));

    EXPECT_LT (worst, 1e-15);
}

TEST (PiecewisePolynomial, LanesGiveTheScalarValues)
{
    for (double x = -4; x <= 6; x += 0.0137)
    {
        const auto lanes = table (wdft::Double2 (x, 2 - x));
        EXPECT_EQ (lanes.lane (0), table (x));
        EXPECT_EQ (lanes.lane (1), table (2 - x));
    }
}

TEST (PiecewisePolynomial, ArgumentsOutsideTheRangeStayInsideTheTable)
{
    // A cubic is every row's polynomial, so any row of the table extends it beyond the range: a
    // value off the cubic is a row read from outside the table.
    constexpr auto cubic = [] (long double x) { return 1 + x / 2 - x * x * x / 64; };
    constexpr wdft::PiecewisePolynomial<8, 40> cubicTable { cubic, -4.0, 4.0 };

    for (const double x : { -5.0, -4.5, -4.01, 6.01, 6.5, 7.0 })
    {
        const auto expected = (double) cubic (x);
        EXPECT_NEAR (cubicTable (x), expected, 1e-9 * std::abs (expected)) << x;
        EXPECT_NEAR (cubicTable (wdft::Double2 (-x, x)).lane (1), expected, 1e-9 * std::abs (expected)) << x;
    }

    // Far out, and NaN, the values mean nothing, but they too are read from the first or last row
    // (the sanitizer builds would report a read beyond the table).
    volatile double sink = 0;

    for (const double x : { -1e300, 1e300, std::nan (""), HUGE_VAL, -HUGE_VAL })
        sink = table (x) + table (wdft::Double2 (x, -x)).lane (1);

    static_cast<void> (sink);
}
