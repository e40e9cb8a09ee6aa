#pragma once

// Where the Emberlode.vst3 bundle to run is found, and loading it.

#include <memory>
#include <optional>
#include <string>

namespace emberlode_host
{
class HostedPlugin;
}

namespace emberlode_render
{
/** The bundle given with --plugin, else the build tree's bundle found from this program's own
    location, else a system install's (../lib/vst3 beside this program), else
    ~/.vst3/Emberlode.vst3; throws ToolError when it does not exist. */
std::string locatePlugin (const std::optional<std::string>& given);

/** Loads the bundle for a rate and block size; throws ToolError when it cannot be loaded. */
std::unique_ptr<emberlode_host::HostedPlugin> loadPlugin (const std::string& bundlePath, double sampleRate, int blockSize);
} // namespace emberlode_render
