// Pins down the tabulated curves of the valve and power stages against extended precision: tanh
// within 1e-15 (exactly 0 at 0, odd, 1 in saturation), the knee z / (1 + z^2.2)^(1/2.2) within
// 1e-15 relative (z itself for small z, 1 for large), and lanes giving the scalar values.
#include "amp_dsp/engine/CurveMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace curve = amp_dsp::curve_math;

long double exactKnee (long double z) { return z / std::pow (1 + std::pow (z, 2.2L), 1 / 2.2L); }
} // namespace

TEST (CurveMath, TanhMatchesExtendedPrecision)
{
    double worst = 0;

    for (double x = -25; x < 25; x += 0.000713)
        worst = std::max (worst, static_cast<double> (std::abs (curve::tanh (x) - std::tanh (static_cast<long double> (x)))));

    EXPECT_LT (worst, 1e-15);
}

TEST (CurveMath, TanhIsExactlyZeroAtZeroOddAndOneInSaturation)
{
    EXPECT_EQ (curve::tanh (0.0), 0.0);

    for (const double x : { 1e-300, 0.01, 0.3, 2.5, 19.99, 20.0, 35.0, 1e300 })
        EXPECT_EQ (curve::tanh (-x), -curve::tanh (x)) << x;

    EXPECT_EQ (curve::tanh (20.0), 1.0);
    EXPECT_EQ (curve::tanh (-1e300), -1.0);
    EXPECT_NEAR (curve::tanh (1e-9) / 1e-9, 1.0, 1e-15);
}

TEST (CurveMath, KneeMatchesExtendedPrecision)
{
    double worst = 0;

    for (double z = 1e-12; z < 1e10; z *= 1.0000731)
        worst = std::max (worst, static_cast<double> (std::abs ((curve::knee (z) - exactKnee (z)) / exactKnee (z))));

    EXPECT_LT (worst, 1e-15);
    EXPECT_EQ (curve::knee (1e-12), 1e-12);
    EXPECT_EQ (curve::knee (1e12), 1.0);
}

TEST (CurveMath, LanesGiveTheScalarValues)
{
    for (double x = -22; x < 22; x += 0.0117)
    {
        const auto t = curve::tanh (wdft::Double2 (x, -0.5 * x));
        EXPECT_EQ (t.lane (0), curve::tanh (x));
        EXPECT_EQ (t.lane (1), curve::tanh (-0.5 * x));
        const auto z = std::exp (x);
        const auto k = curve::knee (wdft::Double2 (z, 1 / z));
        EXPECT_EQ (k.lane (0), curve::knee (z));
        EXPECT_EQ (k.lane (1), curve::knee (1 / z));
    }
}
