// Cost of the engine's stages at 192 kHz, in time per sample of one lane type: a plain double (one
// channel) against two lanes (two channels). Each stage alone shows its recursion's latency; the
// dual-triode chain runs them all as the engine's pipeline does, to show what overlapping buys.
#include "amp_dsp/Encoding.h"
#include "amp_dsp/engine/PowerStage.h"
#include "amp_dsp/engine/SkewedSteps.h"
#include "amp_dsp/engine/ValveStage.h"
#include "amp_dsp/wdf/WdfLowPass.h"
#include "amp_dsp/wdf/WdfPassiveToneStack.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 192000.0;
constexpr std::size_t length = 1024;
constexpr std::size_t chunk = 64;

// Decaying sine bursts, re-struck every 300 samples.
template <typename T>
std::vector<T> testSignal (double amplitude)
{
    std::vector<T> signal (length);

    for (std::size_t n = 0; n < length; ++n)
        signal[n] = T (amplitude * std::sin (static_cast<double> (n) * 0.013) * std::exp (-static_cast<double> (n % 300) / 200.0));

    return signal;
}

void countSamples (benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * static_cast<double> (length),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Times process (work) on a fresh copy of the test signal of the given amplitude. */
template <typename T, typename Process>
void runAlone (benchmark::State& state, double amplitude, Process&& process)
{
    const auto input = testSignal<T> (amplitude);
    auto work = input;

    for (auto _ : state)
    {
        work = input;
        amp_dsp::runIn (amp_dsp::Encoding::avx2Fma, [&] { process (work); });
        benchmark::DoNotOptimize (work.data());
    }

    countSamples (state);
}

/** A stage of lane type T voiced by a record, alone. */
template <typename T, typename Stage, typename Params>
void runVoiced (benchmark::State& state, const Params& voicing, double amplitude)
{
    Stage stage;
    stage.setParams (voicing);
    stage.prepare (rate);
    // In runs of the engine's chunk, as the engine steps a stage: its states stay in registers
    // over a run instead of passing through memory every sample.
    runAlone<T> (state, amplitude, [&stage] (std::vector<T>& work) {
        for (std::size_t start = 0; start < length; start += chunk)
            stage.process (work.data() + start, chunk);
    });
}

template <typename T>
void valveStage (benchmark::State& state)
{
    runVoiced<T, amp_dsp::ValveStageT<T>> (state, amp_dsp::ValveStageParams::firstTriode(), 4.0);
}

template <typename T>
void powerStage (benchmark::State& state)
{
    runVoiced<T, amp_dsp::PowerStageT<T>> (state, amp_dsp::PowerStageParams::engineVoicing(), 2.0);
}

template <typename T>
void toneStack (benchmark::State& state)
{
    amp_dsp::wdf::WdfPassiveToneStackT<T> stage;
    stage.prepare (rate);
    runAlone<T> (state, 1.0, [&stage] (std::vector<T>& work) {
        for (auto& sample : work)
            sample = stage.process (sample);
    });
}

template <typename T>
void dualTriodeChain (benchmark::State& state)
{
    amp_dsp::ValveStageT<T> first, second;
    first.setParams (amp_dsp::ValveStageParams::firstTriode());
    second.setParams (amp_dsp::ValveStageParams::secondTriode());
    first.prepare (rate);
    second.prepare (rate);
    amp_dsp::PowerStageT<T> power;
    power.setParams (amp_dsp::PowerStageParams::engineVoicing());
    power.prepare (rate);
    amp_dsp::wdf::WdfPassiveToneStackT<T> tone;
    tone.prepare (rate);
    amp_dsp::wdf::WdfLowPassT<T> topCut (22000.0, 1e-9);
    topCut.prepare (rate);
    topCut.setCutoff (6000.0, 22000.0);
    amp_dsp::wdf::WdfHighPassT<T> dcBlocker (1e-6, 100000.0);
    dcBlocker.prepare (rate);

    const auto input = testSignal<T> (4.0);
    std::vector<T> output (length);
    std::array<T, chunk> curveInput, stageOut, nextCurveInput, preampOut, mixed;

    for (auto _ : state)
    {
        amp_dsp::runIn (amp_dsp::Encoding::avx2Fma, [&] {
            for (std::size_t start = 0; start < length; start += chunk)
            {
                typename amp_dsp::ValveStageT<T>::Run firstRun (first), secondRun (second);
                typename amp_dsp::PowerStageT<T>::Run powerRun (power);
                amp_dsp::runSkewed (
                    chunk, [&] (std::size_t i) { curveInput[i] = firstRun.settle (input[start + i]); },
                    [&] (std::size_t i) { stageOut[i] = firstRun.shape (curveInput[i]) * 1.35; },
                    [&] (std::size_t i) { nextCurveInput[i] = secondRun.settle (stageOut[i]); },
                    [&] (std::size_t i) { preampOut[i] = secondRun.shape (nextCurveInput[i]); },
                    [&] (std::size_t i) { mixed[i] = topCut.process (tone.process (preampOut[i]) * 0.5); },
                    [&] (std::size_t i) { mixed[i] = powerRun.step (mixed[i]); },
                    [&] (std::size_t i) { output[start + i] = dcBlocker.process (mixed[i]); });
            }
        });
        benchmark::DoNotOptimize (output.data());
    }

    countSamples (state);
}
} // namespace

BENCHMARK (valveStage<double>);
BENCHMARK (valveStage<wdft::Double2>);
BENCHMARK (powerStage<double>);
BENCHMARK (powerStage<wdft::Double2>);
BENCHMARK (toneStack<double>);
BENCHMARK (toneStack<wdft::Double2>);
BENCHMARK (dualTriodeChain<double>);
BENCHMARK (dualTriodeChain<wdft::Double2>);
BENCHMARK_MAIN();
