/*
 * Stops a job before it overwrites its own sources. The paths it reads are gathered with a phrase
 * naming their role, and each path it writes is compared with them as a file on disk, not as text.
 */
#include "OutputSafety.h"

#include "ToolError.h"

#include <filesystem>
#include <vector>

namespace emberlode_render
{
namespace
{
struct ReadFile
{
    const char* role;
    std::string path;
};

std::vector<ReadFile> filesRead (const RenderJob& job)
{
    std::vector<ReadFile> files;

    if (job.inputPath)
        files.push_back ({ "the input", *job.inputPath });

    if (job.statePath)
        files.push_back ({ "the state it starts from", *job.statePath });

    // Names that start with "stock:" are not treated as files; rfind from position 0 tests only
    // the start of the text.
    for (const auto* response : { &job.irA, &job.irB })
        if (*response && response->value().rfind ("stock:", 0) != 0)
            files.push_back ({ "an impulse response it loads", response->value() });

    return files;
}
} // namespace

bool isSameFile (const std::string& first, const std::string& second)
{
    std::error_code error;
    // A path that does not exist yet matches nothing, so a new output passes.
    return std::filesystem::exists (first, error) && std::filesystem::exists (second, error)
           && std::filesystem::equivalent (first, second, error);
}

void refuseToReplaceInputs (const RenderJob& job, const std::string* saveStatePath)
{
    for (const auto* written : { &job.outputPath, saveStatePath })
    {
        if (written == nullptr)
            continue;

        for (const auto& read : filesRead (job))
            if (isSameFile (*written, read.path))
                throw ToolError ("refusing to write " + *written + ": it is " + read.role
                                 + (*written == read.path ? "" : " (" + read.path + ")") + ", which is never overwritten");
    }
}
} // namespace emberlode_render
