/*
 * Prints a saved state file as plain text: its form, the two cabinet slots, then a line per
 * parameter.
 */
#include "Commands.h"

#include "StateFile.h"

#include <cstdio>

namespace emberlode_render
{
namespace
{
const char* formName (emberlode_host::StateFormat format)
{
    return format == emberlode_host::StateFormat::plugin ? "plug-in state" : "VST3 host state";
}

// An empty path means that the slot names no user file and so uses its stock cabinet.
void printIrPath (const char* slot, const std::string& path)
{
    std::printf ("IR %s: %s\n", slot, path.empty() ? "stock cabinet" : path.c_str());
}
} // namespace

void runShowState (const std::string& statePath)
{
    // Takes the state out of the temporary that readStateFile returns, so it stays valid for the
    // printing below.
    const auto state = readStateFile (statePath).state;

    std::printf ("form: %s\n", formName (state.format));
    printIrPath ("A", state.irAPath);
    printIrPath ("B", state.irBPath);

    // The values as saved, unnormalised: a choice shows its index.
    for (const auto& parameter : state.parameters)
        std::printf ("%s = %s\n", parameter.id.c_str(), parameter.value.c_str());
}
} // namespace emberlode_render
