#pragma once

// Adds presets to an LV2 bundle: their descriptions in presets.ttl and, in manifest.ttl, the lines
// that tell a host where to find them. Each preset holds the plug-in's whole state under the
// state key that the framework's LV2 wrapper restores.

#include <string>
#include <vector>

namespace emberlode_presets
{
/** One preset as the bundle describes it. */
struct Lv2Preset
{
    std::string name;
    std::string comment;
    std::string state; // the plug-in's state in the framework's base-64 text
};

/** The URI of a preset of the plug-in: its name in lower case, words joined by hyphens. */
std::string lv2PresetUri (const std::string& pluginUri, const std::string& presetName);

/** Writes presets.ttl into the bundle folder and lists its presets at the end of manifest.ttl,
    replacing a list written there before; throws std::runtime_error when a file cannot be
    written or the bundle has no manifest. */
void writeLv2Presets (const std::string& bundlePath, const std::string& pluginUri, const std::vector<Lv2Preset>& presets);
} // namespace emberlode_presets
