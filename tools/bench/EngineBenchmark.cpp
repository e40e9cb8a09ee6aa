// Cost of the amp engine at 192 kHz, in time per channel-sample: each preamp channel at its default
// settings in stereo (the dual-triode channel also in the baseline encoding, as on a processor
// without AVX2), each channel in mono, with every control moving, and while the channels
// crossfade back and forth. The pentode channel in mono has one valve stage beside the power
// stage, whose sample-to-sample recursion then sets its pace: the floor of a mono channel.
#include "amp_dsp/engine/TarnelAmpEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
constexpr double engineRate = 192000.0;
constexpr int blockSize = 1024;

// A plucked-string-like signal: decaying harmonics, re-plucked every 0.4 s, peaks near 0.5.
std::vector<float> guitarLikeSignal (int length, double phaseOffset)
{
    std::vector<float> signal ((std::size_t) length);
    constexpr double fundamental = 110.0, pluckSeconds = 0.4, pi = 3.14159265358979323846;

    for (int n = 0; n < length; ++n)
    {
        const auto t = n / engineRate;
        const auto sincePluck = std::fmod (t, pluckSeconds);
        double sum = 0;

        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            sum += std::sin (2 * pi * fundamental * harmonic * t + phaseOffset * harmonic) / harmonic
                   * std::exp (-sincePluck * 3.0 * harmonic);

        signal[(std::size_t) n] = static_cast<float> (0.3 * sum);
    }

    return signal;
}

/** What changes between blocks, as the host's automation would. */
enum class Controls
{
    atRest, // the defaults, smoothers still
    moving, // gain, bass, treble, top cut and master in slow sweeps: laws and tone stack every sample
    switchingChannels // a channel switch every 16 blocks: both paths run during each 15 ms fade
};

void setControls (amp_dsp::TarnelAmpEngine& engine, Controls controls, int blockIndex)
{
    using amp_dsp::AmpParam;
    const auto set = [&engine] (AmpParam p, float value) { engine.setParameter (static_cast<unsigned> (p), value); };

    if (controls == Controls::moving)
    {
        const auto phase = static_cast<float> (blockIndex % 64) / 64.0f;
        const auto sweep = phase < 0.5f ? 2 * phase : 2 - 2 * phase;
        set (AmpParam::Gain, 0.3f + 0.5f * sweep);
        set (AmpParam::Bass, 1.0f - sweep);
        set (AmpParam::Treble, sweep);
        set (AmpParam::TopCut, 0.5f * sweep);
        set (AmpParam::Master, 0.4f + 0.3f * sweep);
    }
    else if (controls == Controls::switchingChannels && blockIndex % 16 == 0)
    {
        set (AmpParam::Channel, (blockIndex / 16) % 2 == 0 ? 0.0f : 1.0f);
    }
}

void runEngine (benchmark::State& state, float channelParameter, int channelCount, Controls controls,
                std::optional<amp_dsp::Encoding> encoding = {})
{
    amp_dsp::TarnelAmpEngine engine;

    if (encoding)
        engine.setEncoding (*encoding);

    engine.setParameter (static_cast<unsigned> (amp_dsp::AmpParam::Channel), channelParameter);
    engine.prepare ({ engineRate, (juce::uint32) blockSize, (juce::uint32) channelCount });

    const auto signalLength = static_cast<int> (engineRate); // one second, looped
    const std::vector<std::vector<float>> source { guitarLikeSignal (signalLength, 0.0), guitarLikeSignal (signalLength, 0.7) };
    juce::AudioBuffer<float> buffer (channelCount, blockSize);
    int position = 0, blockIndex = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < channelCount; ++c)
            buffer.copyFrom (c, 0, source[(std::size_t) c].data() + position, blockSize);

        setControls (engine, controls, blockIndex++);
        juce::dsp::AudioBlock<float> block (buffer);
        engine.process (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + blockSize) % (signalLength - blockSize);
    }

    const auto channelSamples = static_cast<double> (state.iterations()) * blockSize * channelCount;
    state.counters["ns_per_channel_sample"] = benchmark::Counter (channelSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["channel_samples_per_s"] = benchmark::Counter (channelSamples, benchmark::Counter::kIsRate);
}

void DualTriode (benchmark::State& state) { runEngine (state, 1.0f, 2, Controls::atRest); }
void DualTriodeBaseline (benchmark::State& state)
{
    runEngine (state, 1.0f, 2, Controls::atRest, amp_dsp::Encoding::baseline);
}
void Pentode (benchmark::State& state) { runEngine (state, 0.0f, 2, Controls::atRest); }
void DualTriodeMono (benchmark::State& state) { runEngine (state, 1.0f, 1, Controls::atRest); }
void PentodeMono (benchmark::State& state) { runEngine (state, 0.0f, 1, Controls::atRest); }
void DualTriodeMovingControls (benchmark::State& state) { runEngine (state, 1.0f, 2, Controls::moving); }
void SwitchingChannels (benchmark::State& state) { runEngine (state, 1.0f, 2, Controls::switchingChannels); }
} // namespace

BENCHMARK (DualTriode)->Unit (benchmark::kMicrosecond);
BENCHMARK (DualTriodeBaseline)->Unit (benchmark::kMicrosecond);
BENCHMARK (Pentode)->Unit (benchmark::kMicrosecond);
BENCHMARK (DualTriodeMono)->Unit (benchmark::kMicrosecond);
BENCHMARK (PentodeMono)->Unit (benchmark::kMicrosecond);
BENCHMARK (DualTriodeMovingControls)->Unit (benchmark::kMicrosecond);
BENCHMARK (SwitchingChannels)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
