#pragma once

// The two ways a run of the tool fails: the command line itself is wrong, or something it names
// cannot be used. Both carry the one-line message the user sees.

#include <stdexcept>

namespace emberlode_render
{
/** A file, parameter or plug-in named on the command line cannot be used. */
struct ToolError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** The command line does not make sense on its own; the usage text follows the message. */
struct UsageError : ToolError
{
    using ToolError::ToolError;
};
} // namespace emberlode_render
