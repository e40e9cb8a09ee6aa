/*
 * Steps from one chunk header to the next by seeking, keeping the next header's position and a
 * flag for a file that ends too early.
 */
#include "ChunkWalker.h"

#include "ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace emberlode_audio
{
namespace
{
constexpr std::int64_t fileHeaderBytes = 12;
constexpr std::int64_t chunkHeaderBytes = 8;
} // namespace

ChunkWalker::ChunkWalker (InputFile& fileToWalk, bool bigEndianSizes)
    : file (fileToWalk), bigEndian (bigEndianSizes), nextChunk (fileHeaderBytes)
{
}

std::optional<Chunk> ChunkWalker::next()
{
    if (cutShort)
        return std::nullopt;

    if (nextChunk + chunkHeaderBytes > file.size())
    {
        // One to seven leftover bytes are a broken header. A missing final pad byte puts nextChunk
        // past the end and is no error.
        cutShort = nextChunk < file.size();
        return std::nullopt;
    }

    unsigned char header[chunkHeaderBytes];
    file.seek (nextChunk);

    if (file.read (header, sizeof (header)) < sizeof (header))
        return std::nullopt;

    Chunk chunk;
    std::memcpy (chunk.id.data(), header, chunk.id.size());
    chunk.size = bigEndian ? bigEndian32 (header + 4) : littleEndian32 (header + 4);
    chunk.contentStart = nextChunk + chunkHeaderBytes;

    const auto end = chunk.contentStart + (std::int64_t) chunk.size;
    // A chunk that overruns the file is still returned; the next call then ends the walk.
    cutShort = end > file.size();
    // Content of 5 bytes at 20 ends at 25, so the next header is at 26.
    nextChunk = end + (std::int64_t) (chunk.size & 1);
    return chunk;
}

std::size_t ChunkWalker::readContent (const Chunk& chunk, unsigned char* destination, std::size_t bytes)
{
    std::memset (destination, 0, bytes);
    file.seek (chunk.contentStart);
    return file.read (destination, (std::size_t) std::min<std::uint64_t> (bytes, chunk.size));
}
} // namespace emberlode_audio
