#pragma once

#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

namespace wdft
{
/** Which lanes of a Double2 comparison held: each lane all ones or all zeros. */
struct Double2Mask
{
    __m128d bits;
};

/** The raw bits of two doubles as two unsigned 64-bit integers, for the exponent and mantissa work
    of the kit's exp, log and table lookups. */
struct Bits2
{
    __m128i bits;

    /** Wraps a register. */
    explicit Bits2 (__m128i raw) : bits (raw) {}

    /** Both lanes set to the same value; implicit, so that constants mix with lanes. */
    Bits2 (std::uint64_t both) : bits (_mm_set1_epi64x (static_cast<long long> (both))) {}

    /** The value of one lane. */
    std::uint64_t lane (std::size_t index) const
    {
        const auto chosen = index == 0 ? bits : _mm_unpackhi_epi64 (bits, bits);
        return static_cast<std::uint64_t> (_mm_cvtsi128_si64 (chosen));
    }
};

/** Two doubles in one SSE2 register, computed together: lane 0 and lane 1 are two independent
    signals (the engine's two audio channels) that share all element values. Every operation is
    the IEEE operation of each lane, so a lane's result is bit for bit that of plain doubles. */
struct Double2
{
    __m128d value;

    Double2() : value (_mm_setzero_pd()) {}

    /** Both lanes set to the same value; implicit, so that constants mix with lanes as with doubles. */
    Double2 (double both) : value (_mm_set1_pd (both)) {}

    /** Lane 0 and lane 1. */
    Double2 (double lane0, double lane1) : value (_mm_set_pd (lane1, lane0)) {}

    /** Wraps a register. */
    explicit Double2 (__m128d raw) : value (raw) {}

    /** The value of one lane. */
    double lane (std::size_t index) const
    {
        return _mm_cvtsd_f64 (index == 0 ? value : _mm_unpackhi_pd (value, value));
    }

    Double2& operator+= (Double2 other) { return *this = Double2 (_mm_add_pd (value, other.value)); }
    Double2& operator-= (Double2 other) { return *this = Double2 (_mm_sub_pd (value, other.value)); }
    Double2& operator*= (Double2 other) { return *this = Double2 (_mm_mul_pd (value, other.value)); }
    Double2& operator/= (Double2 other) { return *this = Double2 (_mm_div_pd (value, other.value)); }
};

inline Double2 operator+ (Double2 a, Double2 b) { return Double2 (_mm_add_pd (a.value, b.value)); }
inline Double2 operator- (Double2 a, Double2 b) { return Double2 (_mm_sub_pd (a.value, b.value)); }
inline Double2 operator* (Double2 a, Double2 b) { return Double2 (_mm_mul_pd (a.value, b.value)); }
inline Double2 operator/ (Double2 a, Double2 b) { return Double2 (_mm_div_pd (a.value, b.value)); }
inline Double2 operator- (Double2 a) { return Double2 (_mm_xor_pd (a.value, _mm_set1_pd (-0.0))); }

inline Double2Mask operator<(Double2 a, Double2 b) { return { _mm_cmplt_pd (a.value, b.value) }; }
inline Double2Mask operator<= (Double2 a, Double2 b) { return { _mm_cmple_pd (a.value, b.value) }; }
inline Double2Mask operator> (Double2 a, Double2 b) { return { _mm_cmpgt_pd (a.value, b.value) }; }
inline Double2Mask operator>= (Double2 a, Double2 b) { return { _mm_cmpge_pd (a.value, b.value) }; }
inline Double2Mask operator== (Double2 a, Double2 b) { return { _mm_cmpeq_pd (a.value, b.value) }; }

inline Double2Mask operator&& (Double2Mask a, Double2Mask b) { return { _mm_and_pd (a.bits, b.bits) }; }
inline Double2Mask operator|| (Double2Mask a, Double2Mask b) { return { _mm_or_pd (a.bits, b.bits) }; }
inline Double2Mask operator!(Double2Mask a) { return { _mm_xor_pd (a.bits, _mm_castsi128_pd (_mm_set1_epi32 (-1))) }; }

inline Bits2 operator& (Bits2 a, Bits2 b) { return Bits2 (_mm_and_si128 (a.bits, b.bits)); }
inline Bits2 operator| (Bits2 a, Bits2 b) { return Bits2 (_mm_or_si128 (a.bits, b.bits)); }
inline Bits2 operator+ (Bits2 a, Bits2 b) { return Bits2 (_mm_add_epi64 (a.bits, b.bits)); }
inline Bits2 operator- (Bits2 a, Bits2 b) { return Bits2 (_mm_sub_epi64 (a.bits, b.bits)); }
inline Bits2 operator<< (Bits2 a, int count) { return Bits2 (_mm_slli_epi64 (a.bits, count)); }
inline Bits2 operator>> (Bits2 a, int count) { return Bits2 (_mm_srli_epi64 (a.bits, count)); }
} // namespace wdft
