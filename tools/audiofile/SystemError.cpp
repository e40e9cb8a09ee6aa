/*
 * Copies the system's message for an error number and lowers its first letter only.
 */
#include "SystemError.h"

#include <cctype>
#include <cstring>

namespace emberlode_audio
{
std::string describeSystemError (int errorNumber)
{
    std::string text = std::strerror (errorNumber);

    if (! text.empty())
        text[0] = (char) std::tolower ((unsigned char) text[0]);

    return text;
}
} // namespace emberlode_audio
