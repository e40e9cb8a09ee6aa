#include "amp_dsp/fft/SplitComplexFft.h"

#include "amp_dsp/fft/FftLanes.h"
#include "amp_dsp/fft/Twiddle.h"

namespace amp_dsp
{
namespace
{
using fft_lanes::Lanes;
using fft_lanes::loadSplit;
using fft_lanes::SplitComplex;
using fft_lanes::storeSplit;
using Wide = Lanes<Float4>;

static constexpr int radix = 4;

/** Positions 1, 2 and 3 of a radix-4 butterfly take a twiddle; position 0 does not. */
static constexpr int twiddledPositions = radix - 1;

/** In bit-reversed storage, the points (mod 4) whose transform each position of a radix-4
    butterfly holds, which is also the power of w^k that the position is twiddled by. */
static constexpr int subsequenceAt[radix] = { 0, 2, 1, 3 };

/** A radix-4 pass's table per run of Wide::count neighbouring k: for each twiddled position, the
    real parts, then the imaginary parts. */
static constexpr int twiddlesPerRun = twiddledPositions * 2 * Wide::count;

/** Floats of a radix-4 pass's table per point of its sub-transforms. */
static constexpr int twiddlesPerPoint = twiddlesPerRun / Wide::count;

std::uint32_t reverseBits (std::uint32_t value, int bits)
{
    std::uint32_t reversedValue = 0;

    for (auto bit = 0; bit < bits; ++bit)
        reversedValue = (reversedValue << 1) | ((value >> bit) & 1u);

    return reversedValue;
}

/** The first point of each group of four, bit-reversed: the first pass reads the groups from there. */
std::vector<std::uint32_t> bitReversedGroupStarts (int groups)
{
    auto groupBits = 0;

    while ((1 << groupBits) < groups)
        ++groupBits;

    std::vector<std::uint32_t> starts;

    for (auto group = 0; group < groups; ++group)
        starts.push_back (reverseBits ((std::uint32_t) group, groupBits));

    return starts;
}

/** Calls pass (span) for each radix-4 pass after the first, in order, span being the length of
    the transforms it combines; returns the length of those they leave: size, or half of it where
    a radix-2 pass must follow. */
template <typename Pass>
int forEachRadixFourPass (int size, Pass&& pass)
{
    auto span = radix;

    for (; radix * span <= size; span *= radix)
        pass (span);

    return span;
}

/** The table of the radix-4 pass that combines transforms of span points, in runs of twiddlesPerRun. */
void appendRadixFourTwiddles (std::vector<float>& table, int span)
{
    for (auto run = 0; run < span; run += Wide::count)
        for (auto position = 1; position < radix; ++position)
            for (auto part = 0; part < 2; ++part)
                for (auto lane = 0; lane < Wide::count; ++lane)
                {
                    const auto w = twiddle ((long) subsequenceAt[position] * (run + lane), radix * span);
                    table.push_back ((float) (part == 0 ? w.real() : w.imag()));
                }
}

/** The last radix-2 pass's table: w^k for k below size / 2, real parts then imaginary parts. */
std::vector<float> radixTwoTable (int size)
{
    std::vector<float> table;

    for (auto part = 0; part < 2; ++part)
        for (auto k = 0; k < size / 2; ++k)
        {
            const auto w = twiddle (k, size);
            table.push_back ((float) (part == 0 ? w.real() : w.imag()));
        }

    return table;
}

template <typename V>
SplitComplex<V> exchangedIf (bool exchange, SplitComplex<V> z)
{
    return exchange ? SplitComplex<V> { z.im, z.re } : z;
}

/** One radix-4 butterfly, twiddles already applied: positions 0 .. 3 hold bin k of the transforms
    of the sub-sequences subsequenceAt[position], and are left holding the bins k, k + L, k + 2 L
    and k + 3 L of the whole, L being the sub-transforms' length. */
template <typename V>
void radixFourButterfly (SplitComplex<V> (&x)[radix])
{
    const auto s0 = x[0] + x[1];
    const auto d0 = x[0] - x[1];
    const auto s1 = x[2] + x[3];
    const auto d1 = x[2] - x[3];

    x[0] = s0 + s1;
    x[2] = s0 - s1;
    x[1] = { d0.re + d1.im, d0.im - d1.re }; // d0 - i d1
    x[3] = { d0.re - d1.im, d0.im + d1.re }; // d0 + i d1
}

/** Gathers the points in bit-reversed order, each group of four straight into its 4-point
    transform, Lanes<V>::count groups at a time. */
template <typename V, bool exchangeParts>
void gatherFirstPass (const float* interleaved, const std::uint32_t* groupStarts, int size, float* re, float* im)
{
    const auto quarter = (std::size_t) size / radix;

    for (std::size_t group = 0; group < quarter; group += Lanes<V>::count)
    {
        SplitComplex<V> x[radix];

        // Bit-reversed, a group's points lie subsequenceAt[position] quarters after its first.
        for (auto position = 0; position < radix; ++position)
        {
            const auto offset = (std::size_t) subsequenceAt[position] * quarter;
            x[position] = exchangedIf (exchangeParts, Lanes<V>::gather (interleaved, groupStarts + group, offset));
        }

        radixFourButterfly (x);
        Lanes<V>::storeTransposed (re + radix * group, x[0].re, x[1].re, x[2].re, x[3].re);
        Lanes<V>::storeTransposed (im + radix * group, x[0].im, x[1].im, x[2].im, x[3].im);
    }
}

/** Combines each four neighbouring transforms of span points into one of radix * span points. */
void radixFourPass (float* re, float* im, int size, int span, const float* twiddles)
{
    for (auto start = 0; start < size; start += radix * span)
    {
        const auto* w = twiddles;

        for (auto k = start; k < start + span; k += Wide::count, w += twiddlesPerRun)
        {
            SplitComplex<Float4> x[radix];

            for (auto position = 0; position < radix; ++position)
                x[position] = loadSplit<Float4> (re + k + position * span, im + k + position * span);

            for (auto position = 1; position < radix; ++position)
            {
                const auto* factor = w + (position - 1) * 2 * Wide::count;
                x[position] = x[position] * loadSplit<Float4> (factor, factor + Wide::count);
            }

            radixFourButterfly (x);

            for (auto position = 0; position < radix; ++position)
                storeSplit (re + k + position * span, im + k + position * span, x[position]);
        }
    }
}

/** Combines the two halves' transforms into the whole one. */
void radixTwoPass (float* re, float* im, int half, const float* twiddleRe, const float* twiddleIm)
{
    for (auto k = 0; k < half; k += Wide::count)
    {
        const auto a = loadSplit<Float4> (re + k, im + k);
        const auto b = loadSplit<Float4> (re + k + half, im + k + half) * loadSplit<Float4> (twiddleRe + k, twiddleIm + k);
        storeSplit (re + k, im + k, a + b);
        storeSplit (re + k + half, im + k + half, a - b);
    }
}
} // namespace

SplitComplexFft::SplitComplexFft (int sizeToUse)
    : size (sizeToUse), re ((size_t) sizeToUse), im ((size_t) sizeToUse)
{
    jassert (size >= 1 && juce::isPowerOfTwo (size));

    if (size < radix)
        return;

    groupStarts = bitReversedGroupStarts (size / radix);

    const auto length = forEachRadixFourPass (size, [this] (int span) { appendRadixFourTwiddles (radixFourTwiddles, span); });

    if (length < size)
        radixTwoTwiddles = radixTwoTable (size);
}

void SplitComplexFft::transform (const float* interleaved, bool exchangeParts, Encoding encoding) noexcept
{
    runIn (encoding, [&] { runPasses (interleaved, exchangeParts); });
}

void SplitComplexFft::runPasses (const float* interleaved, bool exchangeParts) noexcept
{
    if (size < radix)
    {
        transformOneOrTwoPoints (interleaved, exchangeParts);
        return;
    }

    gatherWithFirstPass (interleaved, exchangeParts);

    const auto* twiddles = radixFourTwiddles.data();
    const auto length = forEachRadixFourPass (size, [&] (int span) {
        radixFourPass (re.data(), im.data(), size, span, twiddles);
        twiddles += twiddlesPerPoint * span;
    });

    if (length < size)
        radixTwoPass (re.data(), im.data(), length, radixTwoTwiddles.data(), radixTwoTwiddles.data() + length);
}

void SplitComplexFft::transformOneOrTwoPoints (const float* interleaved, bool exchangeParts) noexcept
{
    const auto point = [&] (int index) {
        return exchangedIf (exchangeParts, Lanes<float>::loadInterleaved (interleaved + 2 * index));
    };

    if (size == 1)
    {
        storeSplit (&re[0], &im[0], point (0));
        return;
    }

    const auto a = point (0);
    const auto b = point (1);
    storeSplit (&re[0], &im[0], a + b);
    storeSplit (&re[1], &im[1], a - b);
}

void SplitComplexFft::gatherWithFirstPass (const float* interleaved, bool exchangeParts) noexcept
{
    // Direct calls, so that each encoding's copy inlines them. The smallest sizes have fewer groups
    // than a Float4 has lanes.
    const auto* starts = groupStarts.data();

    if (size / radix < Wide::count)
        exchangeParts ? gatherFirstPass<float, true> (interleaved, starts, size, re.data(), im.data())
                      : gatherFirstPass<float, false> (interleaved, starts, size, re.data(), im.data());
    else
        exchangeParts ? gatherFirstPass<Float4, true> (interleaved, starts, size, re.data(), im.data())
                      : gatherFirstPass<Float4, false> (interleaved, starts, size, re.data(), im.data());
}
} // namespace amp_dsp
