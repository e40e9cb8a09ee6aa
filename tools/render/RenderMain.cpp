// emberlode-render: runs Emberlode.vst3 over audio files (or its built-in guitar demo) through
// the VST3 interface, lists its parameters and factory presets and measures what an instance costs.
#include "BatchRunner.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ToolError.h"

#include "PluginHost.h"

#include <cstdio>
#include <exception>

namespace
{
// Returned for exceptions other than a UsageError, so that scripts can tell a failed run from a
// mistyped command line.
constexpr int exitToolError = 1;
constexpr int exitUsageError = 2;

// Dispatches the commands that main does not handle itself. The first three run before the host
// runtime exists, so code they call must not rely on it.
void runCommand (const emberlode_render::Options& options)
{
    using emberlode_render::Command;

    if (options.command == Command::writeDemoDi)
        return emberlode_render::runWriteDemoDi (options);

    if (options.command == Command::showState)
        return emberlode_render::runShowState (options.showStatePath);

    if (options.command == Command::listPresets)
        return emberlode_render::runListPresets();

    // Lives until the function returns, so the runtime outlasts whatever the commands below create
    // and destroy on their way.
    const emberlode_host::HostRuntime runtime;

    switch (options.command)
    {
        case Command::listParameters: return emberlode_render::runListParameters (options);
        case Command::benchmark: return emberlode_render::runBenchmark (options);
        case Command::switchClicks: return emberlode_render::runSwitchClicks (options);
        case Command::render: return emberlode_render::runRender (options);
        // These were dealt with in main or above. Naming them instead of adding a default lets the
        // compiler warn when a new command is not handled here.
        case Command::worker:
        case Command::listPresets:
        case Command::writeDemoDi:
        case Command::showState:
        case Command::version:
        case Command::help: return;
    }
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        // Skips the program name. Parsing sits inside the try block so that a UsageError from it
        // becomes a message and an exit code.
        const auto options = emberlode_render::parseCommandLine ({ argv + 1, argv + argc });

        if (options.command == emberlode_render::Command::help)
        {
            std::fputs (emberlode_render::usageText().c_str(), stdout);
            return 0;
        }

        if (options.command == emberlode_render::Command::version)
        {
            std::printf ("emberlode-render %s\n", EMBERLODE_VERSION);
            return 0;
        }

        if (options.command == emberlode_render::Command::worker)
        {
            // Declared before the worker runs and destroyed after its exit code has been computed,
            // so it covers the whole job.
            const emberlode_host::HostRuntime runtime;
            return emberlode_render::runWorker (options.workerJob, options.render);
        }

        runCommand (options);
        return 0;
    }
    catch (const emberlode_render::UsageError& error)
    {
        // This handler stands before the general one, as the first match wins; it adds the hint to
        // --help.
        std::fprintf (stderr, "emberlode-render: error: %s (see emberlode-render --help)\n", error.what());
        return exitUsageError;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "emberlode-render: error: %s\n", error.what());
        return exitToolError;
    }
}
