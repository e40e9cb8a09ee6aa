#pragma once

#include "wdft/Lanes.h"

#include <array>
#include <cstdint>

/** Inline natural logarithm and exponential accurate to about one unit in the last place, per lane
    of a double or a Double2: the diode and valve curves of two channels run in one register, where
    a library call would take one lane at a time. */
namespace wdft::math
{
namespace detail
{
static constexpr long double ln2 = 0.693147180559945309417232121458176568L;

static constexpr int maximumSeriesTerms = 64;

/** Natural logarithm in extended precision, evaluated by the compiler to build the tables. */
constexpr long double constLog (long double x)
{
    // x = 2^e m with m in [sqrt (1/2), sqrt (2)): log m = 2 atanh (s), s = (m - 1) / (m + 1),
    // |s| < 0.172, so the series converges fast; it is summed until a term no longer counts.
    constexpr long double sqrtTwo = 1.414213562373095048801688724209698079L;
    int exponent = 0;

    while (x >= sqrtTwo)
    {
        x /= 2;
        ++exponent;
    }

    while (x < sqrtTwo / 2)
    {
        x *= 2;
        --exponent;
    }

    const auto s = (x - 1) / (x + 1);
    auto power = s;
    auto atanh = s;

    for (int k = 3; k < 2 * maximumSeriesTerms; k += 2)
    {
        power *= s * s;
        const auto next = atanh + power / k;

        if (next == atanh)
            break;

        atanh = next;
    }

    return 2 * atanh + exponent * ln2;
}

/** Exponential in extended precision, evaluated by the compiler to build the tables. */
constexpr long double constExp (long double x)
{
    // x = n ln2 + r with |r| <= ln2 / 2: e^x = 2^n e^r, the series summed until a term no
    // longer counts.
    const auto n = static_cast<int> (x / ln2 + (x < 0 ? -0.5L : 0.5L));
    const auto r = x - n * ln2;
    long double term = 1;
    long double result = 1;

    for (int k = 1; k < maximumSeriesTerms; ++k)
    {
        term *= r / k;
        const auto next = result + term;

        if (next == result)
            break;

        result = next;
    }

    for (int i = 0; i < n; ++i)
        result *= 2;

    for (int i = 0; i > n; --i)
        result /= 2;

    return result;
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
static constexpr double twoToTheMantissaBits = 4503599627370496.0; // 2^52

/** A whole number below 2^52, given as bits, as a double: exact. */
template <typename Bits>
auto wholeNumber (Bits n)
{
    return lanes::fromBits (n | lanes::bitsOf (twoToTheMantissaBits)) - twoToTheMantissaBits;
}
} // namespace detail

/** Below this exp returns 0 (the true value is at most about 3e-308). */
static constexpr double expMinArgument = -708.0;
/** Above this exp returns exp (709), close to the largest double; the callers never get there. */
static constexpr double expMaxArgument = 709.0;

/** e^x per lane for finite x, within about 1 ulp; 0 below expMinArgument and for NaN. */
template <typename Number>
[[gnu::always_inline]] inline lanes::LaneOf<Number> exp (Number argument)
{
    using T = lanes::LaneOf<Number>;
    T x = argument;
    const auto inRange = x > T (expMinArgument);
    x = lanes::min (x, T (expMaxArgument));

    // x = (32 m + j) ln2/32 + r with |r| <= ln2/64: e^x = 2^m * 2^(j/32) * e^r.
    static constexpr double stepsPerUnit = static_cast<double> (detail::expTableSize / detail::ln2);
    static constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const auto shifted = x * stepsPerUnit + roundingShift;
    const auto steps = shifted - roundingShift;
    const auto r = (x - steps * detail::expStepSplit.head) - steps * detail::expStepSplit.tail;

    // Taylor series of e^r to r^6: the first term left out is below 4e-18.
    // Evaluated in pairs of terms (Estrin) to keep the dependency chain short.
    static constexpr double c2 = 1.0 / 2, c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120, c6 = 1.0 / 720;
    const auto r2 = r * r;
    const auto series = (r + r2 * c2) + r2 * r * ((c3 + r * c4) + r2 * (c5 + r * c6));

    // The step count n sits in the low bits of the shifted sum; m = (n - j) / 32 goes straight into
    // the exponent field.
    const auto stepCount = lanes::bitsOf (shifted) - lanes::bitsOf (roundingShift);
    const auto j = stepCount & std::uint64_t (detail::expTableSize - 1);
    const auto scale = lanes::fromBits (((stepCount - j) << (detail::mantissaBits - detail::expTableBits)) + detail::bitsOfOne);
    const auto tableValue = lanes::gather (detail::expTable.data(), j);
    return lanes::select (inRange, (tableValue + tableValue * series) * scale, T (0));
}

/** Natural logarithm per lane of a positive normal x, within about 2e-16 absolute. */
template <typename Number>
[[gnu::always_inline]] inline lanes::LaneOf<Number> log (Number x)
{
    const auto bits = lanes::bitsOf (lanes::LaneOf<Number> (x));
    const auto exponent = detail::wholeNumber ((bits >> detail::mantissaBits) & detail::exponentMask) - detail::exponentBias;
    const auto mantissa = bits & detail::mantissaMask;
    const auto j = mantissa >> (detail::mantissaBits - detail::logTableBits);
    const auto m = lanes::fromBits (mantissa | detail::bitsOfOne); // in [1, 2)

    // log m = log c_j + log (1 + r), |r| <= 1/128; series to r^7, the first term left out below 2e-18.
    const auto r = m * lanes::gather (detail::logTable.inverseCentre.data(), j) - 1.0;
    // Evaluated in pairs of terms (Estrin) to keep the dependency chain short.
    static constexpr double c2 = -1.0 / 2, c3 = 1.0 / 3, c4 = -1.0 / 4, c5 = 1.0 / 5, c6 = -1.0 / 6, c7 = 1.0 / 7;
    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto log1p = r + r2 * ((c2 + r * c3) + r2 * (c4 + r * c5) + r4 * (c6 + r * c7));

    return exponent * detail::ln2Split.head
           + (lanes::gather (detail::logTable.logOfCentre.data(), j) + (exponent * detail::ln2Split.tail + log1p));
}
} // namespace wdft::math
