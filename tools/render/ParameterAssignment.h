#pragma once

// Turns --set ID=VALUE into the normalised value the VST3 interface takes, refusing anything the
// parameter cannot hold instead of clamping it.

#include "CommandLine.h"
#include "ParameterTable.h"

#include <string>

namespace emberlode_host
{
class HostedPlugin;
}

namespace emberlode_render
{
/** Sets one parameter from its typed value; throws ToolError for an unknown ID, an unknown
    choice or switch word, a malformed number or one outside the range. Returns the text the
    plug-in now shows, which differs from the request when a number was moved onto its grid. */
std::string assignParameter (emberlode_host::HostedPlugin& plugin, const ParameterTable& table, const ParameterSetting& setting);
} // namespace emberlode_render
