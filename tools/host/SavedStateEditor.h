#pragma once

// Reads and edits the plug-in's own state inside the state blob a host stores for it. A VST3
// host built on the framework wraps the plug-in's component state in its own XML; this looks
// through that wrapper without needing the plug-in loaded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emberlode_host
{
/** One parameter as the plug-in saves it: its string ID and its real (unnormalised) value. */
struct SavedParameter
{
    std::string id;
    std::string value;
};

/** The plug-in's own state, as found inside a host's blob. */
struct SavedPluginState
{
    std::string rootTag;
    std::string irAPath;
    std::string irBPath;
    std::vector<SavedParameter> parameters;
};

/** Reads the plug-in's state out of a host blob; empty with a reason when the blob is not a
    host-wrapped framework state. */
std::optional<SavedPluginState> readSavedState (const std::vector<std::uint8_t>& hostState, std::string& error);

/** A copy of a host blob whose user impulse-response paths are replaced where a new path is
    given; everything else, including the wrapper's private data, is kept byte for byte. */
std::optional<std::vector<std::uint8_t>> withIrPaths (const std::vector<std::uint8_t>& hostState,
                                                      const std::optional<std::string>& irAPath,
                                                      const std::optional<std::string>& irBPath,
                                                      std::string& error);
} // namespace emberlode_host
