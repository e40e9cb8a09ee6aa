// Cost of the cabinet stage's FFT work: juce::dsp::FFT's real transforms at the convolution's two
// sizes (512 and 1024 points), our FourierTransform's real forward transform on its own in each
// encoding (JUCE's plans take the processor's own), and one stereo block through
// juce::dsp::Convolution: with the cabinet slot's head size, with a head of 256 and with uniform
// partitions (head size 0), at blocks of 64 and 512, for a built-in cabinet's length (2048 samples)
// and the longest response a file may give (2 s); the mean, and the slowest block, where a long
// response's tail steps. Built without JUCE_DSP_USE_STATIC_FFTW, the same figures measure JUCE's
// fallback engine.
#include "amp_dsp/cabinet/IRSlot.h"
#include "amp_dsp/fft/FourierTransform.h"

#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int channels = 2;

std::vector<float> noise (size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> values (count);
    std::generate (values.begin(), values.end(), [&] { return uniform (generator); });
    return values;
}

/** Forward with the full spectrum, as the convolution calls it, then back: the data return to
    the signal, so every iteration transforms the same values. Argument: the FFT's order. */
void juceFftRealForwardAndInverse (benchmark::State& state)
{
    const juce::dsp::FFT fft ((int) state.range (0));
    auto data = noise (2 * (size_t) fft.getSize(), 1u);

    for (auto _ : state)
    {
        fft.performRealOnlyForwardTransform (data.data());
        fft.performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
}

/** The real-to-complex transform alone, bins 0 .. n / 2, on a fresh copy of the signal each time
    (the copy of n floats is in the figure). */
void juceFftRealForward (benchmark::State& state)
{
    const juce::dsp::FFT fft ((int) state.range (0));
    const auto n = (size_t) fft.getSize();
    const auto signal = noise (n, 2u);
    std::vector<float> data (2 * n);

    for (auto _ : state)
    {
        std::copy (signal.begin(), signal.end(), data.begin());
        fft.performRealOnlyForwardTransform (data.data(), true);
        benchmark::DoNotOptimize (data.data());
    }
}

/** Our transform called directly, out of place: no copy, no framework in between. Arguments:
    the order, then the encoding (0 baseline, 1 AVX2 with FMA). */
void fourierTransformRealForward (benchmark::State& state)
{
    using amp_dsp::Encoding;
    const auto n = 1 << state.range (0);
    const auto encoding = state.range (1) == 0 ? Encoding::baseline : Encoding::avx2Fma;
    amp_dsp::FourierTransform transform (n);
    transform.setEncoding (encoding);

    if (transform.getEncoding() != encoding)
    {
        state.SkipWithError ("this processor has no AVX2 with FMA");
        return;
    }
    const auto signal = noise ((size_t) n, 3u);
    std::vector<float> bins ((size_t) n + 2);

    for (auto _ : state)
    {
        transform.forwardReal (signal.data(), bins.data());
        benchmark::DoNotOptimize (bins.data());
    }
}

void convolutionStereoBlock (benchmark::State& state)
{
    using Convolution = juce::dsp::Convolution;
    Convolution convolution { Convolution::NonUniform { (int) state.range (0) } };
    const auto block = (int) state.range (1);
    const auto responseLength = (int) state.range (2);

    juce::AudioBuffer<float> response (channels, responseLength);

    for (auto channel = 0; channel < channels; ++channel)
    {
        const auto values = noise ((size_t) responseLength, 4u + (unsigned) channel);
        std::copy (values.begin(), values.end(), response.getWritePointer (channel));
    }

    convolution.loadImpulseResponse (std::move (response), sampleRate, Convolution::Stereo::yes, Convolution::Trim::no,
                                     Convolution::Normalise::no);
    convolution.prepare ({ sampleRate, (juce::uint32) block, (juce::uint32) channels });
    convolution.reset();

    juce::AudioBuffer<float> input (channels, block), output (channels, block);

    for (auto channel = 0; channel < channels; ++channel)
    {
        const auto values = noise ((size_t) block, 6u + (unsigned) channel);
        std::copy (values.begin(), values.end(), input.getWritePointer (channel));
    }

    double slowest = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        juce::dsp::AudioBlock<float> out (output);
        juce::dsp::ProcessContextNonReplacing<float> context (juce::dsp::AudioBlock<const float> (input), out);
        convolution.process (context);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        slowest = std::max (slowest, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    state.counters["slowest_us"] = slowest * 1e6;
}
} // namespace

BENCHMARK (juceFftRealForwardAndInverse)->Arg (9)->Arg (10)->Unit (benchmark::kNanosecond);
BENCHMARK (juceFftRealForward)->Arg (9)->Arg (10)->Unit (benchmark::kNanosecond);
BENCHMARK (fourierTransformRealForward)->ArgsProduct ({ { 9, 10 }, { 0, 1 } })->Unit (benchmark::kNanosecond);
BENCHMARK (convolutionStereoBlock)
    ->ArgNames ({ "head", "block", "response" })
    ->ArgsProduct ({ { amp_dsp::IRSlot::convolutionHeadSize, 256, 0 }, { 64, 512 }, { 2048, 96000 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
