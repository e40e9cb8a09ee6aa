// Pins down our FFT and that the framework runs on it: the complex, real-to-complex and
// complex-to-real transforms of every power-of-two size from 1 to 4096 and of 65536, in each
// encoding, agree with a direct DFT in double precision, in place and out of place, with FFTW's
// signs, layout and scaling, and write nothing past their output; juce::dsp::FFT's transforms are ours bit for bit and agree
// with the direct DFT after its own normalisation; juce::dsp::Convolution configured as the cabinet
// slots configure it equals a direct convolution in double for blocks of any size; and none of it
// allocates, frees, locks or blocks while processing.
#include "amp_dsp/cabinet/IRSlot.h"
#include "amp_dsp/fft/FourierTransform.h"
#include "support/Encodings.h"
#include "support/RealtimeGuard.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

namespace
{
using amp_dsp::FourierTransform;
using Complex = std::complex<double>;
using amp_dsp::Encoding;
using emberlode_test::nameOf;
using emberlode_test::useEncoding;

/** Written past the end of every output, to see that a transform stays inside it. */
static constexpr float sentinel = 1234.5f;
static constexpr int sentinelCount = 8;

/** Sizes up to this are checked at every bin; larger ones at a sample of bins. */
static constexpr int largestFullyChecked = 4096;

/** A float transform of n points is expected within this share of the output's RMS: 2.5e-7 per
    radix-2 stage, about four float roundings (the worst seen is 6e-8 per stage). A wrong twiddle,
    index or sign is off by the order of the RMS itself. */
double tolerance (int n)
{
    static constexpr double perStage = 2.5e-7;
    return perStage * std::max (1.0, std::log2 ((double) n));
}

std::vector<float> randomFloats (size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> values (count);

    for (auto& value : values)
        value = uniform (generator);

    return values;
}

std::vector<long> allIndices (long count)
{
    std::vector<long> indices ((size_t) count);
    std::iota (indices.begin(), indices.end(), 0L);
    return indices;
}

/** The indices at which a transform of n points is compared: all of them for the sizes that allow
    it, else the edges and a spread of others. */
std::vector<long> checkedIndices (long count)
{
    if (count <= largestFullyChecked)
        return allIndices (count);

    // An odd stride, so that the sample takes bins of every residue modulo the powers of two
    // rather than multiples of one, which would share their twiddles in every stage.
    static constexpr long samples = 64;
    const auto stride = (count / samples) | 1;
    std::vector<long> indices;

    for (long i = 0; i < count; i += stride)
        indices.push_back (i);

    for (const auto edge : { 1L, count / 2 - 1, count / 2, count / 2 + 1, count - 1 })
        if (edge > 0 && edge < count && std::find (indices.begin(), indices.end(), edge) == indices.end())
            indices.push_back (edge);

    return indices;
}

/** Bins of the DFT of x with the kernel exp (sign 2 pi i j k / n), unnormalised, in double. */
std::vector<Complex> directDft (const std::vector<Complex>& x, int sign, const std::vector<long>& bins)
{
    const auto n = (long) x.size();
    std::vector<Complex> turns ((size_t) n);

    for (long j = 0; j < n; ++j)
        turns[(size_t) j] = std::polar (1.0, sign * juce::MathConstants<double>::twoPi * (double) j / (double) n);

    std::vector<Complex> result;

    for (const auto k : bins)
    {
        Complex sum = 0.0;

        for (long j = 0; j < n; ++j)
            sum += x[(size_t) j] * turns[(size_t) ((j * k) % n)];

        result.push_back (sum);
    }

    return result;
}

/** Interleaved (re, im) floats as complex numbers. */
std::vector<Complex> fromInterleaved (const float* data, long count)
{
    std::vector<Complex> points;

    for (long i = 0; i < count; ++i)
        points.emplace_back (data[2 * i], data[2 * i + 1]);

    return points;
}

std::vector<Complex> fromReals (const float* data, long count)
{
    return std::vector<Complex> (data, data + count);
}

/** The n bins of a real signal of n samples from its n / 2 + 1 stored ones, the imaginary parts
    of bins 0 and n / 2 dropped as FFTW's c2r drops them. */
std::vector<Complex> hermitianExtension (const float* bins, long n)
{
    auto spectrum = fromInterleaved (bins, n / 2 + 1);
    spectrum[0] = spectrum[0].real();
    spectrum[(size_t) (n / 2)] = spectrum[(size_t) (n / 2)].real();
    spectrum.resize ((size_t) n);

    for (long k = n / 2 + 1; k < n; ++k)
        spectrum[(size_t) k] = std::conj (spectrum[(size_t) (n - k)]);

    return spectrum;
}

std::vector<Complex> pick (const std::vector<Complex>& values, const std::vector<long>& indices)
{
    std::vector<Complex> picked;

    for (const auto i : indices)
        picked.push_back (values[(size_t) i]);

    return picked;
}

/** Largest distance of the result from the reference, as a share of the reference's RMS. */
double relativeError (const std::vector<Complex>& result, const std::vector<Complex>& reference)
{
    double worst = 0.0, power = 0.0;

    for (size_t i = 0; i < reference.size(); ++i)
    {
        worst = std::max (worst, std::abs (result[i] - reference[i]));
        power += std::norm (reference[i]);
    }

    return worst / std::sqrt (power / (double) reference.size());
}

/** A transform's arrays: the input, and the output, which is the input array itself or a separate
    one. Sentinels follow the end of each. */
class Buffers
{
public:
    Buffers (std::vector<float> inputValues, size_t outputSize, bool inPlace)
        : original (std::move (inputValues)),
          input (withSentinels (original, inPlace ? std::max (original.size(), outputSize) : original.size())),
          separate (inPlace ? std::vector<float>() : withSentinels ({}, outputSize))
    {
    }

    const float* in() const { return input.data(); }
    float* out() { return separate.empty() ? input.data() : separate.data(); }
    const float* originalInput() const { return original.data(); }

    /** True when nothing past either array was written, and a separate input is as it was. */
    ::testing::AssertionResult intact() const
    {
        for (const auto* array : { &input, &separate })
            if (! array->empty() && std::any_of (array->end() - sentinelCount, array->end(), [] (float x) { return x != sentinel; }))
                return ::testing::AssertionFailure() << (array == &input ? "input" : "output") << " array written past its end";

        if (! separate.empty() && ! std::equal (original.begin(), original.end(), input.begin()))
            return ::testing::AssertionFailure() << "the separate input was changed";

        return ::testing::AssertionSuccess();
    }

private:
    static std::vector<float> withSentinels (std::vector<float> values, size_t size)
    {
        values.resize (size, sentinel);
        values.insert (values.end(), sentinelCount, sentinel);
        return values;
    }

    std::vector<float> original, input, separate;
};

class FourierTransformAgainstDirectDft : public ::testing::TestWithParam<std::tuple<int, bool, Encoding>>
{
protected:
    void SetUp() override
    {
        if (! useEncoding (transform, std::get<2> (GetParam())))
            GTEST_SKIP() << "this processor has no AVX2 with FMA";
    }

    int n = std::get<0> (GetParam());
    bool inPlace = std::get<1> (GetParam());
    FourierTransform transform { n };
};

TEST_P (FourierTransformAgainstDirectDft, ComplexForwardAndInverse)
{
    for (const auto sign : { -1, 1 })
    {
        Buffers buffers (randomFloats (2 * (size_t) n, (unsigned) n), 2 * (size_t) n, inPlace);

        if (sign < 0)
            transform.forward (buffers.in(), buffers.out());
        else
            transform.inverse (buffers.in(), buffers.out());

        const auto bins = checkedIndices (n);
        const auto expected = directDft (fromInterleaved (buffers.originalInput(), n), sign, bins);

        EXPECT_LE (relativeError (pick (fromInterleaved (buffers.out(), n), bins), expected), tolerance (n)) << "sign " << sign;
        EXPECT_TRUE (buffers.intact()) << "sign " << sign;
    }
}

TEST_P (FourierTransformAgainstDirectDft, RealToComplexGivesBinsZeroToHalfInFftwLayout)
{
    Buffers buffers (randomFloats ((size_t) n, (unsigned) n + 1), (size_t) n + 2, inPlace);
    transform.forwardReal (buffers.in(), buffers.out());

    const auto bins = checkedIndices (n / 2 + 1);
    const auto expected = directDft (fromReals (buffers.originalInput(), n), -1, bins);

    EXPECT_LE (relativeError (pick (fromInterleaved (buffers.out(), n / 2 + 1), bins), expected), tolerance (n));
    EXPECT_TRUE (buffers.intact());
}

TEST_P (FourierTransformAgainstDirectDft, ComplexToRealGivesNTimesTheInverseIgnoringTheRealBinsImaginaryParts)
{
    // Random bins throughout, the imaginary parts of bins 0 and n / 2 included.
    Buffers buffers (randomFloats ((size_t) n + 2, (unsigned) n + 2), (size_t) n, inPlace);
    transform.inverseReal (buffers.in(), buffers.out());

    const auto samples = checkedIndices (n);
    const auto expected = directDft (hermitianExtension (buffers.originalInput(), n), 1, samples);

    EXPECT_LE (relativeError (pick (fromReals (buffers.out(), n), samples), expected), tolerance (n));
    EXPECT_TRUE (buffers.intact());
}

std::vector<int> testedSizes()
{
    std::vector<int> sizes;

    for (auto n = 1; n <= largestFullyChecked; n *= 2)
        sizes.push_back (n);

    sizes.push_back (1 << 16);
    return sizes;
}

INSTANTIATE_TEST_SUITE_P (AllSizesAndEncodings, FourierTransformAgainstDirectDft,
                          ::testing::Combine (::testing::ValuesIn (testedSizes()), ::testing::Bool(), ::testing::ValuesIn (emberlode_test::allEncodings)),
                          [] (const auto& testCase) {
                              return "n" + std::to_string (std::get<0> (testCase.param)) + (std::get<1> (testCase.param) ? "_inPlace_" : "_separate_")
                                     + nameOf (std::get<2> (testCase.param));
                          });

/** Equal to the last bit, float by float. */
::testing::AssertionResult identical (const float* a, const float* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return ::testing::AssertionFailure() << "float " << i << ": " << a[i] << " against " << b[i];

    return ::testing::AssertionSuccess();
}

std::vector<float> scaled (std::vector<float> values, size_t count, float factor)
{
    values.resize (count);

    for (auto& value : values)
        value *= factor;

    return values;
}

float* floatsOf (std::vector<juce::dsp::Complex<float>>& points) { return reinterpret_cast<float*> (points.data()); }

std::vector<juce::dsp::Complex<float>> complexPoints (const std::vector<float>& interleaved)
{
    std::vector<juce::dsp::Complex<float>> points (interleaved.size() / 2);
    std::copy (interleaved.begin(), interleaved.end(), floatsOf (points));
    return points;
}

TEST (FourierTransformInJuceFft, RealOnlyTransformsAgreeWithTheDirectDft)
{
    for (const auto order : { 1, 2, 3, 5, 8, 10, 11 })
    {
        juce::dsp::FFT fft (order);
        const long n = fft.getSize();
        const auto signal = randomFloats ((size_t) n, (unsigned) order);
        const auto spectrum = directDft (fromReals (signal.data(), n), -1, allIndices (n));

        for (const auto ignoreNegativeFreqs : { false, true })
        {
            std::vector<float> data (2 * (size_t) n);
            std::copy (signal.begin(), signal.end(), data.begin());
            fft.performRealOnlyForwardTransform (data.data(), ignoreNegativeFreqs);

            const auto bins = ignoreNegativeFreqs ? n / 2 + 1 : n;
            EXPECT_LE (relativeError (fromInterleaved (data.data(), bins), pick (spectrum, allIndices (bins))), tolerance ((int) n))
                << "order " << order << (ignoreNegativeFreqs ? ", positive bins" : ", all bins");
        }

        // Back from bins 0 .. n / 2; the rest of the array is not read.
        std::vector<float> data (2 * (size_t) n, sentinel);

        for (long k = 0; k <= n / 2; ++k)
        {
            data[(size_t) (2 * k)] = (float) spectrum[(size_t) k].real();
            data[(size_t) (2 * k + 1)] = (float) spectrum[(size_t) k].imag();
        }

        fft.performRealOnlyInverseTransform (data.data());
        EXPECT_LE (relativeError (fromReals (data.data(), n), fromReals (signal.data(), n)), tolerance ((int) n)) << "order " << order;
    }
}

TEST (FourierTransformInJuceFft, ComplexTransformsAgreeWithTheDirectDftAndNormaliseTheInverse)
{
    for (const auto order : { 0, 1, 2, 4, 9, 12 })
    {
        juce::dsp::FFT fft (order);
        const long n = fft.getSize();
        auto input = complexPoints (randomFloats (2 * (size_t) n, (unsigned) order + 100));

        for (const auto inverse : { false, true })
        {
            std::vector<juce::dsp::Complex<float>> output ((size_t) n);
            fft.perform (input.data(), output.data(), inverse);

            auto expected = directDft (fromInterleaved (floatsOf (input), n), inverse ? 1 : -1, allIndices (n));

            for (auto& bin : expected)
                bin /= inverse ? (double) n : 1.0;

            EXPECT_LE (relativeError (fromInterleaved (floatsOf (output), n), expected), tolerance ((int) n))
                << "order " << order << (inverse ? ", inverse" : ", forward");
        }
    }
}

TEST (FourierTransformInJuceFft, RunsOnOurTransformBitForBit)
{
    // These exact floats come from FourierTransform alone: JUCE's fallback engine rounds otherwise,
    // and with it (a build without JUCE_DSP_USE_STATIC_FFTW) every comparison below fails. Ours
    // keeps the encoding a new transform takes, as the plans JUCE makes do: where fused
    // multiply-adds round otherwise, the encodings' floats differ.
    for (const auto order : { 4, 9, 10, 13 })
    {
        juce::dsp::FFT fft (order);
        const auto n = (size_t) fft.getSize();
        FourierTransform ours ((int) n);
        const auto inverseScale = 1.0f / (float) n; // JUCE normalises its inverses by this
        const auto signal = randomFloats (2 * n, (unsigned) order + 200);

        std::vector<float> bins (n + 2);
        ours.forwardReal (signal.data(), bins.data());

        auto mirrored = bins;
        mirrored.resize (2 * n);

        for (auto k = n / 2 + 1; k < n; ++k)
        {
            mirrored[2 * k] = bins[2 * (n - k)];
            mirrored[2 * k + 1] = -bins[2 * (n - k) + 1];
        }

        std::vector<float> viaJuce (signal.begin(), signal.begin() + (long) n);
        viaJuce.resize (2 * n);
        fft.performRealOnlyForwardTransform (viaJuce.data());
        EXPECT_TRUE (identical (viaJuce.data(), mirrored.data(), 2 * n)) << "real forward, order " << order;

        std::vector<float> samples (n);
        ours.inverseReal (bins.data(), samples.data());
        viaJuce = bins;
        viaJuce.resize (2 * n);
        fft.performRealOnlyInverseTransform (viaJuce.data());
        EXPECT_TRUE (identical (viaJuce.data(), scaled (samples, n, inverseScale).data(), n)) << "real inverse, order " << order;

        for (const auto inverse : { false, true })
        {
            std::vector<float> direct (2 * n);
            inverse ? ours.inverse (signal.data(), direct.data()) : ours.forward (signal.data(), direct.data());

            auto input = complexPoints (signal);
            std::vector<juce::dsp::Complex<float>> output (n);
            fft.perform (input.data(), output.data(), inverse);
            EXPECT_TRUE (identical (floatsOf (output), scaled (direct, 2 * n, inverse ? inverseScale : 1.0f).data(), 2 * n))
                << (inverse ? "inverse" : "forward") << ", order " << order;
        }
    }
}

/** A stereo response as the cabinet slots hold one: decaying noise, other noise in each channel. */
juce::AudioBuffer<float> decayingNoise (int channels, int length)
{
    static constexpr double decaySamples = 400.0;
    juce::AudioBuffer<float> response (channels, length);

    for (auto channel = 0; channel < channels; ++channel)
    {
        const auto noise = randomFloats ((size_t) length, 300u + (unsigned) channel);

        for (auto i = 0; i < length; ++i)
            response.setSample (channel, i, noise[(size_t) i] * (float) std::exp (-i / decaySamples));
    }

    return response;
}

/** juce::dsp::Convolution set up as amp_dsp::IRSlot sets up its convolvers, holding response. */
class CabinetConvolution
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int maximumBlock = 512;

    explicit CabinetConvolution (juce::AudioBuffer<float> response)
    {
        using Convolution = juce::dsp::Convolution;
        const auto channels = response.getNumChannels();
        convolution.loadImpulseResponse (std::move (response), sampleRate, Convolution::Stereo::yes, Convolution::Trim::no,
                                         Convolution::Normalise::no);
        convolution.prepare ({ sampleRate, (juce::uint32) maximumBlock, (juce::uint32) channels });
        convolution.reset();
    }

    /** Convolves samples [start, start + length) of input into the same samples of output. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start, int length)
    {
        const auto in = juce::dsp::AudioBlock<const float> (input).getSubBlock ((size_t) start, (size_t) length);
        auto out = juce::dsp::AudioBlock<float> (output).getSubBlock ((size_t) start, (size_t) length);
        juce::dsp::ProcessContextNonReplacing<float> context (in, out);
        convolution.process (context);
    }

    int getLatency() const { return convolution.getLatency(); }

private:
    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { amp_dsp::IRSlot::convolutionHeadSize } };
};

juce::AudioBuffer<float> noiseBuffer (int channels, int length, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (auto channel = 0; channel < channels; ++channel)
    {
        const auto noise = randomFloats ((size_t) length, seed + (unsigned) channel);
        std::copy (noise.begin(), noise.end(), buffer.getWritePointer (channel));
    }

    return buffer;
}

TEST (FourierTransformInConvolution, CabinetConvolutionEqualsDirectConvolutionForBlocksOfAnySize)
{
    static constexpr int channels = 2;
    static constexpr int responseLength = 2048;
    static constexpr int signalLength = 6 * responseLength;

    // Float partitioned convolution of a 2048-sample response: within this share of the output's
    // RMS (the worst seen is 8e-7). A misplaced partition or bin is off by the RMS itself.
    static constexpr double convolutionTolerance = 3.0e-6;

    const auto response = decayingNoise (channels, responseLength);
    CabinetConvolution convolution (response);
    ASSERT_EQ (convolution.getLatency(), 0);

    const auto input = noiseBuffer (channels, signalLength, 400u);
    juce::AudioBuffer<float> output (channels, signalLength);
    const int blockSizes[] = { 1, 17, 256, 512, 300, 511, 2, 512 };

    for (auto start = 0, block = 0; start < signalLength; ++block)
    {
        const auto length = std::min (blockSizes[(size_t) block % std::size (blockSizes)], signalLength - start);
        convolution.process (input, output, start, length);
        start += length;
    }

    for (auto channel = 0; channel < channels; ++channel)
    {
        std::vector<Complex> expected ((size_t) signalLength), result ((size_t) signalLength);

        for (auto t = 0; t < signalLength; ++t)
        {
            double sum = 0.0;

            for (auto j = 0; j <= std::min (t, responseLength - 1); ++j)
                sum += (double) response.getSample (channel, j) * (double) input.getSample (channel, t - j);

            expected[(size_t) t] = sum;
            result[(size_t) t] = output.getSample (channel, t);
        }

        EXPECT_LE (relativeError (result, expected), convolutionTolerance) << "channel " << channel;
    }
}

class FourierTransformRealtime : public ::testing::TestWithParam<Encoding>
{
};

TEST_P (FourierTransformRealtime, TransformsAndAConvolutionBlockNeitherAllocateNorLockNorBlock)
{
    static constexpr int order = 10;
    static constexpr int n = 1 << order;
    FourierTransform transform (n);

    if (! useEncoding (transform, GetParam()))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    juce::dsp::FFT fft (order);
    CabinetConvolution convolution (decayingNoise (2, 2048));
    const auto input = noiseBuffer (2, CabinetConvolution::maximumBlock, 500u);
    juce::AudioBuffer<float> output (2, CabinetConvolution::maximumBlock);
    auto data = randomFloats (2 * n, 600u);
    std::vector<float> result (2 * n);
    std::vector<juce::dsp::Complex<float>> points ((size_t) n), transformed ((size_t) n);

    const emberlode_test::RealtimeGuard guard;
    transform.forward (data.data(), result.data());
    transform.inverse (result.data(), result.data());
    transform.forwardReal (data.data(), result.data());
    transform.inverseReal (result.data(), data.data());
    fft.performRealOnlyForwardTransform (data.data());
    fft.performRealOnlyInverseTransform (data.data());
    fft.perform (points.data(), transformed.data(), false);
    fft.perform (transformed.data(), points.data(), true);
    convolution.process (input, output, 0, CabinetConvolution::maximumBlock);
    EXPECT_EQ (guard.violations(), "");
}

INSTANTIATE_TEST_SUITE_P (Encodings, FourierTransformRealtime, ::testing::ValuesIn (emberlode_test::allEncodings),
                          [] (const auto& testCase) { return nameOf (testCase.param); });
} // namespace
