#pragma once

// The amplifier's factory presets: one table that the render tool and the generators of the
// VST3 and LV2 preset files all read. Each preset is a full state: every parameter by its string
// ID, with stock cabinets in both slots and no user files.

#include <string>
#include <vector>

namespace tarnel_presets
{
/** One parameter of a preset, its value written as --set takes it: a number in the parameter's
    unit, a choice by its text, a switch as on or off. */
struct PresetValue
{
    const char* parameterId;
    const char* value;
};

/** A named sound with a line saying what it is for. */
struct FactoryPreset
{
    const char* name;
    const char* comment;
    std::vector<PresetValue> values; // all eighteen parameters
};

/** Every factory preset, from the cleanest to the most driven. */
const std::vector<FactoryPreset>& factoryPresets();

/** The preset of that name, matched without regard to letter case; null when there is none. */
const FactoryPreset* findFactoryPreset (const std::string& name);
} // namespace tarnel_presets
