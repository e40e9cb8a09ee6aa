#pragma once

// Runs the built emberlode-render as a separate process, the way a user runs it, and collects
// what it printed and how it ended.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace render_test
{
/** What one run of the tool left behind. */
struct ToolRun
{
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

/** A single-quoted word for the shell. */
inline std::string shellQuoted (const std::string& word)
{
    std::string quoted = "'";

    for (const auto character : word)
        quoted += character == '\'' ? std::string ("'\\''") : std::string (1, character);

    return quoted + "'";
}

/** Runs the tool with arguments and waits for it to finish. */
inline ToolRun runTool (const std::vector<std::string>& arguments)
{
    static std::atomic<int> runCounter { 0 };
    const auto errorFile = std::filesystem::temp_directory_path()
                           / ("emberlode-render-test-" + std::to_string (::getpid()) + "-" + std::to_string (runCounter++) + ".stderr");

    auto command = shellQuoted (EMBERLODE_RENDER_TOOL);

    for (const auto& argument : arguments)
        command += " " + shellQuoted (argument);

    command += " 2>" + shellQuoted (errorFile.string()) + " </dev/null";

    ToolRun run;

    if (auto* pipe = ::popen (command.c_str(), "r"))
    {
        char buffer[4096];

        for (size_t got; (got = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
            run.standardOutput.append (buffer, got);

        const auto status = ::pclose (pipe);
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    std::ifstream errors (errorFile);
    run.standardError.assign (std::istreambuf_iterator<char> (errors), std::istreambuf_iterator<char>());
    std::filesystem::remove (errorFile);
    return run;
}

/** Runs the tool on the bundle under test. */
inline ToolRun runOnBundle (std::vector<std::string> arguments)
{
    arguments.insert (arguments.end(), { "--plugin", EMBERLODE_VST3_BUNDLE });
    return runTool (arguments);
}

/** Starts the tool on the bundle under test without waiting for it; returns its process ID. */
inline pid_t startOnBundle (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), EMBERLODE_RENDER_TOOL);
    arguments.insert (arguments.end(), { "--plugin", EMBERLODE_VST3_BUNDLE });
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);
    pid_t child = -1;
    return ::posix_spawn (&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : -1;
}

/** The number of lines in a text that ends each line with a newline. */
inline int lineCount (const std::string& text)
{
    int lines = 0;

    for (const auto character : text)
        lines += character == '\n' ? 1 : 0;

    return lines;
}
} // namespace render_test
