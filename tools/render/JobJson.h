#pragma once

// A job as one line of JSON: how a manifest lists jobs, and how a batch hands a job to a worker.

#include "RenderJob.h"

#include <string>

namespace emberlode_render
{
/** Where a job line's relative paths lead. */
struct JobFolders
{
    std::string inputs; // inputs, impulse responses and states
    std::string outputs; // outputs
    std::string outputExtension; // for a job without an output: the input's name with this
};

/** Parses {"input": ..., "output": ..., "set": {...}, "ir_a": ..., "ir_b": ..., "state": ...,
    "preset": ...}; only "input" is needed. Throws ToolError naming what is wrong. */
RenderJob parseJobLine (const std::string& line, const JobFolders& folders);

/** The job as a line parseJobLine reads back to the same job (paths as they are). */
std::string jobLine (const RenderJob& job);
} // namespace emberlode_render
