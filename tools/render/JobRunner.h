#pragma once

// One job, from its input file to its finished output, in this process.

#include "JobResult.h"
#include "RenderJob.h"
#include "SavedStateEditor.h"

#include <functional>
#include <optional>
#include <string>

namespace emberlode_render
{
/** Where a job's final state goes, and in which form. */
struct StateToSave
{
    std::string path;
    emberlode_host::StateFormat format = emberlode_host::StateFormat::plugin;
};

/** Renders a job with its own plug-in instance. The output (and the state file) appear only
    when complete. onProgress receives the finished share (0 to 1) and the output's length in
    seconds. Throws ToolError for anything that stops it. */
JobResult runJob (const RenderJob& job, const RenderSettings& settings, const std::optional<StateToSave>& stateToSave,
                  const std::function<void (double share, double seconds)>& onProgress);
} // namespace emberlode_render
