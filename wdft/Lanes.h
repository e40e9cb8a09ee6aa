#pragma once

#include "wdft/Double2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

/** The few operations that the kit and the engine need beyond arithmetic, for a plain double (one
    lane) and for Double2 (two lanes), so that one generic function serves both. Where a double
    would branch, lanes select. */
namespace wdft::lanes
{
/** What goes with a lane type: its comparison result, its raw bits and its number of lanes. */
template <typename T>
struct Traits;

template <>
struct Traits<double>
{
    using Mask = bool;
    using Bits = std::uint64_t;
    static constexpr std::size_t count = 1;
};

template <>
struct Traits<Double2>
{
    using Mask = Double2Mask;
    using Bits = Bits2;
    static constexpr std::size_t count = 2;
};

/** The result of comparing two T. */
template <typename T>
using MaskOf = typename Traits<T>::Mask;

/** The raw bits of a T, one unsigned 64-bit integer per lane. */
template <typename T>
using BitsOf = typename Traits<T>::Bits;

/** Number of lanes of T. */
template <typename T>
inline constexpr std::size_t count = Traits<T>::count;

/** The lane type that a number of type T is computed in: double for any arithmetic type. */
template <typename T>
using LaneOf = std::conditional_t<std::is_arithmetic_v<T>, double, T>;

/** void, named through T: a template that reads Holder<Deferred<T>> has the compiler build the
    holder only where that template is used, and once for all T. */
template <typename T>
using Deferred = std::conditional_t<std::is_same_v<T, T>, void, T>;

/** True for double and Double2. */
template <typename T, typename = void>
inline constexpr bool isLaneType = false;

template <typename T>
inline constexpr bool isLaneType<T, std::void_t<typename Traits<T>::Mask>> = true;

/** Per lane: a where the mask holds, else b. */
inline double select (bool mask, double a, double b) { return mask ? a : b; }

inline Double2 select (Double2Mask mask, Double2 a, Double2 b)
{
    return Double2 (_mm_or_pd (_mm_and_pd (mask.bits, a.value), _mm_andnot_pd (mask.bits, b.value)));
}

/** True when the mask holds in every lane. */
inline bool allOf (bool mask) { return mask; }

inline bool allOf (Double2Mask mask) { return _mm_movemask_pd (mask.bits) == 3; }

/** True when the mask holds in at least one lane. */
inline bool anyOf (bool mask) { return mask; }

inline bool anyOf (Double2Mask mask) { return _mm_movemask_pd (mask.bits) != 0; }

/** The smaller value per lane, as std::min: b if b < a, else a. */
inline double min (double a, double b) { return std::min (a, b); }

inline Double2 min (Double2 a, Double2 b) { return Double2 (_mm_min_pd (b.value, a.value)); }

/** The larger value per lane, as std::max: b if a < b, else a. */
inline double max (double a, double b) { return std::max (a, b); }

inline Double2 max (Double2 a, Double2 b) { return Double2 (_mm_max_pd (b.value, a.value)); }

/** v limited to [low, high] per lane, as std::clamp. */
template <typename T>
T clamp (T v, T low, T high)
{
    return min (max (v, low), high);
}

/** Magnitude per lane. */
inline double abs (double x) { return std::abs (x); }

inline Double2 abs (Double2 x) { return Double2 (_mm_andnot_pd (_mm_set1_pd (-0.0), x.value)); }

/** The magnitude of the first with the sign of the second, per lane. */
inline double copysign (double magnitude, double sign) { return std::copysign (magnitude, sign); }

inline Double2 copysign (Double2 magnitude, Double2 sign)
{
    const auto signBit = _mm_set1_pd (-0.0);
    return Double2 (_mm_or_pd (_mm_andnot_pd (signBit, magnitude.value), _mm_and_pd (signBit, sign.value)));
}

/** Lanes that are neither infinite nor NaN. */
inline bool isFinite (double x) { return std::isfinite (x); }

inline Double2Mask isFinite (Double2 x) { return abs (x) < Double2 (HUGE_VAL); }

/** x where it is finite, else 0, per lane. */
template <typename T>
T zeroIfNotFinite (T x)
{
    return select (isFinite (x), x, T (0));
}

/** The raw bits per lane. */
inline std::uint64_t bitsOf (double x)
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

inline Bits2 bitsOf (Double2 x) { return Bits2 (_mm_castpd_si128 (x.value)); }

/** The double per lane with these raw bits. */
inline double fromBits (std::uint64_t bits)
{
    double x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

inline Double2 fromBits (Bits2 bits) { return Double2 (_mm_castsi128_pd (bits.bits)); }

/** x rounded towards zero, per lane; |x| below 2^31. */
inline double truncate (double x) { return static_cast<double> (static_cast<int> (x)); }

inline Double2 truncate (Double2 x) { return Double2 (_mm_cvtepi32_pd (_mm_cvttpd_epi32 (x.value))); }

/** x rounded towards zero as an index, per lane; x in [0, 2^31). */
inline std::uint64_t truncatedIndex (double x) { return static_cast<std::uint64_t> (static_cast<int> (x)); }

inline Bits2 truncatedIndex (Double2 x) { return Bits2 (_mm_unpacklo_epi32 (_mm_cvttpd_epi32 (x.value), _mm_setzero_si128())); }

/** table[index] per lane. */
inline double gather (const double* table, std::uint64_t index) { return table[index]; }

inline Double2 gather (const double* table, Bits2 index)
{
    return Double2 (_mm_loadh_pd (_mm_load_sd (table + index.lane (0)), table + index.lane (1)));
}

/** Row rows[index] per lane, one T per column. */
template <std::size_t columns>
std::array<double, columns> gatherRow (const std::array<double, columns>* rows, std::uint64_t index)
{
    return rows[index];
}

template <std::size_t columns>
[[gnu::always_inline]] inline std::array<Double2, columns> gatherRow (const std::array<double, columns>* rows, Bits2 index)
{
    const auto& row0 = rows[index.lane (0)];
    const auto& row1 = rows[index.lane (1)];
    std::array<Double2, columns> result;

    // Two columns of each row per load, then regrouped by column: half the loads of one per value.
    for (std::size_t k = 0; k + 1 < columns; k += 2)
    {
        const auto pair0 = _mm_loadu_pd (&row0[k]);
        const auto pair1 = _mm_loadu_pd (&row1[k]);
        result[k] = Double2 (_mm_unpacklo_pd (pair0, pair1));
        result[k + 1] = Double2 (_mm_unpackhi_pd (pair0, pair1));
    }

    if constexpr (columns % 2 == 1)
        result[columns - 1] = Double2 (_mm_loadh_pd (_mm_load_sd (&row0[columns - 1]), &row1[columns - 1]));

    return result;
}

/** The value of one lane. */
inline double lane (double x, std::size_t) { return x; }

inline double lane (Double2 x, std::size_t index) { return x.lane (index); }

/** f applied to each lane on its own, for the rare cases that a lane must branch. */
template <typename Function>
double eachLane (double x, Function&& f)
{
    return f (x);
}

template <typename Function>
Double2 eachLane (Double2 x, Function&& f)
{
    return Double2 (f (x.lane (0)), f (x.lane (1)));
}
} // namespace wdft::lanes
