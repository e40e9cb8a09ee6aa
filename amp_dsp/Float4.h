#pragma once

#include <emmintrin.h>

#include <cstddef>

namespace amp_dsp
{
/** Four floats in one SSE register, computed together: four neighbouring points of a transform,
    four consecutive outputs of a filter or four channels of one.
    Every operation is the IEEE operation of each lane. */
struct Float4
{
    static constexpr std::size_t laneCount = 4;

    __m128 value;

    Float4() : value (_mm_setzero_ps()) {}

    /** All lanes set to the same value; implicit, so that constants mix with lanes as with floats. */
    Float4 (float all) : value (_mm_set1_ps (all)) {}

    /** Wraps a register. */
    explicit Float4 (__m128 raw) : value (raw) {}

    /** Lanes p[0] .. p[3], from memory of any alignment. */
    static Float4 load (const float* p) { return Float4 (_mm_loadu_ps (p)); }

    /** Writes the lanes to p[0] .. p[3], at any alignment. */
    void store (float* p) const { _mm_storeu_ps (p, value); }
};

inline Float4 operator+ (Float4 a, Float4 b) { return Float4 (_mm_add_ps (a.value, b.value)); }
inline Float4 operator- (Float4 a, Float4 b) { return Float4 (_mm_sub_ps (a.value, b.value)); }
inline Float4 operator* (Float4 a, Float4 b) { return Float4 (_mm_mul_ps (a.value, b.value)); }

/** The lanes in the opposite order. */
inline Float4 reversed (Float4 a) { return Float4 (_mm_shuffle_ps (a.value, a.value, _MM_SHUFFLE (0, 1, 2, 3))); }
} // namespace amp_dsp
