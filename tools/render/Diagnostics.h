#pragma once

// The tool's voice on stderr: notes that do not stop a run.

#include <cstdio>
#include <string>

namespace emberlode_render
{
/** Prints one line saying something the user should know, without failing the run. */
inline void printNote (const std::string& message)
{
    std::fprintf (stderr, "emberlode-render: note: %s\n", message.c_str());
}
} // namespace emberlode_render
