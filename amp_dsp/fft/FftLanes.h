#pragma once

#include "amp_dsp/Float4.h"

#include <cstddef>
#include <cstdint>

/** Complex numbers in split form and the loads and stores of the FFT, for a plain float (one lane,
    used by the smallest sizes) and for Float4 (four lanes), so that one generic butterfly or
    spectrum step serves both. A lane type's "descending" access runs from p towards lower
    addresses: lane l is the value l places below p. */
namespace amp_dsp::fft_lanes
{
/** Real and imaginary parts held apart, one value per lane each. */
template <typename V>
struct SplitComplex
{
    V re, im;
};

/** Lane by lane: the complex sum. */
template <typename V>
SplitComplex<V> operator+ (SplitComplex<V> a, SplitComplex<V> b)
{
    return { a.re + b.re, a.im + b.im };
}

/** Lane by lane: the complex difference. */
template <typename V>
SplitComplex<V> operator- (SplitComplex<V> a, SplitComplex<V> b)
{
    return { a.re - b.re, a.im - b.im };
}

/** Lane by lane: the complex product. */
template <typename V>
SplitComplex<V> operator* (SplitComplex<V> a, SplitComplex<V> b)
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}

/** The loads and stores of a lane type V; Lanes<Float4> has the functions that Lanes<float>
    documents, with four lanes. */
template <typename V>
struct Lanes;

template <>
struct Lanes<float>
{
    static constexpr int count = 1;

    /** Lane l from p[l]. */
    static float load (const float* p) { return *p; }

    /** Lane l from p[-l]. */
    static float loadDescending (const float* p) { return *p; }

    /** Lane l to p[l]. */
    static void store (float* p, float value) { *p = value; }

    /** Lane l from the (re, im) pair at p + 2 l. */
    static SplitComplex<float> loadInterleaved (const float* p) { return { p[0], p[1] }; }

    /** Lane l from the (re, im) pair at p - 2 l. */
    static SplitComplex<float> loadInterleavedDescending (const float* p) { return loadInterleaved (p); }

    /** Lane l to the (re, im) pair at p + 2 l. */
    static void storeInterleaved (float* p, SplitComplex<float> z)
    {
        p[0] = z.re;
        p[1] = z.im;
    }

    /** Lane l to the (re, im) pair at p - 2 l. */
    static void storeInterleavedDescending (float* p, SplitComplex<float> z) { storeInterleaved (p, z); }

    /** Lane l from the interleaved point number points[l] + offset. */
    static SplitComplex<float> gather (const float* interleaved, const std::uint32_t* points, std::size_t offset)
    {
        return loadInterleaved (interleaved + 2 * (std::size_t) points[0] + 2 * offset);
    }

    /** Lane l of a, b, c and d to p[4 l], p[4 l + 1], p[4 l + 2] and p[4 l + 3]. */
    static void storeTransposed (float* p, float a, float b, float c, float d)
    {
        p[0] = a;
        p[1] = b;
        p[2] = c;
        p[3] = d;
    }
};

template <>
struct Lanes<Float4>
{
    static constexpr int count = 4;

    static Float4 load (const float* p) { return Float4::load (p); }
    static Float4 loadDescending (const float* p) { return reversed (Float4::load (p - (count - 1))); }
    static void store (float* p, Float4 value) { value.store (p); }

    static SplitComplex<Float4> loadInterleaved (const float* p)
    {
        return deinterleave (_mm_loadu_ps (p), _mm_loadu_ps (p + count));
    }

    static SplitComplex<Float4> loadInterleavedDescending (const float* p)
    {
        const auto ascending = loadInterleaved (p - 2 * (count - 1));
        return { reversed (ascending.re), reversed (ascending.im) };
    }

    static void storeInterleaved (float* p, SplitComplex<Float4> z)
    {
        _mm_storeu_ps (p, _mm_unpacklo_ps (z.re.value, z.im.value));
        _mm_storeu_ps (p + count, _mm_unpackhi_ps (z.re.value, z.im.value));
    }

    static void storeInterleavedDescending (float* p, SplitComplex<Float4> z)
    {
        storeInterleaved (p - 2 * (count - 1), { reversed (z.re), reversed (z.im) });
    }

    static SplitComplex<Float4> gather (const float* interleaved, const std::uint32_t* points, std::size_t offset)
    {
        // Pointer arithmetic in full width, so that each lane's start is computed once for all offsets.
        const auto address = [&] (int lane) { return interleaved + 2 * (std::size_t) points[lane] + 2 * offset; };

        // Lanes and lane + 1, each point one 64-bit load: (re, im, re, im).
        const auto twoPoints = [&] (int lane) {
            const auto first = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (address (lane))));
            return _mm_loadh_pi (first, reinterpret_cast<const __m64*> (address (lane + 1)));
        };

        return deinterleave (twoPoints (0), twoPoints (2));
    }

    static void storeTransposed (float* p, Float4 a, Float4 b, Float4 c, Float4 d)
    {
        _MM_TRANSPOSE4_PS (a.value, b.value, c.value, d.value);
        a.store (p);
        b.store (p + count);
        c.store (p + 2 * count);
        d.store (p + 3 * count);
    }

private:
    /** Two registers of (re, im, re, im) as the real parts and the imaginary parts. */
    static SplitComplex<Float4> deinterleave (__m128 low, __m128 high)
    {
        return { Float4 (_mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0))),
                 Float4 (_mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1))) };
    }
};

/** Lane l from re[l] and im[l]. */
template <typename V>
SplitComplex<V> loadSplit (const float* re, const float* im)
{
    return { Lanes<V>::load (re), Lanes<V>::load (im) };
}

/** Lane l to re[l] and im[l]. */
template <typename V>
void storeSplit (float* re, float* im, SplitComplex<V> z)
{
    Lanes<V>::store (re, z.re);
    Lanes<V>::store (im, z.im);
}
} // namespace amp_dsp::fft_lanes
