#pragma once

// The system's reason for a failed call, as a lower-case phrase to put in parentheses.

#include <string>

namespace emberlode_audio
{
/** The text of an errno value: "permission denied", "no space left on device". */
std::string describeSystemError (int errorNumber);
} // namespace emberlode_audio
