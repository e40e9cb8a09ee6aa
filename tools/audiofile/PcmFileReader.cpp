/*
 * Reads raw frames in pieces, decodes them into the caller's channel buffers and counts them until
 * the declared number is reached.
 */
#include "PcmFileReader.h"

#include <algorithm>

namespace emberlode_audio
{
namespace
{
constexpr std::size_t pieceBytes = 64 * 1024;
}

PcmFileReader::PcmFileReader (InputFile fileToRead, PcmLayout layoutOfFile)
    : file (std::move (fileToRead)), layout (std::move (layoutOfFile))
{
    const auto& fileFormat = layout.format;

    if (fileFormat.frames <= 0)
        file.fail (readerMessages::noAudio);

    frameBytes = fileFormat.channels * layout.encoding.bytes;
    // With 1000 declared frames of 4 bytes but 2000 data bytes, this is 500; read() delivers those
    // before it reports truncation.
    framesInData = std::min (fileFormat.frames, std::max<std::int64_t> (layout.dataBytes, 0) / frameBytes);
    // Rounded down to whole frames, but at least one: 6-byte frames give 10922 frames, or 65532
    // bytes.
    piece.resize (std::max<std::size_t> (pieceBytes / (std::size_t) frameBytes, 1) * (std::size_t) frameBytes);
    file.seek (layout.dataStart);
}

int PcmFileReader::read (float* const* channels, int frames)
{
    const auto pieceFrames = (std::int64_t) (piece.size() / (std::size_t) frameBytes);
    auto done = 0;

    while (done < frames && framesRead < layout.format.frames)
    {
        // More frames were declared than the data chunk has room for, so whatever follows it must
        // not be decoded as audio.
        if (framesRead == framesInData)
            file.fail (readerMessages::truncated);

        const auto count = (int) std::min ({ (std::int64_t) (frames - done), framesInData - framesRead, pieceFrames });
        const auto bytes = (std::size_t) count * (std::size_t) frameBytes;

        if (file.read (piece.data(), bytes) < bytes)
            file.fail (readerMessages::truncated);

        decodeInterleaved (piece.data(), layout.encoding, layout.format.channels, count, channels, done);
        done += count;
        framesRead += count;
    }

    return done;
}
} // namespace emberlode_audio
