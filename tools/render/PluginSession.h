#pragma once

// One loaded plug-in set up the way the command line asks: saved state, parameters and user
// impulse responses, then prepared for the input's format.

#include "CommandLine.h"
#include "ParameterTable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace emberlode_host
{
class HostedPlugin;
}

namespace emberlode_render
{
/** A plug-in instance with its parameter table; every step throws ToolError on bad input. */
class PluginSession
{
public:
    /** Loads the bundle for a rate and block size and reads its parameters. */
    PluginSession (const std::string& bundlePath, double sampleRate, int blockSize);
    ~PluginSession();

    /** The hosted instance. */
    emberlode_host::HostedPlugin& plugin() { return *hosted; }

    /** The parameters it reports. */
    const ParameterTable& parameters() const { return *table; }

    /** Restores a state file written by a host or by --save-state. */
    void restoreStateFile (const std::string& path);

    /** Applies one --set. */
    void assign (const ParameterSetting& setting);

    /** Points cabinet slots at user WAV files through the state's path fields, as a project
        holds them; a slot without a new path keeps what it had. */
    void loadUserResponses (const std::optional<std::string>& irAPath, const std::optional<std::string>& irBPath);

    /** Activates offline processing for a channel layout of the main buses. */
    void prepare (int inputChannels, int outputChannels);

    /** The state a host would now store. */
    std::vector<std::uint8_t> saveState() const;

private:
    std::unique_ptr<emberlode_host::HostedPlugin> hosted;
    std::unique_ptr<ParameterTable> table;
    std::string stateRootTag;
    double sampleRate;
    int blockSize;
};
} // namespace emberlode_render
