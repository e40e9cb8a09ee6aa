#pragma once

#include "wdft/Math.h"
#include "wdft/PiecewisePolynomial.h"

/** The Wright omega function w(x): the real solution of w + ln w = x. The diode roots are solved
    in closed form with it. */
namespace wdft
{
namespace detail
{
static constexpr double omegaTableStart = -40.0; // below, w = e^x (1 - e^x) to the last bit
static constexpr double omegaTableEnd = 40.0; // above, the asymptotic series refined
static constexpr int omegaSegmentsPerUnit = 8;
static constexpr int omegaSegmentCount = static_cast<int> (omegaTableEnd - omegaTableStart) * omegaSegmentsPerUnit;
static constexpr int omegaDegree = 7; // with segments of 1/8: within about 4e-16 of the true w

/** w(x) in extended precision for increasing x, for building the table: from its power series
        about a centre a little ahead of x, whose coefficients follow from w' (1 + w) = w. The series
        converges within pi of any centre (the nearest singularities are at -1 +- i pi), so terms
        out to 0.15 away shrink by 0.05 each; a new centre is taken when x passes the old one. */
struct ConvergingOmega
{
    static constexpr std::size_t terms = 16;
    static constexpr long double reach = 0.15L;
    long double coefficients[terms] {};
    long double centre = 0;
    bool started = false;

    constexpr long double operator() (long double x)
    {
        if (! started || x > centre + reach)
            recentre (x + reach);

        return series (x);
    }

    constexpr long double series (long double x) const
    {
        const auto d = x - centre;
        long double sum = 0;

        for (auto k = terms; k-- > 0;)
            sum = sum * d + coefficients[k];

        return sum;
    }

    constexpr void recentre (long double newCentre)
    {
        // w + ln w is concave, so Newton's steps rise monotonically from below the root, and a
        // first step from above lands below it. The old series starts close by, the first
        // centre from exp or x - ln x.
        auto w = started ? series (newCentre) : newCentre < 1 ? math::detail::constExp (newCentre)
                                                              : newCentre - math::detail::constLog (newCentre);
        constexpr int maximumSteps = 60;

        for (int step = 0; step < maximumSteps; ++step)
        {
            const auto next = w - (w + math::detail::constLog (w) - newCentre) * w / (1 + w);

            if (next == w)
                break;

            w = next;
        }

        // With w = sum a_k d^k and w' = sum b_k d^k, b_k = (k + 1) a_(k+1):
        // b_k (1 + a_0) + sum_(j = 1..k) a_j b_(k-j) = a_k.
        long double slope[terms] {};
        coefficients[0] = w;

        for (std::size_t k = 0; k + 1 < terms; ++k)
        {
            auto sum = coefficients[k];

            for (std::size_t j = 1; j <= k; ++j)
                sum -= coefficients[j] * slope[k - j];

            slope[k] = sum / (1 + w);
            coefficients[k + 1] = slope[k] / static_cast<long double> (k + 1);
        }

        centre = newCentre;
        started = true;
    }
};

/** The fitted table, in a template so that the compiler fits it only where omega is used. */
template <typename Unused>
struct OmegaTable
{
    static constexpr auto fitted = fitFor<omegaDegree, omegaSegmentCount, OmegaTable> (ConvergingOmega {}, omegaTableStart,
                                                                                       omegaSegmentsPerUnit);
};

/** Starting value for x >= omegaTableEnd: w = x - L + L/x + L (L - 2) / (2 x^2), L = ln x,
        within 2e-6 relative there and better above. */
inline double omegaAsymptotic (double x)
{
    const auto logX = math::log (x);
    const auto inverseX = 1.0 / x;
    return x - logX + logX * inverseX * (1.0 + (logX - 2.0) * inverseX / 2);
}

/** One step of Fritsch's iteration, of fourth order: the starting error of about 2e-6 falls
        below the rounding of double precision. */
inline double refineOmega (double x, double w)
{
    static constexpr double twoThirds = 2.0 / 3.0;
    const auto residual = x - w - math::log (w);
    const auto onePlusW = 1.0 + w;
    const auto q = 2 * onePlusW * (onePlusW + twoThirds * residual);
    const auto relativeStep = residual * (q - residual) / (onePlusW * (q - 2 * residual));
    return w + w * relativeStep;
}

/** True when every lane of x lies in the table. */
template <typename T>
[[gnu::always_inline]] inline bool omegaWithinTable (T x)
{
    return lanes::allOf (x >= T (omegaTableStart) && x < T (omegaTableEnd));
}

/** w(x) with each lane on its own: exp below the table, the table, the refined asymptotic series
    above it. */
template <typename T>
T omegaEachLane (T x)
{
    const auto& table = OmegaTable<lanes::Deferred<T>>::fitted;

    return lanes::eachLane (x, [&table] (double lane) {
        if (lane < omegaTableStart)
        {
            const auto e = math::exp (lane);
            return e - e * e;
        }

        if (lane < omegaTableEnd)
            return table (lane);

        return refineOmega (lane, omegaAsymptotic (lane));
    });
}
} // namespace detail

/** Wright omega w(x) per lane, the solution of w + ln w = x, within a few units in the last place
    (measured in tests/wdft/OmegaTests.cpp). */
template <typename Number>
[[gnu::always_inline]] inline lanes::LaneOf<Number> omega (Number argument)
{
    using T = lanes::LaneOf<Number>;
    const T x = argument;

    // Lanes leave the table only for grid voltages of several volts.
    if (detail::omegaWithinTable (x))
        return detail::OmegaTable<lanes::Deferred<T>>::fitted.withinRange (x);

    return detail::omegaEachLane (x);
}

/** w (offset + slope v) per lane, as omega of that sum; within the table, the segment is found one
    multiply-add after v, not one after the sum. */
template <typename T>
[[gnu::always_inline]] inline T omegaAlong (T v, T slope, T offset)
{
    const auto x = offset + slope * v;

    if (detail::omegaWithinTable (x))
        return detail::OmegaTable<lanes::Deferred<T>>::fitted.withinRangeAlong (v, slope, offset);

    return detail::omegaEachLane (x);
}
} // namespace wdft
