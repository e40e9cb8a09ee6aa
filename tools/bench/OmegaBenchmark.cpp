// Cost of the kit's Wright omega per evaluation of two lanes, as the engine calls it: in a stream
// of independent arguments (throughput) and with each argument depending on the last result
// (latency, as inside a diode root's recursion), in the encoding the engine would choose here.
#include "amp_dsp/Encoding.h"
#include "wdft/Omega.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using wdft::Double2;

constexpr std::size_t argumentCount = 4096;

// The range the diode roots visit: from a valve grid at rest (-8.6) to hard conduction.
std::vector<Double2> diodeArguments()
{
    std::vector<Double2> arguments (argumentCount);

    for (std::size_t n = 0; n < argumentCount; ++n)
        arguments[n] = Double2 (-8.0 + 12.0 * std::sin (0.0037 * (double) n), -7.0 + 10.0 * std::sin (0.0041 * (double) n + 1));

    return arguments;
}

void perEvaluation (benchmark::State& state)
{
    state.counters["ns_per_evaluation"] =
        benchmark::Counter ((double) argumentCount * (double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void throughput (benchmark::State& state)
{
    const auto arguments = diodeArguments();
    std::vector<Double2> results (argumentCount);
    const auto encoding = amp_dsp::availableEncoding (amp_dsp::Encoding::avx2Fma);

    for (auto _ : state)
    {
        amp_dsp::runIn (encoding, [&] {
            for (std::size_t n = 0; n < argumentCount; ++n)
                results[n] = wdft::omega (arguments[n]);
        });
        benchmark::DoNotOptimize (results.data());
    }

    perEvaluation (state);
}

void latency (benchmark::State& state)
{
    const auto arguments = diodeArguments();
    const auto encoding = amp_dsp::availableEncoding (amp_dsp::Encoding::avx2Fma);
    Double2 last = 0.1;

    for (auto _ : state)
    {
        amp_dsp::runIn (encoding, [&] {
            // The small coupling keeps each argument waiting for the last result.
            for (std::size_t n = 0; n < argumentCount; ++n)
                last = wdft::omega (arguments[n] + last * 1e-3);
        });
        benchmark::DoNotOptimize (last);
    }

    perEvaluation (state);
}
} // namespace

BENCHMARK (throughput)->Unit (benchmark::kMicrosecond);
BENCHMARK (latency)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
