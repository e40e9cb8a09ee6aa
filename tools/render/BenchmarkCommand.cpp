/*
 * Measures how much faster than real time the plug-in processes the looped demo, and prints one
 * table row for each pairing of filter mode and oversampling factor. A first session supplies the
 * lists of choices and the plug-in's name and is closed before the measuring starts. Each table
 * cell then gets a session of its own, which is configured, prepared, warmed up and timed several
 * times, and its median goes into the row.
 */
#include "Commands.h"

#include "GuitarDemo.h"
#include "LoopedDemo.h"
#include "PluginLocator.h"
#include "PluginSession.h"

#include "PluginHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace emberlode_render
{
namespace
{
constexpr int benchBlockSize = 512;
constexpr int runsPerConfiguration = 5;
constexpr double warmUpSeconds = 0.5;
constexpr double percent = 100.0;

/** One layout the benchmark measures. */
struct Layout
{
    int channels;
    const char* heading;
};

constexpr Layout layouts[] = { { 1, "mono, 1 in / 1 out" }, { 2, "stereo, 2 in / 2 out" } };

/** Seconds of wall time the plug-in takes for a stretch of audio, input copying included (a few
    hundred nanoseconds per block, far below the processing). */
double timeProcessing (emberlode_host::HostedPlugin& plugin, LoopedDemo& demo, int channels, double audioSeconds)
{
    std::vector<std::vector<float>> block ((size_t) channels, std::vector<float> ((size_t) benchBlockSize));
    std::vector<float*> pointers;

    for (auto& channel : block)
        pointers.push_back (channel.data());

    const auto frames = (long long) (audioSeconds * demoSampleRate);
    const auto began = std::chrono::steady_clock::now();

    for (long long done = 0; done < frames; done += benchBlockSize)
    {
        // The last block may be shorter: 0.5 s at 48 kHz is 24000 frames, so 46 blocks of 512 and
        // one of 448.
        const auto count = (int) std::min<long long> (benchBlockSize, frames - done);
        demo.fill (pointers.data(), channels, count);
        plugin.process (pointers.data(), channels, count);
    }

    return std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
}

/** The measurement of one configuration. */
struct Measurement
{
    double medianRealTimeFactor = 0.0;
    int latencySamples = 0;
};

// Opens a fresh session, so no state carries over from one configuration to the next. The
// parameters are assigned before prepare, so the plug-in is prepared with them in place.
Measurement measure (const std::string& bundle, const std::string& factor, const std::string& mode, int channels, double seconds)
{
    PluginSession session (bundle, demoSampleRate, benchBlockSize);
    session.assign ({ "os_factor", factor });
    session.assign ({ "os_mode", mode });
    session.prepare (channels, channels);

    LoopedDemo demo;
    // The warm-up's time is thrown away, which keeps first-use costs out of the timed runs.
    timeProcessing (session.plugin(), demo, channels, warmUpSeconds);

    std::vector<double> factors;

    // Audio time over wall time: 8 s processed in 0.1 s gives a factor of 80.
    for (int run = 0; run < runsPerConfiguration; ++run)
        factors.push_back (seconds / timeProcessing (session.plugin(), demo, channels, seconds));

    // Puts the median at index 2 of 5 without a full sort; an even number of runs would have no
    // single middle element.
    std::nth_element (factors.begin(), factors.begin() + runsPerConfiguration / 2, factors.end());
    return { factors[runsPerConfiguration / 2], session.plugin().latencySamples() };
}

std::string processorModel()
{
    // If the file cannot be opened, the loop reads nothing and the fallback text is returned.
    std::ifstream cpuInfo ("/proc/cpuinfo");
    std::string line;

    while (std::getline (cpuInfo, line))
        if (line.rfind ("model name", 0) == 0 && line.find (':') != std::string::npos)
            return line.substr (line.find (':') + 2);

    return "unknown processor";
}

std::vector<std::string> choicesOf (const PluginSession& session, const std::string& id)
{
    return session.parameters().find (id).choices;
}
} // namespace

void runBenchmark (const Options& options)
{
    const auto bundle = locatePlugin (options.render.pluginPath);
    std::vector<std::string> factors, modes;
    std::string pluginName;

    {
        PluginSession probe (bundle, demoSampleRate, benchBlockSize);
        factors = choicesOf (probe, "os_factor");
        modes = choicesOf (probe, "os_mode");
        const auto info = probe.plugin().info();
        pluginName = info.name + " " + info.version;
    }

    std::printf ("%s real-time factor: %.0f Hz, block %d, %.1f s of the demo per run, median of %d runs\n", pluginName.c_str(),
                 demoSampleRate, benchBlockSize, options.benchSeconds, runsPerConfiguration);
    std::printf ("machine: %s, %u hardware threads; CPU is the share of one core needed to keep up with real time\n\n",
                 processorModel().c_str(), std::thread::hardware_concurrency());
    std::printf ("%-12s  %-16s  %-7s  %-26s%s\n", "oversampling", "filter", "latency", layouts[0].heading, layouts[1].heading);
    // Flushed so that the heading, and later each finished row, shows at once even when stdout is
    // a pipe.
    std::fflush (stdout);

    for (const auto& mode : modes)
        for (const auto& factor : factors)
        {
            std::string cells;
            int latency = 0;

            for (const auto& layout : layouts)
            {
                const auto result = measure (bundle, factor, mode, layout.channels, options.benchSeconds);
                // Overwritten per layout, so the row shows the latency of the last one.
                latency = result.latencySamples;
                char cell[64];
                // The first cell gets no separator. A factor of 80 prints as 1.25% CPU.
                std::snprintf (cell, sizeof (cell), "%s%8.1fx  CPU %6.2f%%", cells.empty() ? "" : "    ", result.medianRealTimeFactor,
                               percent / result.medianRealTimeFactor);
                cells += cell;
            }

            std::printf ("%-12s  %-16s  %-7d  %s\n", factor.c_str(), mode.c_str(), latency, cells.c_str());
            std::fflush (stdout);
        }
}
} // namespace emberlode_render
