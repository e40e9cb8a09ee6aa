#pragma once

// What the user asked for on the command line, and the help text that explains it.

#include "RenderJob.h"
#include "SavedStateEditor.h"

#include <optional>
#include <string>
#include <vector>

namespace emberlode_render
{
/** The job of one run. */
enum class Command
{
    render,
    listParameters,
    listPresets,
    benchmark,
    switchClicks,
    writeDemoDi,
    showState,
    version,
    help,
    worker // one job handed over by a batch run, not for people
};

/** The K-th of N equal shares of a run's jobs. */
struct Shard
{
    int index = 0;
    int count = 1;
};

/** Everything the command line says; paths as typed. */
struct Options
{
    Command command = Command::render;
    bool demo = false; // --demo OUT: the built-in phrase as the input
    std::vector<std::string> inputs; // files or folders
    std::optional<std::string> outputPath;
    std::optional<std::string> outDir;
    std::optional<std::string> manifestPath;
    emberlode_audio::Container batchContainer = emberlode_audio::Container::wav; // outputs named in --out-dir
    std::optional<Shard> shard;
    int jobs = 0; // side by side; 0: one per core

    RenderJob jobDefaults; // --set, --ir-a/-b, --state and --preset, for every job
    RenderSettings render;
    std::optional<std::string> saveStatePath;
    emberlode_host::StateFormat saveStateFormat = emberlode_host::StateFormat::plugin;

    bool json = false;
    bool quiet = false;
    double benchSeconds = 8.0;
    std::string showStatePath;
    std::string workerJob; // the job a batch hands to a worker, as JSON
};

/** Parses the arguments after the program name; throws UsageError for anything malformed. */
Options parseCommandLine (const std::vector<std::string>& arguments);

/** The --help text. */
std::string usageText();
} // namespace emberlode_render
