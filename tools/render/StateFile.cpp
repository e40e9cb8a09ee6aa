/*
 * Loads a state file in two steps: the whole file is read into memory, then the host's parser
 * turns the bytes into a state. Each failure is rethrown as a ToolError that starts with the path.
 */
#include "StateFile.h"

#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace emberlode_render
{
namespace
{
std::vector<std::uint8_t> readBytes (const std::string& path)
{
    // This overload reports through the error code instead of throwing; a failure other than a
    // missing path is left to the open below.
    std::error_code error;
    const auto status = std::filesystem::status (path, error);

    if (status.type() == std::filesystem::file_type::not_found)
        throw ToolError (path + ": no such file");

    if (status.type() == std::filesystem::file_type::directory)
        throw ToolError (path + ": is a folder, not a state file");

    std::ifstream file (path, std::ios::binary);

    if (! file)
        throw ToolError (path + ": cannot be read (" + std::strerror (errno) + ")");

    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}
} // namespace

StateFile readStateFile (const std::string& path)
{
    StateFile file;
    file.bytes = readBytes (path);

    std::string error;
    auto state = emberlode_host::readSavedState (file.bytes, error);

    if (! state)
        throw ToolError (path + ": not a saved Emberlode state (" + error + ")");

    file.state = std::move (*state);
    return file;
}
} // namespace emberlode_render
