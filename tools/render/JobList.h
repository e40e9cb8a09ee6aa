#pragma once

// The jobs a command line asks for: one file, files and folders into a folder, or a manifest;
// with the command line's sound options under each job's own, and only this run's share.

#include "CommandLine.h"
#include "RenderJob.h"

#include <vector>

namespace emberlode_render
{
/** The jobs to run, in a stable order; throws ToolError for inputs that cannot make jobs (a
    folder without --out-dir, a manifest line that is not a job, two jobs with one output, an
    output that is another job's input). */
std::vector<RenderJob> jobsFor (const Options& options);

/** Whether a file name is one the tool reads as audio when it finds it in a folder. */
bool hasAudioExtension (const std::string& path);
} // namespace emberlode_render
