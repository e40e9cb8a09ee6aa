#pragma once

// The plug-in's parameters as the tool addresses them: by the plug-in's string IDs, with the
// ranges, choices and defaults the plug-in reports through the VST3 interface.

#include <string>
#include <vector>

namespace emberlode_host
{
class HostedPlugin;
}

namespace emberlode_render
{
/** How a parameter's value is written on the command line. */
enum class ParameterKind
{
    number, // a real value in the parameter's unit
    choice, // one of the texts the plug-in lists
    toggle // on or off
};

/** One parameter, as the plug-in reports it. */
struct ParameterEntry
{
    std::string id;
    int index = -1; // the host's parameter index
    std::string name;
    std::string label;
    ParameterKind kind = ParameterKind::number;
    std::string defaultText;
    std::vector<std::string> choices; // texts of a choice or a switch, in normalised order
    double minimum = 0.0; // numbers: real values at the two ends of the range
    double maximum = 0.0;
    std::string minimumText;
    std::string maximumText;
};

/** Every parameter of the loaded plug-in that has a string ID, in the plug-in's order. */
class ParameterTable
{
public:
    /** Reads the parameters of a freshly loaded plug-in (its IDs come from its saved state);
        throws ToolError when they cannot be read. Leaves every value as it was. */
    explicit ParameterTable (emberlode_host::HostedPlugin& plugin);

    /** All entries in the plug-in's order. */
    const std::vector<ParameterEntry>& entries() const { return parameterEntries; }

    /** The entry with a string ID; throws ToolError listing the valid IDs when there is none. */
    const ParameterEntry& find (const std::string& id) const;

private:
    std::vector<ParameterEntry> parameterEntries;
};

/** Reads a parameter's text as a number, without its unit; false when it is not one. */
bool parseParameterNumber (const std::string& text, const std::string& label, double& value);
} // namespace emberlode_render
