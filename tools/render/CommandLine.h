#pragma once

// What the user asked for on the command line, and the help text that explains it.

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
    benchmark,
    switchClicks,
    writeDemoDi,
    help
};

/** One --set ID=VALUE, as typed. */
struct ParameterSetting
{
    std::string id;
    std::string value;
};

/** Everything the command line says; paths as typed. */
struct Options
{
    Command command = Command::render;
    std::optional<std::string> inputPath; // none: the built-in demo
    std::string outputPath;
    std::vector<ParameterSetting> settings;
    std::optional<std::string> irAPath;
    std::optional<std::string> irBPath;
    std::optional<std::string> statePath;
    std::optional<std::string> saveStatePath;
    std::optional<std::string> pluginPath;
    int blockSize = 512;
    bool floatOutput = false;
    double benchSeconds = 8.0;
};

/** Parses the arguments after the program name; throws UsageError for anything malformed. */
Options parseCommandLine (const std::vector<std::string>& arguments);

/** The --help text. */
std::string usageText();
} // namespace emberlode_render
