#pragma once

// Reading a saved state file of either form, with a message that says what is wrong with it.

#include "SavedStateEditor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace emberlode_render
{
/** A state file's bytes and the plug-in state they hold. */
struct StateFile
{
    std::vector<std::uint8_t> bytes;
    emberlode_host::SavedPluginState state;
};

/** Reads a state file; throws ToolError "PATH: no such file", "PATH: is a folder, not a state
    file", "PATH: cannot be read (REASON)" or "PATH: not a saved Emberlode state (REASON)". */
StateFile readStateFile (const std::string& path);
} // namespace emberlode_render
