#pragma once

// A file written through the C library's buffer. Its calls report failure instead of throwing,
// so that libFLAC's callbacks can use them too; fail() turns the system's reason into the
// AudioFileError the caller sees.

#include "AudioFiles.h"
#include "FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace emberlode_audio
{
/** A created (replaced) file; moves, never copies. */
class OutputFile
{
public:
    /** Creates the file; throws AudioFileError "PATH: cannot be created (reason)". */
    explicit OutputFile (std::string pathAsGiven);

    bool write (const void* source, std::size_t bytes);
    bool seek (std::int64_t position);
    std::int64_t position() const;

    const std::string& path() const { return pathAsGiven; }

    /** Flushes and closes; the file takes no more calls afterwards. */
    bool close();

    /** Throws AudioFileError "PATH: cannot be written (the reason of the last failed call)". */
    [[noreturn]] void fail() const;

private:
    bool succeeded (bool result);

    std::string pathAsGiven;
    FileHandle file;
    int lastError = 0;
};
} // namespace emberlode_audio
