#pragma once

// Writes a VST3 preset file (.vstpreset): the header "VST3", the format version, the component's
// class ID as 32 ASCII hexadecimal digits and the offset of the chunk list; then the data of the
// chunks; then the chunk list "List" with each chunk's ID, offset and size. All numbers are
// little-endian.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace emberlode_presets
{
/** The 16 bytes of a VST3 class ID. */
using ClassId = std::array<std::uint8_t, 16>;

/** The class ID as a preset file carries it: two upper-case hexadecimal digits per byte, in order. */
std::string classIdText (const ClassId& classId);

/** A preset file with one chunk, "Comp": the component state a host hands to the plug-in's
    IComponent::setState when it loads the preset. */
std::vector<std::uint8_t> vst3PresetFile (const ClassId& classId, const std::vector<std::uint8_t>& componentState);
} // namespace emberlode_presets
