// Pins down the accuracy of the kit's Wright omega function and of the inline logarithm and
// exponential it is built on, against values converged in extended precision; omega along a line,
// as the diode roots call it, gives omega of the line's value in one lane and in two.
#include "wdft/Omega.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
long double convergedOmega (long double x)
{
    auto w = x < 1 ? std::exp (x) : x - std::log (x);

    for (int k = 0; k < 100; ++k)
        w -= (w + std::log (w) - x) * w / (1 + w);

    return w;
}

// A double x carries a rounding of about 1.1e-16 |x|; w inherits it scaled by 1 / (1 + w), so no
// double-precision omega can be more accurate than this bound allows.
double omegaErrorInUnitsOfInputRounding (double x)
{
    const auto exact = convergedOmega (x);
    const auto relative = std::abs ((wdft::omega (x) - exact) / exact);
    return static_cast<double> (relative / (1 + std::abs (x) / (1 + exact)));
}
} // namespace

TEST (Omega, MatchesConvergedValueOverTheWholeRange)
{
    double worst = 0;

    for (double x = -700; x < 700; x += 0.000731)
        worst = std::max (worst, omegaErrorInUnitsOfInputRounding (x));

    EXPECT_LT (worst, 5e-16);
}

TEST (Omega, IsAccurateAtTableEdgesAndBranchPoints)
{
    for (const double x : { -40.0, -39.999999, -40.000001, 39.999999, 40.0, 40.000001, -36.0, 28.0, 0.0, 1.0, -1e-300 })
        EXPECT_LT (omegaErrorInUnitsOfInputRounding (x), 5e-16) << "x = " << x;
}

TEST (Omega, IsGoodToAFewUlpsAroundTheDiodeRestPoints)
{
    // A valve grid at rest puts the diode near x = -8.6, the power-stage pair near -6.9; silence
    // comes out as exactly 0 only if omega is right there to about 5e-15 relative.
    double worst = 0;

    for (double x = -10; x < -5; x += 1.3e-5)
    {
        const auto exact = convergedOmega (x);
        worst = std::max (worst, static_cast<double> (std::abs ((wdft::omega (x) - exact) / exact)));
    }

    EXPECT_LT (worst, 3e-15);
}

TEST (Omega, FollowsExpBelowAndTheLineAbove)
{
    EXPECT_DOUBLE_EQ (wdft::omega (-100), std::exp (-100.0));
    EXPECT_EQ (wdft::omega (-800), 0.0);
    EXPECT_NEAR (wdft::omega (500), 500 - std::log (500.0) + std::log (500.0) / 500, 1e-4);
}

TEST (Omega, AlongALineIsOmegaOfItsValue)
{
    // The diodes' slopes and offsets; v runs through the table and out of both of its ends, and
    // the second lane, offset from the first, leaves the table at other places. The sum may
    // round once or twice: that moves w by a few units of x's last place, a wrong segment or
    // coordinate by far more.
    struct Line
    {
        double slope, offset;
    };

    for (const auto line : { Line { 1 / 0.11, -8.6 }, Line { 1 / 0.27, -6.9 }, Line { -1 / 0.27, -6.9 } })
    {
        for (double v = -20; v < 20; v += 0.00917)
        {
            const auto second = v + 3.7;
            const auto expected = wdft::omega (line.offset + line.slope * v);
            const auto tolerance = 1e-14 * expected;
            EXPECT_NEAR (wdft::omegaAlong (v, line.slope, line.offset), expected, tolerance) << "v = " << v;

            const auto both = wdft::omegaAlong (wdft::Double2 (v, second), wdft::Double2 (line.slope), wdft::Double2 (line.offset));
            EXPECT_NEAR (both.lane (0), expected, tolerance) << "v = " << v;
            const auto expectedSecond = wdft::omega (line.offset + line.slope * second);
            EXPECT_NEAR (both.lane (1), expectedSecond, 1e-14 * expectedSecond) << "v = " << second;
        }
    }
}

TEST (InlineMath, LogMatchesExtendedPrecision)
{
    double worst = 0;

    for (double x = 1e-300; x < 1e300; x *= 1.000123)
    {
        const auto exact = std::log (static_cast<long double> (x));
        worst = std::max (worst, static_cast<double> (std::abs (wdft::math::log (x) - exact) / std::max (1.0L, std::abs (exact))));
    }

    EXPECT_LT (worst, 3e-16);
}

TEST (InlineMath, ExpMatchesExtendedPrecision)
{
    double worst = 0;

    for (double x = -707.9; x < 709; x += 0.000987)
    {
        const auto exact = std::exp (static_cast<long double> (x));
        worst = std::max (worst, static_cast<double> (std::abs ((wdft::math::exp (x) - exact) / exact)));
    }

    EXPECT_LT (worst, 3e-16);
    EXPECT_EQ (wdft::math::exp (-710), 0.0);
    EXPECT_EQ (wdft::math::exp (std::nan ("")), 0.0);
}
