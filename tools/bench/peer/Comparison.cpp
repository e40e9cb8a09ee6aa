/*
 * Prints the benchmark's two tables to standard output, one row per layout and oversampling
 * choice. The first times whole runs of our plug-in and the peer in turn and shows both medians
 * and their ratio. The second runs ours alone at a small block size, with a ParameterSweep moving
 * the parameters before each block, and shows block times against the real-time budget. A plug-in
 * that cannot be loaded throws through to the caller and ends the table there.
 */
#include "Comparison.h"

#include "Contender.h"
#include "GuitarDemo.h"
#include "Layouts.h"
#include "OurPlugin.h"
#include "ParameterSweep.h"
#include "Statistics.h"

#include <cstdio>

namespace emberlode_peer_bench
{
namespace
{
using emberlode_render::demoSampleRate;

constexpr double percent = 100.0;

/** The peer for a layout: in the same layout when it takes it, otherwise in its own. */
Contender preparePeer (PluginLoader& loader, const BenchOptions& options, const Layout& layout)
{
    auto peer = loader.loadLv2 (layout.stereoPeer ? options.stereoPeer : options.monoPeer, demoSampleRate, options.blockSize);
    // Has to come before the Contender, whose constructor sizes its buffer from the channel counts
    // and prepares the instance. The answer is dropped because the row prints the layout the peer
    // really has.
    requestLayout (*peer, layout.inputs, layout.outputs);
    return Contender (std::move (peer), demoSampleRate, options.blockSize);
}

// Name, version and format, as in "Name 1.2 (VST3)"; an empty version takes its leading space with
// it.
juce::String describe (juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();
    const auto version = description.version.isEmpty() ? juce::String() : " " + description.version;
    return description.name + version + " (" + description.pluginFormatName + ")";
}

// The pointer lives only as long as the string. A temporary lasts until the end of the printf
// statement, so use this inside the call and do not store the result.
const char* text (const juce::String& string) { return string.toRawUTF8(); }
} // namespace

void printComparison (PluginLoader& loader, const BenchOptions& options)
{
    const auto choices = oversamplingChoices (loader, options);
    std::printf ("real-time factor at %.0f Hz, block %d, %g s of the guitar demo per run, median of %d runs of each\n"
                 "plug-in, ours and the peer taking turns; the peers at their defaults, in the same layout when they take it\n",
                 demoSampleRate, options.blockSize, options.seconds, options.repeats);
    std::printf ("machine: %s, %d hardware threads\n", text (juce::SystemStats::getCpuModel()), juce::SystemStats::getNumCpus());
    // The heading names our plug-in and its version, so it waits for the first loaded instance.
    bool headed = false;

    for (const auto& layout : layouts)
    {
        // One peer instance serves all the choices of a layout, but it is timed afresh for each
        // row, next to our runs.
        auto peer = preparePeer (loader, options, layout);

        for (const auto& choice : choices)
        {
            Contender ours (loadOurs (loader, options, layout, choice, options.blockSize), demoSampleRate, options.blockSize);

            if (! headed)
            {
                std::printf ("ours: %s\n\n%-13s %-4s %-16s %9s   %-40s %9s %7s\n", text (describe (ours.plugin())), "ours", "os", "filter",
                             "ours", "peer", "peer", "ratio");
                headed = true;
            }

            std::vector<double> ourFactors, peerFactors;

            // Taking turns spreads a slow drift in the machine's speed over both plug-ins instead
            // of loading it onto one.
            for (int run = 0; run < options.repeats; ++run)
            {
                ourFactors.push_back (ours.realTimeFactor (options.seconds));
                peerFactors.push_back (peer.realTimeFactor (options.seconds));
            }

            // With 5 runs the rank is 0.5 * 4 + 0.5 = 2.5, cut to 2: the third fastest or slowest
            // alike. With 4 runs it is also 2, the upper of the two middle values.
            const auto ourMedian = quantile (ourFactors, 0.5);
            const auto peerMedian = quantile (peerFactors, 0.5);
            const auto peerColumn = describe (peer.plugin()) + ", " + layoutText (peer.plugin());
            // A ratio above 1 means ours is faster: 60x against 40x gives 1.50.
            std::printf ("%-13s %-4s %-16s %8.1fx   %-40s %8.1fx %7.2f\n", text (layoutText (ours.plugin())), text (choice.factor),
                         text (choice.filter), ourMedian, text (peerColumn), peerMedian, ourMedian / peerMedian);
            // Shows each row as soon as it is measured, even when the output goes to a pipe or a
            // file.
            std::fflush (stdout);
        }
    }
}

void printWorstBlocks (PluginLoader& loader, const BenchOptions& options)
{
    const auto choices = oversamplingChoices (loader, options);
    // The time one block of audio lasts: 64 frames at 48 kHz would give 1.333 ms. It divides the
    // times below, so the block size must be above 0; main skips this pass at 0.
    const auto budgetSeconds = options.worstBlockSize / demoSampleRate;
    bool headed = false;

    for (const auto& layout : layouts)
        for (const auto& choice : choices)
        {
            Contender ours (loadOurs (loader, options, layout, choice, options.worstBlockSize), demoSampleRate, options.worstBlockSize);
            // Holds pointers to the parameters of ours, so it is declared after it and destroyed
            // before it. The warm-up in the Contender's constructor has already run, without
            // automation.
            ParameterSweep sweep (ours.plugin(), demoSampleRate);

            if (! headed)
            {
                std::printf ("\nours, block by block: block %d (a budget of %.3f ms), %g s of the guitar demo, %d continuous parameters\n"
                             "automated before every block; the time of a block as a share of its budget\n\n%-13s %-4s %-16s %8s %8s %8s\n",
                             options.worstBlockSize, budgetSeconds * 1000.0, options.worstSeconds, sweep.numSwept(), "ours", "os",
                             "filter", "median", "99.9%", "worst");
                headed = true;
            }

            const auto seconds = ours.timeEachBlock (options.worstSeconds, [&sweep] (long long frame) { sweep.applyAt (frame); });
            // A share above 100% is a block that took longer than its audio lasts. With 15000
            // blocks, the 99.9% column is rank 14984, which leaves the 15 slowest above it;
            // fraction 1.0 gives the slowest of all.
            std::printf ("%-13s %-4s %-16s %7.1f%% %7.1f%% %7.1f%%\n", text (layoutText (ours.plugin())), text (choice.factor),
                         text (choice.filter), percent * quantile (seconds, 0.5) / budgetSeconds,
                         percent * quantile (seconds, 0.999) / budgetSeconds, percent * quantile (seconds, 1.0) / budgetSeconds);
            std::fflush (stdout);
        }
}
} // namespace emberlode_peer_bench
