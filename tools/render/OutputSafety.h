#pragma once

// A render never writes over what it reads: the take itself above all.

#include "RenderJob.h"

#include <string>

namespace emberlode_render
{
/** Whether two paths name the same existing file, also through a symbolic or hard link. */
bool isSameFile (const std::string& first, const std::string& second);

/** Throws ToolError when the job's output (or the state file it saves) is its input, a state
    or an impulse response it reads. */
void refuseToReplaceInputs (const RenderJob& job, const std::string* saveStatePath);
} // namespace emberlode_render
