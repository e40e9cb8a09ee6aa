#pragma once

// What a factory preset's values are once the plug-in holds them, and how its saved parameters
// compare with them.

#include "ParameterTable.h"
#include "TextUtilities.h"

#include "plugin/presets/FactoryPresets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace preset_test
{
/** The real value the plug-in holds for a preset's text: a choice's index, 0 or 1 for a switch,
    a number as written. */
inline double realValueOf (const emberlode_render::ParameterEntry& entry, const std::string& text)
{
    using emberlode_render::lowerCase;

    if (entry.kind == emberlode_render::ParameterKind::number)
    {
        double value = 0.0;

        if (! emberlode_render::parseParameterNumber (text, entry.label, value))
            throw std::runtime_error (entry.id + ": \"" + text + "\" is not a number");

        return value;
    }

    if (entry.kind == emberlode_render::ParameterKind::toggle)
        return lowerCase (text) == "on" ? 1.0 : 0.0;

    for (size_t index = 0; index < entry.choices.size(); ++index)
        if (lowerCase (entry.choices[index]) == lowerCase (text))
            return (double) index;

    throw std::runtime_error (entry.id + " has no choice \"" + text + "\"");
}

/** Every parameter of the plug-in whose held value differs from the preset's by more than a
    relative tolerance, one line each; empty when all agree. */
inline std::string mismatches (const tarnel_presets::FactoryPreset& preset, const emberlode_render::ParameterTable& table,
                               const std::map<std::string, double>& held, double tolerance)
{
    std::string found;

    for (const auto& entry : table.entries())
    {
        const auto value = std::find_if (preset.values.begin(), preset.values.end(),
                                         [&] (const auto& candidate) { return entry.id == candidate.parameterId; });
        const auto holds = held.find (entry.id);

        if (value == preset.values.end())
            found += entry.id + ": not in the preset\n";
        else if (holds == held.end())
            found += entry.id + ": not held\n";
        else if (std::abs (holds->second - realValueOf (entry, value->value))
                 > tolerance * std::max (1.0, std::abs (holds->second)))
            found += entry.id + ": holds " + std::to_string (holds->second) + ", the preset says " + value->value + "\n";
    }

    return found;
}
} // namespace preset_test
