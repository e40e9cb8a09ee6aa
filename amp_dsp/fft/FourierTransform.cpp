#include "amp_dsp/fft/FourierTransform.h"

#include "amp_dsp/fft/FftLanes.h"
#include "amp_dsp/fft/Twiddle.h"

#include <algorithm>

namespace amp_dsp
{
namespace
{
using fft_lanes::Lanes;
using fft_lanes::loadSplit;
using fft_lanes::SplitComplex;
using Wide = Lanes<Float4>;

/** The even reals' transform is (Z[k] + conj Z[m - k]) / 2, the odd reals' (Z[k] - conj Z[m - k]) / 2i. */
static constexpr float half = 0.5f;

/** FourierTransform::interleaveInto's loop, Lanes<V>::count points a step. */
template <typename V>
void interleave (const float* re, const float* im, int count, float* output)
{
    for (auto k = 0; k < count; k += Lanes<V>::count)
        Lanes<V>::storeInterleaved (output + 2 * k, loadSplit<V> (re + k, im + k));
}

/** Bins 1 .. m - 1 of m pairs of reals x from Z, the transform of z[j] = x[2j] + i x[2j+1]: each
    k together with m - k, from E, the even reals' transform, and O, the odd reals'. */
template <typename V>
void binsFromPairs (const float* zRe, const float* zIm, const float* wRe, const float* wIm, int m, float* bins)
{
    for (auto k = 1; k <= m / 2; k += Lanes<V>::count)
    {
        const auto a = loadSplit<V> (zRe + k, zIm + k);
        const SplitComplex<V> b { Lanes<V>::loadDescending (zRe + m - k), Lanes<V>::loadDescending (zIm + m - k) };
        const SplitComplex<V> even { half * (a.re + b.re), half * (a.im - b.im) };
        const SplitComplex<V> odd { half * (a.im + b.im), half * (b.re - a.re) };
        const auto twiddledOdd = loadSplit<V> (wRe + k, wIm + k) * odd;

        // X[k] = E + w^k O and X[m - k] = conj (E - w^k O).
        Lanes<V>::storeInterleaved (bins + 2 * k, even + twiddledOdd);
        Lanes<V>::storeInterleavedDescending (bins + 2 * (m - k), { even.re - twiddledOdd.re, twiddledOdd.im - even.im });
    }
}

/** The inverse of binsFromPairs, times 2: 2 Z[k] = 2 E + 2 i O for k = 1 .. m - 1, from the bins
    X[k] and X[m - k] of the real signal. */
template <typename V>
void pairsFromBins (const float* bins, const float* wRe, const float* wIm, int m, float* pairs)
{
    for (auto k = 1; k <= m / 2; k += Lanes<V>::count)
    {
        const auto x = Lanes<V>::loadInterleaved (bins + 2 * k);
        const auto y = Lanes<V>::loadInterleavedDescending (bins + 2 * (m - k));
        const SplitComplex<V> even { x.re + y.re, x.im - y.im }; // X[k] + conj X[m - k] = 2 E
        const SplitComplex<V> twiceOdd { x.re - y.re, x.im + y.im }; // X[k] - conj X[m - k] = 2 w^k O
        const auto w = loadSplit<V> (wRe + k, wIm + k);
        const SplitComplex<V> odd { w.re * twiceOdd.re + w.im * twiceOdd.im, // conj (w^k) times the above
                                    w.re * twiceOdd.im - w.im * twiceOdd.re };

        // 2 Z[k] = 2 (E + i O) and 2 Z[m - k] = 2 (conj E + i conj O).
        Lanes<V>::storeInterleaved (pairs + 2 * k, { even.re - odd.im, even.im + odd.re });
        Lanes<V>::storeInterleavedDescending (pairs + 2 * (m - k), { even.re + odd.im, odd.re - even.im });
    }
}
} // namespace

FourierTransform::FourierTransform (int sizeToUse)
    : size (sizeToUse), encoding (availableEncoding (Encoding::avx2Fma)), points (sizeToUse), pairs (std::max (1, sizeToUse / 2))
{
    for (auto k = 0; k <= size / 4; ++k)
    {
        const auto w = twiddle (k, size);
        splitRe.push_back ((float) w.real());
        splitIm.push_back ((float) w.imag());
    }
}

void FourierTransform::setEncoding (Encoding wanted) noexcept
{
    encoding = availableEncoding (wanted);
}

void FourierTransform::forward (const float* input, float* output) noexcept
{
    points.transform (input, false, encoding);
    interleaveInto (points.real(), points.imag(), size, output);
}

void FourierTransform::inverse (const float* input, float* output) noexcept
{
    points.transform (input, true, encoding);
    interleaveInto (points.imag(), points.real(), size, output);
}

void FourierTransform::forwardReal (const float* input, float* output) noexcept
{
    if (size == 1)
    {
        output[0] = input[0];
        output[1] = 0.0f;
        return;
    }

    pairs.transform (input, false, encoding);

    const auto m = pairs.getSize();
    const auto* zRe = pairs.real();
    const auto* zIm = pairs.imag();

    // Bins 0 and m are real: the sum of the even reals plus, and minus, the sum of the odd ones.
    output[0] = zRe[0] + zIm[0];
    output[1] = 0.0f;
    output[2 * m] = zRe[0] - zIm[0];
    output[2 * m + 1] = 0.0f;

    runIn (encoding, [&] {
        if (m / 2 < Wide::count)
            binsFromPairs<float> (zRe, zIm, splitRe.data(), splitIm.data(), m, output);
        else
            binsFromPairs<Float4> (zRe, zIm, splitRe.data(), splitIm.data(), m, output);
    });
}

void FourierTransform::inverseReal (const float* input, float* output) noexcept
{
    if (size == 1)
    {
        output[0] = input[0];
        return;
    }

    const auto m = pairs.getSize();

    // 2 Z[0] = (X[0] + X[m]) + i (X[0] - X[m]), bins 0 and m taken as real. Read before the
    // first pair is written, which in place overwrites bin 0.
    const auto dc = input[0];
    const auto nyquist = input[2 * m];
    output[0] = dc + nyquist;
    output[1] = dc - nyquist;

    runIn (encoding, [&] {
        if (m / 2 < Wide::count)
            pairsFromBins<float> (input, splitRe.data(), splitIm.data(), m, output);
        else
            pairsFromBins<Float4> (input, splitRe.data(), splitIm.data(), m, output);
    });

    // The m-point inverse of 2 Z is 2 m z, and z's parts are the signal's reals in turn.
    pairs.transform (output, true, encoding);
    interleaveInto (pairs.imag(), pairs.real(), m, output);
}

void FourierTransform::interleaveInto (const float* re, const float* im, int count, float* output) const noexcept
{
    runIn (encoding, [&] {
        if (count < Wide::count)
            interleave<float> (re, im, count, output);
        else
            interleave<Float4> (re, im, count, output);
    });
}
} // namespace amp_dsp
