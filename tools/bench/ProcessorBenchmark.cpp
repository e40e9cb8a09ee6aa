// What one processBlock of the whole plug-in costs at 48 kHz, block 512, stereo, at the default
// settings: on guitar-like audio, and on silence right after loud audio, where filter and
// convolution tails decay towards denormal numbers. The two should cost about the same.
#include "plugin/TarnelAmpProcessor.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int silentBlocksAfterBurst = 40; // about 0.4 s of decaying tails

void fillGuitarLike (juce::AudioBuffer<float>& buffer, int blockIndex, float level)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (double) (blockIndex * blockSize + i) / rate;
            const auto decay = std::exp (-3.0 * std::fmod (t, 0.5)); // a new pluck every half second
            constexpr auto twoPi = juce::MathConstants<double>::twoPi;
            buffer.setSample (channel, i, level * (float) (decay * (std::sin (twoPi * 110.0 * t) + 0.5 * std::sin (twoPi * 330.0 * t))));
        }
    }
}

/** A prepared instance whose cabinet loader has installed the built-in responses. */
std::unique_ptr<TarnelAmpProcessor> preparedProcessor()
{
    auto processor = std::make_unique<TarnelAmpProcessor>();
    processor->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        fillGuitarLike (buffer, block, 0.25f);
        processor->processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return processor;
}

void guitarAudio (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    auto processor = preparedProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        fillGuitarLike (buffer, block++, 0.25f);
        state.ResumeTiming();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime_factor"] = benchmark::Counter ((double) blockSize / rate * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void silenceAfterLoudAudio (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    auto processor = preparedProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        fillGuitarLike (buffer, block++, 1.0f); // a loud burst, not timed
        processor->processBlock (buffer, midi);
        state.ResumeTiming();

        for (int silent = 0; silent < silentBlocksAfterBurst; ++silent)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * silentBlocksAfterBurst);
    state.counters["us_per_block"] = benchmark::Counter ((double) state.iterations() * silentBlocksAfterBurst,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                         benchmark::Counter::OneK::kIs1000);
}
} // namespace

BENCHMARK (guitarAudio)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (silenceAfterLoudAudio)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_MAIN();
