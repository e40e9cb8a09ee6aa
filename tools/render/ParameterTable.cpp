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

/** The real value the plug-in saves at a normalised value; the value is put back afterwards. */
double savedValueAt (emberlode_host::HostedPlugin& plugin, const std::string& id, int index, float normalised)
{
    const auto previous = plugin.getParameter (index);
    plugin.setParameter (index, normalised);
    const auto value = savedParameterValue (plugin, id);
    plugin.setParameter (index, previous);
    return value;
}

/** What follows the number in a text ("dB" in "24.0 dB"); empty when the text starts with no number. */
std::string unitAfterNumber (const std::string& text)
{
    const auto start = trimmed (text);
    char* end = nullptr;
    std::strtod (start.c_str(), &end);
    return end == start.c_str() ? std::string() : trimmed (end);
}

/** A number's text without its unit; a word (such as "Off") stays as it is. */
std::string withoutUnit (const std::string& text, const std::string& unit)
{
    const auto number = trimmed (text);

    if (unit.empty() || lowerCase (unitAfterNumber (number)) != lowerCase (unit))
        return number;

    return trimmed (number.substr (0, number.size() - unit.size()));
}

/** A range end's real value: the number its text shows, or for a word the value the plug-in saves. */
double endValue (emberlode_host::HostedPlugin& plugin, const ParameterEntry& entry, const std::string& text, float normalised)
{
    double value = 0.0;
    return parseParameterNumber (text, entry.label, value) ? value : savedValueAt (plugin, entry.id, entry.index, normalised);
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
        for (int step = 0; step < info.numSteps; ++step)
            entry.choices.push_back (textAt (plugin, index, (float) step / (float) (info.numSteps - 1)));

        entry.kind = isToggle (entry.choices) ? ParameterKind::toggle : ParameterKind::choice;
        return entry;
    }

    entry.kind = ParameterKind::number;
    const auto minimumShown = textAt (plugin, index, 0.0f);
    const auto maximumShown = textAt (plugin, index, 1.0f);

    // The plug-in writes the unit into its texts ("24.0 dB") rather than as a label; it is kept
    // apart, as a label would be. An end may show a word instead of a number ("Off").
    if (entry.label.empty())
    {
        const auto unitShown = unitAfterNumber (maximumShown);
        entry.label = ! unitShown.empty() ? unitShown : unitAfterNumber (minimumShown);
    }

    entry.minimumText = withoutUnit (minimumShown, entry.label);
    entry.maximumText = withoutUnit (maximumShown, entry.label);

    const auto isNumber = [&entry] (const std::string& text)
    {
        double unused = 0.0;
        return parseParameterNumber (text, entry.label, unused);
    };

    if (! isNumber (entry.minimumText) && ! isNumber (entry.maximumText))
        throw ToolError ("the plug-in's parameter " + id + " shows no numeric range (\"" + entry.minimumText + "\" .. \""
                         + entry.maximumText + "\")");

    entry.minimum = endValue (plugin, entry, entry.minimumText, 0.0f);
    entry.maximum = endValue (plugin, entry, entry.maximumText, 1.0f);
    return entry;
}
} // namespace

double savedParameterValue (emberlode_host::HostedPlugin& plugin, const std::string& id)
{
    std::string error;
    const auto state = emberlode_host::readSavedState (plugin.saveState(), error);

    if (! state)
        throw ToolError ("cannot read the plug-in's state: " + error);

    for (const auto& saved : state->parameters)
        if (saved.id == id)
            return std::strtod (saved.value.c_str(), nullptr);

    throw ToolError ("the plug-in's state holds no value for " + id);
}

bool parseParameterNumber (const std::string& text, const std::string& label, double& value)
{
    auto number = trimmed (text);

    // The unit may follow the number, as in "-6dB" or "120 Hz".
    if (! label.empty() && number.size() > label.size()
        && lowerCase (number.substr (number.size() - label.size())) == lowerCase (label))
        number = trimmed (number.substr (0, number.size() - label.size()));

    if (number.empty())
        return false;

    char* end = nullptr;
    value = std::strtod (number.c_str(), &end);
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
