/*
 * Pairs the string IDs in the plug-in's saved state with the host's parameters and works out what
 * each accepts. The constructor matches the two lists through their VST3 IDs, and each match is
 * described by moving the parameter to chosen positions and reading the text it shows. Two or more
 * discrete steps give a list of choices or a switch; the rest are numbers whose end texts must
 * parse. Building the table therefore changes the live plug-in for a moment, one parameter at a
 * time.
 */
#include "ParameterTable.h"

#include "TextUtilities.h"
#include "ToolError.h"

#include "PluginHost.h"
#include "SavedStateEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace emberlode_render
{
namespace
{
bool isToggle (const std::vector<std::string>& texts)
{
    // Off has to come first, since a switch is set to 0 for off and 1 for on.
    return texts.size() == 2 && lowerCase (texts[0]) == "off" && lowerCase (texts[1]) == "on";
}

/** The text the plug-in shows at a normalised value; the value is put back afterwards. */
std::string textAt (emberlode_host::HostedPlugin& plugin, int index, float normalised)
{
    const auto previous = plugin.getParameter (index);
    plugin.setParameter (index, normalised);
    auto text = plugin.getParameterText (index);
    plugin.setParameter (index, previous);
    return text;
}

ParameterEntry describe (emberlode_host::HostedPlugin& plugin, const emberlode_host::ParameterInfo& info, const std::string& id, int index)
{
    ParameterEntry entry;
    entry.id = id;
    entry.index = index;
    entry.name = info.name;
    entry.label = info.label;
    entry.defaultText = info.defaultText;

    // A VST3 host lists no value strings; the texts of a discrete parameter's steps are its
    // choices.
    if (info.isDiscrete && info.numSteps >= 2)
    {
        // Steps are spread evenly over 0..1, so three of them are read at 0, 0.5 and 1; requiring
        // two steps keeps the divisor above zero.
        for (int step = 0; step < info.numSteps; ++step)
            entry.choices.push_back (textAt (plugin, index, (float) step / (float) (info.numSteps - 1)));

        entry.kind = isToggle (entry.choices) ? ParameterKind::toggle : ParameterKind::choice;
        return entry;
    }

    entry.kind = ParameterKind::number;
    entry.minimumText = textAt (plugin, index, 0.0f);
    entry.maximumText = textAt (plugin, index, 1.0f);

    if (! parseParameterNumber (entry.minimumText, entry.label, entry.minimum)
        || ! parseParameterNumber (entry.maximumText, entry.label, entry.maximum))
        throw ToolError ("the plug-in's parameter " + id + " shows no numeric range (\"" + entry.minimumText + "\" .. \""
                         + entry.maximumText + "\")");

    return entry;
}
} // namespace

bool parseParameterNumber (const std::string& text, const std::string& label, double& value)
{
    auto number = trimmed (text);

    // The unit may follow the number, as in "-6dB" or "120 Hz".
    if (! label.empty() && number.size() > label.size()
        && lowerCase (number.substr (number.size() - label.size())) == lowerCase (label))
        number = trimmed (number.substr (0, number.size() - label.size()));

    // strtod would stop at the end of an empty text and return 0, which the last check would
    // accept.
    if (number.empty())
        return false;

    char* end = nullptr;
    value = std::strtod (number.c_str(), &end);
    // Text left after the number, as in "12x", is refused, and so are infinity and NaN; value has
    // been overwritten even then.
    return *end == '\0' && std::isfinite (value);
}

ParameterTable::ParameterTable (emberlode_host::HostedPlugin& plugin)
{
    std::string error;
    const auto state = emberlode_host::readSavedState (plugin.saveState(), error);

    if (! state)
        throw ToolError ("cannot read the plug-in's parameter IDs: " + error);

    // The host knows parameters by their VST3 IDs; the plug-in's own saved state names them.
    const auto parameters = plugin.parameters();

    // The outer loop keeps the host's order; a parameter with no matching saved ID gets no entry.
    for (int index = 0; index < (int) parameters.size(); ++index)
        for (const auto& saved : state->parameters)
            if (emberlode_host::vstIdForParameter (saved.id) == parameters[(size_t) index].vstId)
                parameterEntries.push_back (describe (plugin, parameters[(size_t) index], saved.id, index));
}

const ParameterEntry& ParameterTable::find (const std::string& id) const
{
    for (const auto& entry : parameterEntries)
        if (entry.id == id)
            return entry;

    std::string valid;

    for (const auto& entry : parameterEntries)
        valid += (valid.empty() ? "" : ", ") + entry.id;

    throw ToolError ("unknown parameter \"" + id + "\"; valid IDs: " + valid);
}
} // namespace emberlode_render
