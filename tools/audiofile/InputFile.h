#pragma once

// A file read through the C library's fixed-size buffer, whose failures become one-line
// AudioFileErrors naming the file as the user gave it.

#include "AudioFiles.h"
#include "FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace emberlode_audio
{
/** Texts shared by every reader. */
namespace readerMessages
{
constexpr char truncated[] = "truncated, the file holds less audio than its header says";
constexpr char noAudio[] = "holds no audio";
} // namespace readerMessages

/** An open file for reading; moves, never copies. */
class InputFile
{
public:
    /** Opens a regular file; throws AudioFileError when it is missing, a folder or cannot be
        opened. */
    explicit InputFile (std::string pathAsGiven);

    /** Reads up to `bytes` bytes; fewer only at the end of the file. Throws on a read error. */
    std::size_t read (void* destination, std::size_t bytes);

    /** Moves to a position from the start; throws when the system refuses. */
    void seek (std::int64_t position);

    std::int64_t position() const;
    std::int64_t size() const { return length; }
    bool atEnd() const { return position() >= length; }

    const std::string& path() const { return pathAsGiven; }

    /** Throws AudioFileError "PATH: what". */
    [[noreturn]] void fail (const std::string& what) const;

private:
    std::string pathAsGiven;
    FileHandle file;
    std::int64_t length = 0;
};
} // namespace emberlode_audio
