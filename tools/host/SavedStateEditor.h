#pragma once

// Reads, edits and converts the plug-in's own state without needing the plug-in loaded. A state
// comes in two forms: the plug-in's own blob, as its getStateInformation writes it (what the
// standalone application saves), and the blob a VST3 host built on the framework stores in a
// project, which wraps the VST3 component state (the plug-in's blob followed by the VST3
// wrapper's private data) and the controller state in the host's own XML.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emberlode_host
{
/** The two forms of a saved state. */
enum class StateFormat
{
    plugin, // the plug-in's own blob: the framework's binary XML, magic "VC2!"
    vst3 // a VST3 host's blob, as HostedPlugin::saveState returns it
};

/** One parameter as the plug-in saves it: its string ID and its real (unnormalised) value. */
struct SavedParameter
{
    std::string id;
    std::string value;
};

/** The plug-in's own state, as found in either form. */
struct SavedPluginState
{
    StateFormat format = StateFormat::plugin;
    std::string rootTag;
    std::string irAPath;
    std::string irBPath;
    std::vector<SavedParameter> parameters;
};

/** Reads the plug-in's state out of a blob of either form; empty with a reason when the blob is
    neither, or holds another plug-in's state. */
std::optional<SavedPluginState> readSavedState (const std::vector<std::uint8_t>& state, std::string& error);

/** A copy of a blob, in the same form, whose user impulse-response paths are replaced where a new
    path is given; everything else, including the VST3 wrapper's private data, is kept byte for
    byte. */
std::optional<std::vector<std::uint8_t>> withIrPaths (const std::vector<std::uint8_t>& state,
                                                      const std::optional<std::string>& irAPath,
                                                      const std::optional<std::string>& irBPath,
                                                      std::string& error);

/** The plug-in's own blob inside a state of either form, byte for byte as the plug-in wrote it. */
std::optional<std::vector<std::uint8_t>> toPluginForm (const std::vector<std::uint8_t>& state, std::string& error);

/** A state of either form as a VST3 host's blob. A plug-in blob goes into a copy of the template
    (a host blob of the same plug-in, such as a fresh instance's), replacing the plug-in's part of
    its component state and keeping the wrapper's private data and the controller state; a host
    blob is returned as it is. */
std::optional<std::vector<std::uint8_t>> toVst3Form (const std::vector<std::uint8_t>& state,
                                                     const std::vector<std::uint8_t>& hostTemplate,
                                                     std::string& error);
} // namespace emberlode_host
