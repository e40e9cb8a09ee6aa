// emberlode-peer-bench: our VST3 bundle against a peer's LV2 amplifier, both hosted by the same
// host code of the framework in one process, on the same guitar demo at the same rate and block.

#include "BenchOptions.h"
#include "Comparison.h"
#include "PluginLoader.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <stdexcept>

namespace
{
// The build tree's bundle, relative to this program's folder (the CMake build sets it).
juce::String buildTreeBundle()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile (EMBERLODE_BUNDLE_FROM_TOOL).getFullPathName();
}
} // namespace

int main (int argc, char* argv[])
{
    using namespace emberlode_peer_bench;

    juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        juce::StringArray arguments;

        for (int index = 1; index < argc; ++index)
            arguments.add (argv[index]);

        const auto options = parseOptions (arguments, buildTreeBundle());
        PluginLoader loader (options.lv2Folders);
        printComparison (loader, options);

        if (options.worstBlockSize > 0)
            printWorstBlocks (loader, options);

        return 0;
    }
    catch (const UsageError& error)
    {
        std::fprintf (stderr, "emberlode-peer-bench: %s\n%s", error.what(), usageText);
        return 2;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "emberlode-peer-bench: %s\n", error.what());
        return 1;
    }
}
