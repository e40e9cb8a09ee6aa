/*
 * Wraps a C stream so that a failed open, read or seek ends in fail(), which throws with the path
 * in front.
 */
#include "InputFile.h"

#include "SystemError.h"

#include <cerrno>
#include <sys/stat.h>

namespace emberlode_audio
{
InputFile::InputFile (std::string path) : pathAsGiven (std::move (path))
{
    struct stat status
    {
    };

    // Asked before opening, because fopen can open a folder for reading on POSIX systems and only
    // the first read would fail.
    if (::stat (pathAsGiven.c_str(), &status) != 0)
        fail (errno == ENOENT || errno == ENOTDIR ? "no such file" : "cannot be opened (" + describeSystemError (errno) + ")");

    if (S_ISDIR (status.st_mode))
        fail ("is a folder, not an audio file");

    file.reset (std::fopen (pathAsGiven.c_str(), "rb"));

    if (file == nullptr)
        fail ("cannot be opened (" + describeSystemError (errno) + ")");

    // A snapshot from before the open; atEnd() compares with it and does not notice later growth.
    length = (std::int64_t) status.st_size;
}

std::size_t InputFile::read (void* destination, std::size_t bytes)
{
    const auto bytesRead = std::fread (destination, 1, bytes, file.get());

    // A short count alone may just mean the end of the file, which callers judge themselves.
    if (bytesRead < bytes && std::ferror (file.get()))
        fail ("cannot be read (" + describeSystemError (errno) + ")");

    return bytesRead;
}

void InputFile::seek (std::int64_t newPosition)
{
    if (::fseeko (file.get(), (off_t) newPosition, SEEK_SET) != 0)
        fail ("cannot be read (" + describeSystemError (errno) + ")");
}

std::int64_t InputFile::position() const
{
    return (std::int64_t)::ftello (file.get());
}

void InputFile::fail (const std::string& what) const
{
    throw AudioFileError (pathAsGiven + ": " + what);
}
} // namespace emberlode_audio
