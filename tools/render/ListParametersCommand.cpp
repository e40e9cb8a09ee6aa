/*
 * Loads the plug-in and prints its parameters as an aligned table. It goes through the entries
 * twice: first to find the widest text of each column, then to print every row padded to those
 * widths. valuesOf serves both passes, so the measured and the printed text are the same.
 */
#include "Commands.h"

#include "ParameterTable.h"
#include "PluginLocator.h"
#include "PluginSession.h"

#include "PluginHost.h"

#include <algorithm>
#include <cstdio>

namespace emberlode_render
{
namespace
{
// A number shows its range, as in "0 .. 10 dB", with the unit once at the end; other kinds show
// their choices joined by " | ".
std::string valuesOf (const ParameterEntry& entry)
{
    if (entry.kind == ParameterKind::number)
        return entry.minimumText + " .. " + entry.maximumText + (entry.label.empty() ? "" : " " + entry.label);

    std::string values;

    for (const auto& choice : entry.choices)
        values += (values.empty() ? "" : " | ") + choice;

    return values;
}

std::string defaultOf (const ParameterEntry& entry)
{
    // The unit follows a number only, and only if it has one, so no trailing space is left.
    return entry.defaultText + (entry.kind == ParameterKind::number && ! entry.label.empty() ? " " + entry.label : "");
}
} // namespace

void runListParameters (const Options& options)
{
    // The plug-in reports the same parameters at any rate; these are only needed to load it.
    constexpr double listingSampleRate = 48000.0;
    constexpr int listingBlockSize = 512;
    PluginSession session (locatePlugin (options.render.pluginPath), listingSampleRate, listingBlockSize);
    const auto& entries = session.parameters().entries();

    const std::string idHeading = "ID", nameHeading = "NAME", valuesHeading = "VALUES";
    // Widths start at the headings, so a column is never narrower than its title.
    auto idWidth = idHeading.size(), nameWidth = nameHeading.size(), valuesWidth = valuesHeading.size();

    for (const auto& entry : entries)
    {
        idWidth = std::max (idWidth, entry.id.size());
        nameWidth = std::max (nameWidth, entry.name.size());
        valuesWidth = std::max (valuesWidth, valuesOf (entry).size());
    }

    const auto info = session.plugin().info();
    std::printf ("%s %s by %s: %zu parameters (numbers in their unit, choices and switches by name)\n\n", info.name.c_str(),
                 info.version.c_str(), info.vendor.c_str(), entries.size());
    // The * in the format takes its width from an int argument, hence the casts. The last column
    // is not padded, as nothing follows it.
    std::printf ("%-*s  %-*s  %-*s  %s\n", (int) idWidth, idHeading.c_str(), (int) nameWidth, nameHeading.c_str(), (int) valuesWidth,
                 valuesHeading.c_str(), "DEFAULT");

    for (const auto& entry : entries)
        std::printf ("%-*s  %-*s  %-*s  %s\n", (int) idWidth, entry.id.c_str(), (int) nameWidth, entry.name.c_str(),
                     (int) valuesWidth, valuesOf (entry).c_str(), defaultOf (entry).c_str());
}
} // namespace emberlode_render
