#pragma once

#include "wdft/Math.h"

#include <array>
#include <cstddef>

/** The Wright omega function w(x): the real solution of w + ln w = x. The diode roots are solved
    in closed form with it. */
namespace wdft
{
namespace detail
{
    static constexpr double omegaTableStart = -36.0; // below, w = e^x (1 - e^x) to the last bit
    static constexpr double omegaTableEnd = 28.0; // above, the asymptotic series is close enough
    static constexpr int omegaSegmentsPerUnit = 4;
    static constexpr int omegaSegmentCount = static_cast<int> (omegaTableEnd - omegaTableStart) * omegaSegmentsPerUnit;

    /** Converged w(x) in extended precision, for building the table. */
    constexpr long double constOmega (long double x)
    {
        // Both starting points lie below the root, from where Newton's step rises monotonically.
        auto w = x < 1 ? math::detail::constExp (x) : x - math::detail::constLog (x);
        constexpr int newtonSteps = 40;

        for (int k = 0; k < newtonSteps; ++k)
            w -= (w + math::detail::constLog (w) - x) * w / (1 + w);

        return w;
    }

    /** Cubic per segment of width 1/4 (Hermite, from w and w' = w / (1 + w) at both ends), in the
        segment's own coordinate t in [0, 1): a starting value within about 2e-5 relative. */
    struct OmegaSegment
    {
        double c0, c1, c2, c3;
    };

    constexpr std::array<OmegaSegment, omegaSegmentCount> makeOmegaTable()
    {
        std::array<OmegaSegment, omegaSegmentCount> table {};
        constexpr long double width = 1.0L / omegaSegmentsPerUnit;
        auto left = constOmega (omegaTableStart);

        for (int i = 0; i < omegaSegmentCount; ++i)
        {
            const auto right = constOmega (omegaTableStart + (i + 1) * width);
            const auto leftSlope = width * left / (1 + left);
            const auto rightSlope = width * right / (1 + right);
            constexpr long double three = 3;
            table[(std::size_t) i] = { static_cast<double> (left),
                                       static_cast<double> (leftSlope),
                                       static_cast<double> (three * (right - left) - 2 * leftSlope - rightSlope),
                                       static_cast<double> (2 * (left - right) + leftSlope + rightSlope) };
            left = right;
        }

        return table;
    }

    static constexpr std::array<OmegaSegment, omegaSegmentCount> omegaTable = makeOmegaTable();

    /** Starting value from the table, for omegaTableStart <= x < omegaTableEnd. */
    inline double omegaFromTable (double x)
    {
        const auto position = (x - omegaTableStart) * omegaSegmentsPerUnit;
        const auto index = static_cast<int> (position);
        const auto t = position - index;
        const auto& s = omegaTable[(std::size_t) index];
        return (s.c0 + t * s.c1) + t * t * (s.c2 + t * s.c3);
    }

    /** Starting value for x >= omegaTableEnd: w = x - L + L/x + L (L - 2) / (2 x^2), L = ln x,
        within 2e-6 relative there and better above. */
    inline double omegaAsymptotic (double x)
    {
        const auto logX = math::log (x);
        const auto inverseX = 1.0 / x;
        return x - logX + logX * inverseX * (1.0 + (logX - 2.0) * inverseX / 2);
    }

    /** One step of Fritsch's iteration, of fourth order: the starting error of about 2e-5 falls below
        the rounding of double precision. */
    inline double refineOmega (double x, double w)
    {
        static constexpr double twoThirds = 2.0 / 3.0;
        const auto residual = x - w - math::log (w);
        const auto onePlusW = 1.0 + w;
        const auto q = 2 * onePlusW * (onePlusW + twoThirds * residual);
        const auto relativeStep = residual * (q - residual) / (onePlusW * (q - 2 * residual));
        return w + w * relativeStep;
    }
} // namespace detail

/** Wright omega w(x), the solution of w + ln w = x, within a few units in the last place
    (measured in tests/wdft/OmegaTests.cpp). */
inline double omega (double x)
{
    if (x < detail::omegaTableStart)
    {
        const auto e = math::exp (x);
        return e - e * e;
    }

    const auto start = x < detail::omegaTableEnd ? detail::omegaFromTable (x) : detail::omegaAsymptotic (x);
    return detail::refineOmega (x, start);
}
} // namespace wdft
