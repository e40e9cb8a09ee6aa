// Cost of oversampling a stereo block of 512 up and back down, in time per host-rate sample, at
// each factor: our linear-phase and minimum-phase cascades against the framework's oversampling
// of the same kind, which they match to the bit.
#include "amp_dsp/oversampling/HalfBandCascade.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr size_t channels = 2;
constexpr size_t blockSize = 512;

/** The framework's oversampling of a kind, at maximum quality. */
template <juce::dsp::Oversampling<float>::FilterType type>
class Framework final : public amp_dsp::Oversampler
{
public:
    // JUCE takes the factor as an exponent of two, so 3 stages mean 8 times the rate. The final
    // false leaves the latency fractional instead of padding it to whole samples.
    Framework (size_t numChannels, size_t stages, size_t maximumBlockSize)
        : oversampling (numChannels, stages, type, true, false)
    {
        // Allocates the internal buffers for blocks of up to this many host-rate samples, so it
        // has to precede any processing.
        oversampling.initProcessing (maximumBlockSize);
    }

    void reset() override { oversampling.reset(); }

    // The returned block refers to the oversampling object's own buffer, which the next call
    // overwrites.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) override
    {
        return oversampling.processSamplesUp (input);
    }

    // Filters the samples left in that internal buffer down into output, so a processSamplesUp()
    // call has to come first.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) override { oversampling.processSamplesDown (output); }

    float getLatencyInSamples() const override { return oversampling.getLatencyInSamples(); }

private:
    juce::dsp::Oversampling<float> oversampling;
};

template <typename Kind>
void upAndDown (benchmark::State& state)
{
    const auto stages = static_cast<size_t> (state.range (0));
    Kind oversampler (channels, stages, blockSize);
    juce::AudioBuffer<float> buffer ((int) channels, (int) blockSize);

    // The second channel runs 7 samples ahead of the first, so the two carry different values.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.5f * std::sin (0.02f * (float) (i + 7 * c)));

    juce::dsp::AudioBlock<float> block (buffer);

    for (auto _ : state)
    {
        auto raised = oversampler.processSamplesUp (block);
        benchmark::DoNotOptimize (raised.getChannelPointer (0));
        // Writes back into the buffer that the next iteration raises, so no refill or copy is part
        // of the timing.
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Counts 512 samples an iteration whatever the channel count, so a stereo pair is one sample.
    // The inverted rate is time per sample: 1000 iterations in 10.24 ms are 512000 samples at 20
    // ns each.
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

using FrameworkFir = Framework<juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple>;
using FrameworkIir = Framework<juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR>;

// The range is the number of stages, 1 to 3, for factors of 2, 4 and 8. Each cascade is followed
// by the framework's filter of the same kind, so their results are listed next to each other.
BENCHMARK (upAndDown<amp_dsp::LinearPhaseOversampler>)->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (upAndDown<FrameworkFir>)->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (upAndDown<amp_dsp::MinimumPhaseOversampler>)->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (upAndDown<FrameworkIir>)->DenseRange (1, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
