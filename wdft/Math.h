#pragma once

#include <array>
#include <cstdint>
#include <cstring>

/** Inline natural logarithm and exponential accurate to about one unit in the last place. They let
    the compiler schedule the diode and valve curves of two channels together, where a library call
    would spill every live register. */
namespace wdft::math
{
namespace detail
{
    static constexpr long double ln2 = 0.693147180559945309417232121458176568L;

    /** Natural logarithm in extended precision, evaluated by the compiler to build the tables. */
    constexpr long double constLog (long double x)
    {
        int exponent = 0;

        while (x >= 2)
        {
            x /= 2;
            ++exponent;
        }

        while (x < 1)
        {
            x *= 2;
            --exponent;
        }

        // log m = 2 atanh (s) with s = (m - 1) / (m + 1), |s| < 1/3, so the series converges fast.
        constexpr int seriesTerms = 48;
        const auto s = (x - 1) / (x + 1);
        long double power = s;
        long double sum = 0;

        for (int k = 0; k < seriesTerms; ++k)
        {
            sum += power / (2 * k + 1);
            power *= s * s;
        }

        return 2 * sum + exponent * ln2;
    }

    /** Exponential in extended precision, evaluated by the compiler to build the tables. */
    constexpr long double constExp (long double x)
    {
        // Halve until |x| < 1/2, sum the series, then square back.
        int halvings = 0;

        while (x > 0.5L || x < -0.5L)
        {
            x /= 2;
            ++halvings;
        }

        constexpr int seriesTerms = 30;
        long double term = 1;
        long double sum = 1;

        for (int k = 1; k < seriesTerms; ++k)
        {
            term *= x / k;
            sum += term;
        }

        for (int k = 0; k < halvings; ++k)
            sum *= sum;

        return sum;
    }

    /** Splits c into a head with few significant bits (so that small integer multiples of it are
        exact) and the remainder. */
    struct SplitConstant
    {
        double head;
        double tail;
    };

    constexpr SplitConstant splitConstant (long double c, int fractionBits)
    {
        long double scale = 1;

        for (int k = 0; k < fractionBits; ++k)
            scale *= 2;

        const auto head = static_cast<long double> (static_cast<std::int64_t> (c * scale)) / scale;
        return { static_cast<double> (head), static_cast<double> (c - head) };
    }

    static constexpr int logTableBits = 6;
    static constexpr int logTableSize = 1 << logTableBits;

    /** Per mantissa interval: the reciprocal of its centre, and the exact logarithm of that
        reciprocal's rounded value, so that only one rounding enters the reduced argument. */
    struct LogTable
    {
        std::array<double, logTableSize> inverseCentre {};
        std::array<double, logTableSize> logOfCentre {};
    };

    constexpr LogTable makeLogTable()
    {
        LogTable table;

        for (int j = 0; j < logTableSize; ++j)
        {
            const auto centre = 1 + (j + 0.5L) / logTableSize;
            const auto inverse = static_cast<double> (1 / centre);
            table.inverseCentre[(std::size_t) j] = inverse;
            table.logOfCentre[(std::size_t) j] = static_cast<double> (-constLog (inverse));
        }

        return table;
    }

    static constexpr LogTable logTable = makeLogTable();

    static constexpr int expTableBits = 5;
    static constexpr int expTableSize = 1 << expTableBits;

    constexpr std::array<double, expTableSize> makeExpTable()
    {
        std::array<double, expTableSize> table {};

        for (int j = 0; j < expTableSize; ++j)
            table[(std::size_t) j] = static_cast<double> (constExp (j * ln2 / expTableSize));

        return table;
    }

    /** 2^(j / 32) for j = 0..31. */
    static constexpr std::array<double, expTableSize> expTable = makeExpTable();

    // The heads have at most 42 fraction bits, so exponent (or step count) times head is exact.
    static constexpr SplitConstant ln2Split = splitConstant (ln2, 42);
    static constexpr SplitConstant expStepSplit = splitConstant (ln2 / expTableSize, 42);

    static constexpr int mantissaBits = 52;
    static constexpr int exponentBias = 1023;
    static constexpr std::uint64_t exponentMask = 0x7ff;
    static constexpr std::uint64_t mantissaMask = (std::uint64_t (1) << mantissaBits) - 1;
    static constexpr std::uint64_t bitsOfOne = std::uint64_t (exponentBias) << mantissaBits;

    inline std::uint64_t bitsOf (double x)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    inline double fromBits (std::uint64_t bits)
    {
        double x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }
} // namespace detail

/** Below this exp returns 0 (the true value is at most about 3e-308). */
static constexpr double expMinArgument = -708.0;
/** Above this exp returns exp (709), close to the largest double; the callers never get there. */
static constexpr double expMaxArgument = 709.0;

/** e^x for finite x, within about 1 ulp; 0 below expMinArgument and for NaN. */
inline double exp (double x)
{
    if (! (x > expMinArgument))
        return 0.0;

    if (x > expMaxArgument)
        x = expMaxArgument;

    // x = (32 m + j) ln2/32 + r with |r| <= ln2/64: e^x = 2^m * 2^(j/32) * e^r.
    static constexpr double stepsPerUnit = static_cast<double> (detail::expTableSize / detail::ln2);
    static constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const auto steps = (x * stepsPerUnit + roundingShift) - roundingShift;
    const auto r = (x - steps * detail::expStepSplit.head) - steps * detail::expStepSplit.tail;

    // Taylor series of e^r to r^6: the first term left out is below 4e-18.
    // Evaluated in pairs of terms (Estrin) to keep the dependency chain short.
    static constexpr double c2 = 1.0 / 2, c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120, c6 = 1.0 / 720;
    const auto r2 = r * r;
    const auto series = (r + r2 * c2) + r2 * r * ((c3 + r * c4) + r2 * (c5 + r * c6));

    const auto stepCount = static_cast<std::int64_t> (steps);
    const auto j = stepCount & (detail::expTableSize - 1);
    const auto binaryExponent = (stepCount - j) / detail::expTableSize;
    const auto scale = detail::fromBits (static_cast<std::uint64_t> (binaryExponent + detail::exponentBias)
                                         << detail::mantissaBits);
    const auto tableValue = detail::expTable[(std::size_t) j];
    return (tableValue + tableValue * series) * scale;
}

/** Natural logarithm of a positive normal x, within about 2e-16 absolute. */
inline double log (double x)
{
    const auto bits = detail::bitsOf (x);
    const auto exponent = static_cast<double> (static_cast<int> ((bits >> detail::mantissaBits) & detail::exponentMask)
                                               - detail::exponentBias);
    const auto mantissa = bits & detail::mantissaMask;
    const auto j = static_cast<std::size_t> (mantissa >> (detail::mantissaBits - detail::logTableBits));
    const auto m = detail::fromBits (mantissa | detail::bitsOfOne); // in [1, 2)

    // log m = log c_j + log (1 + r), |r| <= 1/128; series to r^7, the first term left out below 2e-18.
    const auto r = m * detail::logTable.inverseCentre[j] - 1.0;
    // Evaluated in pairs of terms (Estrin) to keep the dependency chain short.
    static constexpr double c2 = -1.0 / 2, c3 = 1.0 / 3, c4 = -1.0 / 4, c5 = 1.0 / 5, c6 = -1.0 / 6, c7 = 1.0 / 7;
    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto log1p = r + r2 * ((c2 + r * c3) + r2 * (c4 + r * c5) + r4 * (c6 + r * c7));

    return exponent * detail::ln2Split.head
           + (detail::logTable.logOfCentre[j] + (exponent * detail::ln2Split.tail + log1p));
}
} // namespace wdft::math
