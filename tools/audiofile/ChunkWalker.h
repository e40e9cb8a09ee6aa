#pragma once

// Steps through the chunks of a RIFF or IFF file (an id, a size, the content, a pad byte after
// an odd size) by seeking, so that no chunk is ever read unless its content is wanted.

#include "InputFile.h"

#include <array>
#include <optional>

namespace emberlode_audio
{
/** One chunk's header. */
struct Chunk
{
    std::array<char, 4> id {};
    std::uint64_t size = 0;
    std::int64_t contentStart = 0;

    bool is (const char (&name)[5]) const
    {
        return id[0] == name[0] && id[1] == name[1] && id[2] == name[2] && id[3] == name[3];
    }
};

/** Walks the chunks that follow the 12-byte file header. */
class ChunkWalker
{
public:
    ChunkWalker (InputFile& file, bool bigEndianSizes);

    /** The next chunk, or nothing at the end of the file. */
    std::optional<Chunk> next();

    /** Whether the walk ended because the file ends inside a chunk or its header. */
    bool endedInsideChunk() const { return cutShort; }

    /** Reads up to `bytes` bytes of a chunk's content from its start; the rest of the buffer is
        zeroed. Returns the bytes the chunk and the file held. */
    std::size_t readContent (const Chunk& chunk, unsigned char* destination, std::size_t bytes);

private:
    InputFile& file;
    bool bigEndian;
    std::int64_t nextChunk = 0;
    bool cutShort = false;
};
} // namespace emberlode_audio
