// Pins down the tables over binades: a function smooth in ln x is reproduced within the error its
// degree allows, at the edges of binades and of their eighths, and at both ends of the range;
// lanes give the scalar values; any argument, NaN included, reads inside the table.
#include "wdft/BinadePolynomial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Its poles at +-i, 1 away from the eighths of the binade [1, 2), allow degree 8 about 4e-14 there.
constexpr long double saturating (long double x) { return x / (1 + x * x); }

// From 2^-4 to 2^6.
constexpr wdft::BinadePolynomial<8, -4, 10> table { saturating };

double exact (double x) { return static_cast<double> (saturating (x)); }
} // namespace

TEST (BinadePolynomial, FollowsTheFunctionAcrossTheWholeRange)
{
    EXPECT_EQ (table.first(), 1.0 / 16);
    EXPECT_EQ (table.last(), 64.0);
    double worst = 0;

    for (double x = 1.0 / 16; x <= 64; x *= 1.0001)
        worst = std::max (worst, std::abs (table (x) - exact (x)) / exact (x));

    // Binade edges, the eighths within them and their neighbours.
    for (int e = -4; e <= 6; ++e)
        for (int k = 0; k < 8; ++k)
        {
            const auto x = std::ldexp (1.0 + k / 8.0, e);

            for (const auto probe : { std::nextafter (x, 0.0), x, std::nextafter (x, 100.0) })
                if (probe >= table.first() && probe <= table.last())
                    worst = std::max (worst, std::abs (table (probe) - exact (probe)) / exact (probe));
        }

    EXPECT_LT (worst, 1e-13);
}

TEST (BinadePolynomial, LanesGiveTheScalarValues)
{
    for (double x = 1.0 / 16; x <= 64; x *= 1.0137)
    {
        const auto lanes = table (wdft::Double2 (x, 4 / x));
        EXPECT_EQ (lanes.lane (0), table (x));
        EXPECT_EQ (lanes.lane (1), table (4 / x));
    }
}

TEST (BinadePolynomial, ArgumentsOutsideTheRangeCountAsItsEnds)
{
    for (const double x : { -1e300, -1.0, 0.0, 1e-300, 1.0 / 32 })
        EXPECT_EQ (table (x), table (table.first())) << x;

    for (const double x : { 65.0, 1e300, HUGE_VAL })
        EXPECT_EQ (table (x), table (table.last())) << x;

    EXPECT_EQ (table (std::nan ("")), table (table.first()));
    EXPECT_EQ (table (wdft::Double2 (std::nan (""), 1e300)).lane (1), table (table.last()));
}
