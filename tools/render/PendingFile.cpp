#include "PendingFile.h"

#include "ToolError.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace emberlode_render
{
namespace
{
namespace fs = std::filesystem;

constexpr int cleanupSlots = 4; // the tool writes at most an audio file and a state file at once
std::array<std::atomic<const char*>, cleanupSlots> pathsToRemoveOnSignal {};

/** Removes the temporary files still pending, then dies of the signal as usual. Only
    async-signal-safe calls are made here. */
extern "C" void removePendingFiles (int signalNumber)
{
    for (auto& path : pathsToRemoveOnSignal)
        if (const auto* name = path.load())
            ::unlink (name);

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

int registerForCleanup (const char* path)
{
    static const bool handlersInstalled = [] {
        // SIGPIPE too: a worker whose batch has gone dies of it at its next progress report.
        for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
            std::signal (signalNumber, removePendingFiles);

        return true;
    }();
    (void) handlersInstalled;

    for (int slot = 0; slot < cleanupSlots; ++slot)
    {
        const char* expected = nullptr;

        if (pathsToRemoveOnSignal[(size_t) slot].compare_exchange_strong (expected, path))
            return slot;
    }

    return -1;
}
} // namespace

PendingFile::PendingFile (std::string path) : finalPath (std::move (path))
{
    const auto target = fs::path (finalPath);
    std::error_code error;
    const auto folder = target.has_parent_path() ? target.parent_path() : fs::path (".");

    if (! fs::is_directory (folder, error))
        throw ToolError ("cannot write " + finalPath + ": the folder " + folder.string() + " does not exist");

    if (fs::is_directory (target, error))
        throw ToolError ("cannot write " + finalPath + ": it is a folder");

    temporary = (folder / ("." + target.filename().string() + "." + std::to_string (::getpid()) + ".partial")).string();

    if (auto* file = std::fopen (temporary.c_str(), "wb"))
        std::fclose (file);
    else
        throw ToolError ("cannot write " + finalPath + ": no permission to create files in " + folder.string());

    cleanupSlot = registerForCleanup (temporary.c_str());
}

PendingFile::~PendingFile()
{
    if (cleanupSlot >= 0)
        pathsToRemoveOnSignal[(size_t) cleanupSlot].store (nullptr);

    if (! committed)
        std::remove (temporary.c_str());
}

void PendingFile::commit()
{
    std::error_code error;
    fs::rename (temporary, finalPath, error);

    if (error)
        throw ToolError ("cannot move the finished file to " + finalPath + ": " + error.message());

    committed = true;

    if (cleanupSlot >= 0)
        pathsToRemoveOnSignal[(size_t) cleanupSlot].store (nullptr);

    cleanupSlot = -1;
}
} // namespace emberlode_render
