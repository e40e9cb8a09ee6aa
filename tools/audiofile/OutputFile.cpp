/*
 * Writes through a C stream and returns success or failure, keeping the reason of a failure until
 * the owner calls fail().
 */
#include "OutputFile.h"

#include "SystemError.h"

#include <cerrno>

namespace emberlode_audio
{
OutputFile::OutputFile (std::string path) : pathAsGiven (std::move (path)), file (std::fopen (pathAsGiven.c_str(), "wb"))
{
    if (file == nullptr)
        throw AudioFileError (pathAsGiven + ": cannot be created (" + describeSystemError (errno) + ")");
}

bool OutputFile::succeeded (bool result)
{
    // Saved at once, since later library calls may overwrite errno.
    if (! result)
        lastError = errno;

    return result;
}

bool OutputFile::write (const void* source, std::size_t bytes)
{
    return succeeded (std::fwrite (source, 1, bytes, file.get()) == bytes);
}

bool OutputFile::seek (std::int64_t newPosition)
{
    return succeeded (::fseeko (file.get(), (off_t) newPosition, SEEK_SET) == 0);
}

std::int64_t OutputFile::position() const
{
    return (std::int64_t)::ftello (file.get());
}

bool OutputFile::close()
{
    // Buffered bytes may meet a full disk only here. The handle is closed even if the flush fails;
    // when both fail, the reason kept is fclose's.
    const auto flushed = succeeded (std::fflush (file.get()) == 0);
    const auto closed = succeeded (std::fclose (file.release()) == 0);
    return flushed && closed;
}

void OutputFile::fail() const
{
    throw AudioFileError (pathAsGiven + ": cannot be written (" + describeSystemError (lastError) + ")");
}
} // namespace emberlode_audio
