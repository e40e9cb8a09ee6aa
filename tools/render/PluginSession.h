#pragma once

// One loaded plug-in set up the way the command line asks: saved state, preset, parameters and
// cabinets, then prepared for the input's format.

#include "CabinetChoice.h"
#include "CommandLine.h"
#include "ParameterTable.h"
#include "SavedStateEditor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace emberlode_host
{
class HostedPlugin;
}

namespace emberlode_render
{
/** The plug-in's own blob, or a VST3 host's. */
using emberlode_host::StateFormat;

/** The user WAV files a state names for the two cabinet slots; empty for a stock cabinet. */
struct IrPaths
{
    std::string a;
    std::string b;
};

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

    /** Restores a state file of either form: one the plug-in wrote (the standalone's saved
        state) or one a host stored (--save-state). */
    void restoreStateFile (const std::string& path);

    /** Applies the factory preset of that name (letter case aside) as a whole state: every
        parameter, and both slots back on their stock cabinets; throws ToolError listing the
        names when there is none of that name. */
    void applyPreset (const std::string& name);

    /** Applies one --set. */
    void assign (const ParameterSetting& setting);

    /** Sets the cabinet slots that are given: a user file (checked, made absolute) goes into the
        state's path field, as a project holds it; a stock cabinet clears that field and selects
        the slot's stock parameter by name. A slot not given keeps what it had. */
    void setCabinets (const std::optional<CabinetChoice>& a, const std::optional<CabinetChoice>& b);

    /** Checks the user files the state now names, once the state, preset and cabinets are set.
        A file that is missing or cannot be read is an error, or with allowMissing a note, as the
        plug-in then plays the slot's stock cabinet. */
    void checkCabinetFiles (bool allowMissing);

    /** Activates offline processing for a channel layout of the main buses. */
    void prepare (int inputChannels, int outputChannels);

    /** The state in either form: the plug-in's own blob, or what a host would now store. */
    std::vector<std::uint8_t> saveState (StateFormat format) const;

    /** Every parameter's string ID with the plug-in's text for its value, in the plug-in's order. */
    std::vector<std::pair<std::string, std::string>> parameterValues() const;

    /** The user files the state now names. */
    IrPaths irPaths() const;

private:
    /** Replaces the user file paths the state holds for the slots that are given. */
    void replaceIrPaths (const std::optional<std::string>& a, const std::optional<std::string>& b);

    std::unique_ptr<emberlode_host::HostedPlugin> hosted;
    std::unique_ptr<ParameterTable> table;
    double sampleRate;
    int blockSize;
};
} // namespace emberlode_render
