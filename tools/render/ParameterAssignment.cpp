#include "ParameterAssignment.h"

#include "TextUtilities.h"
#include "ToolError.h"

#include "PluginHost.h"

#include <algorithm>
#include <cmath>

namespace emberlode_render
{
namespace
{
constexpr int bisectionSteps = 40; // far below a float's resolution of 0..1
constexpr double equalWithin = 1.0e-9; // the request and a parsed text are the same number

float choiceValue (const ParameterEntry& entry, const std::string& value)
{
    const auto wanted = lowerCase (value);

    for (size_t item = 0; item < entry.choices.size(); ++item)
        if (lowerCase (entry.choices[item]) == wanted)
            return (float) item / (float) (entry.choices.size() - 1);

    throw ToolError (entry.id + " has no choice \"" + value + "\"; valid: " + quotedList (entry.choices));
}

float toggleValue (const ParameterEntry& entry, const std::string& value)
{
    const auto word = lowerCase (value);

    if (word == "on" || word == "true" || word == "yes" || word == "1")
        return 1.0f;

    if (word == "off" || word == "false" || word == "no" || word == "0")
        return 0.0f;

    throw ToolError (entry.id + " is a switch: use on or off, not \"" + value + "\"");
}

/** The real value the plug-in shows at a normalised position, read from its text. */
double shownValue (emberlode_host::HostedPlugin& plugin, const ParameterEntry& entry, float normalised)
{
    plugin.setParameter (entry.index, normalised);
    double value = 0.0;

    if (! parseParameterNumber (plugin.getParameterText (entry.index), entry.label, value))
        throw ToolError ("the plug-in shows no number for " + entry.id + " at " + std::to_string (normalised));

    return value;
}

/** The first normalised position whose shown value is at least (or, with strictlyAbove, above)
    the target. The host offers only normalised values and texts, and a parameter's texts rise
    with its normalised value, so bisection on them finds the plug-in's own mapping, skew and
    snapping included. */
float firstPositionShowing (emberlode_host::HostedPlugin& plugin, const ParameterEntry& entry, double target, bool strictlyAbove)
{
    const auto tolerance = equalWithin * std::max (1.0, std::abs (target));
    const auto reaches = [&] (float position) {
        const auto shown = shownValue (plugin, entry, position);
        return strictlyAbove ? shown > target + tolerance : shown >= target - tolerance;
    };

    if (reaches (0.0f))
        return 0.0f;

    float below = 0.0f, above = 1.0f;

    for (int step = 0; step < bisectionSteps; ++step)
    {
        const auto middle = 0.5f * (below + above);

        if (reaches (middle))
            above = middle;
        else
            below = middle;
    }

    return above;
}

float numberValue (emberlode_host::HostedPlugin& plugin, const ParameterEntry& entry, const std::string& value)
{
    const auto range = entry.minimumText + " .. " + entry.maximumText + (entry.label.empty() ? "" : " " + entry.label);
    double target = 0.0;

    if (! parseParameterNumber (value, entry.label, target))
        throw ToolError (entry.id + " needs a number in " + range + ", not \"" + value + "\"");

    const auto tolerance = equalWithin * std::max (1.0, std::abs (target));

    if (target < entry.minimum - tolerance || target > entry.maximum + tolerance)
        throw ToolError (entry.id + "=" + value + " is out of range " + range);

    // Every position from the first that shows the target to the last that does gives the same
    // value; the middle of that stretch is safe from rounding at either edge.
    const auto firstShowing = firstPositionShowing (plugin, entry, target, false);
    const auto firstAbove = entry.maximum <= target + tolerance ? 1.0f : firstPositionShowing (plugin, entry, target, true);
    return firstAbove > firstShowing ? 0.5f * (firstShowing + firstAbove) : firstShowing;
}
} // namespace

std::string assignParameter (emberlode_host::HostedPlugin& plugin, const ParameterTable& table, const ParameterSetting& setting)
{
    const auto& entry = table.find (setting.id);

    switch (entry.kind)
    {
        case ParameterKind::choice: plugin.setParameter (entry.index, choiceValue (entry, setting.value)); break;
        case ParameterKind::toggle: plugin.setParameter (entry.index, toggleValue (entry, setting.value)); break;
        case ParameterKind::number: plugin.setParameter (entry.index, numberValue (plugin, entry, setting.value)); break;
    }

    return plugin.getParameterText (entry.index);
}
} // namespace emberlode_render
