/*
 * Prints the factory presets as two aligned columns, name and comment, from the built-in table and
 * without loading a plug-in.
 */
#include "Commands.h"

#include "plugin/presets/FactoryPresets.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace emberlode_render
{
void runListPresets()
{
    const auto& presets = tarnel_presets::factoryPresets();
    const std::string nameHeading = "NAME";
    auto nameWidth = nameHeading.size();

    // Finds the longest name first, starting from the heading's width, so that every comment
    // begins in the same column.
    for (const auto& preset : presets)
        nameWidth = std::max (nameWidth, std::string (preset.name).size());

    std::printf ("%zu factory presets (--preset NAME; each sets every parameter and the stock cabinets)\n\n", presets.size());
    std::printf ("%-*s  %s\n", (int) nameWidth, nameHeading.c_str(), "WHAT IT IS");

    for (const auto& preset : presets)
        std::printf ("%-*s  %s\n", (int) nameWidth, preset.name, preset.comment);
}
} // namespace emberlode_render
