// emberlode-host: shows what a DAW sees of a VST3 bundle (classes, parameters, layouts, latency).
#include "PluginHost.h"

#include <cstdio>
#include <string>

namespace
{
// Returns 2 so that main() can pass it on as the exit status, distinct from the 1 it gives for a
// failed scan or load.
int printUsage()
{
    std::fprintf (stderr, "usage: emberlode-host BUNDLE.vst3\n");
    return 2;
}

void printClasses (const std::vector<emberlode_host::PluginClassInfo>& classes)
{
    for (const auto& info : classes)
        std::printf ("class \"%s\" by \"%s\", version %s, category %s, %s, %d in / %d out\n",
                     info.name.c_str(), info.vendor.c_str(), info.version.c_str(), info.category.c_str(),
                     info.isInstrument ? "instrument" : "effect", info.numInputChannels, info.numOutputChannels);
}

void printParameters (const emberlode_host::HostedPlugin& plugin)
{
    const auto parameters = plugin.parameters();

    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const auto& parameter = parameters[index];
        // Text and unit are joined before padding, so the width of 18 covers both. The joined
        // string is a temporary that lives until printf() has returned, which keeps its c_str()
        // valid for the call.
        std::printf ("parameter %2zu  id %-10s  %-20s default %-18s steps %d%s%s\n", index, parameter.vstId.c_str(),
                     parameter.name.c_str(), (parameter.defaultText + " " + parameter.label).c_str(), parameter.numSteps,
                     parameter.isDiscrete ? " discrete" : "", parameter.isBoolean ? " switch" : "");
    }
}

void printLayouts (emberlode_host::HostedPlugin& plugin)
{
    for (const auto& [inputs, outputs] : { std::pair { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 }, { 2, 6 } })
        std::printf ("layout %d in / %d out: %s\n", inputs, outputs, plugin.setChannelLayout (inputs, outputs) ? "accepted" : "refused");

    // An accepted probe stays in force on the instance, so stereo is asked for again before main()
    // prepares it and reads the latency.
    plugin.setChannelLayout (2, 2);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return printUsage();

    // Declared before the plug-in and so destroyed after it: the instance still has its message
    // manager while it is torn down.
    const emberlode_host::HostRuntime runtime;
    const std::string bundle = argv[1];
    std::string error;

    const auto classes = emberlode_host::scanBundle (bundle, error);

    // An empty list is how scanBundle() signals failure, and it has set the error text in that
    // case.
    if (classes.empty())
    {
        std::fprintf (stderr, "emberlode-host: %s\n", error.c_str());
        return 1;
    }

    printClasses (classes);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int latencySettleMs = 200; // the plug-in reports a latency change asynchronously
    auto plugin = emberlode_host::HostedPlugin::load (bundle, sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "emberlode-host: %s\n", error.c_str());
        return 1;
    }

    printParameters (*plugin);
    printLayouts (*plugin);
    plugin->prepare (sampleRate, blockSize);
    // A latency change posted during prepare() would still sit in the queue when the next line
    // reads the value, so messages are delivered first.
    emberlode_host::HostRuntime::runMessagesFor (latencySettleMs);
    std::printf ("latency %d samples at %.0f Hz, tail %.2f s, %d program(s)\n", plugin->latencySamples(), sampleRate,
                 plugin->tailSeconds(), plugin->numPrograms());
    return 0;
}
