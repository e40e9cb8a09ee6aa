/*
 * Turns the chunks of a WAVE file into a PcmLayout that says where the samples lie, how they are
 * stored and how many frames there are. The chunks are taken in file order: the format and ds64
 * chunks are remembered until the data chunk arrives, which is checked against them and ends the
 * parse. Whatever follows the data chunk is therefore not looked at, and a header that cannot be
 * used ends in file.fail().
 */
#include "WavHeader.h"

#include "ByteOrder.h"
#include "ChunkWalker.h"
#include "FormatLimits.h"
#include "WavFormat.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace emberlode_audio
{
namespace
{
/** What the format chunk says, with an extensible format reduced to its plain tag. */
struct FormatChunk
{
    std::uint16_t tag = 0;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
    // Differs from bits only for an extensible format that declares fewer valid bits than it
    // stores. It goes into the description of the encoding, while the sample width comes from
    // bits.
    int significantBits = 0;
};

FormatChunk readFormatChunk (InputFile& file, ChunkWalker& walker, const Chunk& chunk)
{
    unsigned char bytes[wav::extensibleFormatBytes];

    if (chunk.size < wav::plainFormatBytes)
        file.fail ("damaged WAV header, its format chunk is too short");

    walker.readContent (chunk, bytes, sizeof (bytes));

    FormatChunk format;
    format.tag = littleEndian16 (bytes);
    format.channels = littleEndian16 (bytes + 2);
    format.sampleRate = littleEndian32 (bytes + 4);
    format.blockAlign = littleEndian16 (bytes + 12);
    format.bits = littleEndian16 (bytes + 14);
    format.significantBits = format.bits;

    if (format.tag == wav::extensibleTag)
    {
        if (chunk.size < wav::extensibleFormatBytes)
            file.fail ("damaged WAV header, its extensible format chunk is too short");

        // The GUID fills bytes 24 to 39, the end of the 40-byte chunk: two bytes of plain tag,
        // then the fourteen fixed ones compared below.
        const auto* guid = bytes + 24;

        if (std::memcmp (guid + 2, wav::subformatGuidTail, sizeof (wav::subformatGuidTail)) != 0)
            file.fail ("WAV with an unknown extensible sample format is not read");

        format.tag = littleEndian16 (guid);
        const auto validBits = (int) littleEndian16 (bytes + 18);

        // 24 valid bits in 32-bit samples give 24 here; zero, or a count not below the stored
        // depth, leaves the stored depth in place.
        if (validBits > 0 && validBits < format.bits)
            format.significantBits = validBits;
    }

    return format;
}

/** The stored sample, or a failure for those the readers do not decode. Bit depths that are not
    a whole number of bytes are read by the bytes that store them (12-bit samples as 16-bit). */
SampleEncoding encodingOf (const InputFile& file, const FormatChunk& format)
{
    SampleEncoding encoding;
    const auto depth = std::to_string (format.bits) + "-bit";

    if (format.tag == wav::pcmTag)
    {
        constexpr int widestIntegerBytes = 4;
        // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2, and 20 bits give 3.
        encoding.bytes = (format.bits + 7) / 8;

        if (format.bits == 0 || encoding.bytes > widestIntegerBytes)
            file.fail ("WAV with " + depth + " integer samples is not read (8, 16, 24 or 32-bit integer, 32 or 64-bit float)");

        // WAV stores samples of up to 8 bits unsigned and wider ones signed.
        encoding.kind = encoding.bytes == 1 ? SampleEncoding::Kind::unsignedInteger : SampleEncoding::Kind::signedInteger;
    }
    else if (format.tag == wav::floatTag)
    {
        if (format.bits != 32 && format.bits != 64)
            file.fail ("WAV with " + depth + " float samples is not read (8, 16, 24 or 32-bit integer, 32 or 64-bit float)");

        encoding.kind = SampleEncoding::Kind::floatingPoint;
        encoding.bytes = format.bits / 8;
    }
    else
    {
        char tag[8];
        std::snprintf (tag, sizeof (tag), "0x%04x", format.tag);
        file.fail (std::string ("WAV with compressed samples (format ") + tag + ") is not read");
    }

    // Frames must be packed without gaps: stereo 24-bit has to declare 2 * 3 = 6 bytes, so the
    // same samples in 4-byte slots, 8 bytes a frame, are refused.
    if (format.blockAlign != format.channels * encoding.bytes)
        file.fail ("damaged WAV header, a frame of " + std::to_string (format.channels) + " " + depth
                   + " samples cannot take " + std::to_string (format.blockAlign) + " bytes");

    return encoding;
}
} // namespace

PcmLayout parseWavHeader (InputFile& file, bool isRf64)
{
    ChunkWalker walker (file, false);
    std::optional<FormatChunk> format;
    std::optional<std::uint64_t> ds64DataBytes;

    while (const auto chunk = walker.next())
    {
        if (chunk->is ("ds64"))
        {
            unsigned char bytes[wav::ds64Bytes];

            if (walker.readContent (*chunk, bytes, sizeof (bytes)) < sizeof (bytes))
                file.fail ("damaged RF64 header, its ds64 chunk is too short");

            // The first eight bytes hold the RIFF size; the data size follows them.
            ds64DataBytes = littleEndian64 (bytes + 8);
        }
        else if (chunk->is ("fmt "))
        {
            format = readFormatChunk (file, walker, *chunk);
        }
        else if (chunk->is ("data"))
        {
            if (! format)
                file.fail ("damaged WAV file, its data comes before its format chunk");

            if (const auto problem = formatLimitProblem (format->channels, format->sampleRate, "read"); ! problem.empty())
                file.fail ("holds " + problem);

            auto dataBytes = chunk->size;

            // Only the placeholder size sends an RF64 file to its ds64 value; a data chunk that
            // states a real length keeps it.
            if (isRf64 && dataBytes == wav::sizeInDs64)
            {
                if (! ds64DataBytes)
                    file.fail ("damaged RF64 header, no ds64 chunk before the data");

                // Capped so that the cast to a signed 64-bit count below cannot turn negative.
                dataBytes = std::min<std::uint64_t> (*ds64DataBytes, std::numeric_limits<std::int64_t>::max());
            }

            PcmLayout layout;
            // Has to come before the frame count, which divides by the blockAlign that this call
            // checks.
            layout.encoding = encodingOf (file, *format);
            layout.dataStart = chunk->contentStart;
            layout.dataBytes = (std::int64_t) dataBytes;
            layout.format.sampleRate = format->sampleRate;
            layout.format.channels = format->channels;
            // The division drops an incomplete last frame: 1003 bytes in 4-byte frames count as
            // 250 frames, while dataBytes stays 1003.
            layout.format.frames = layout.dataBytes / format->blockAlign;
            layout.format.container = isRf64 ? "RF64" : "WAV";
            layout.format.encoding = describeEncoding (layout.encoding, format->significantBits);
            return layout;
        }
    }

    // Reached when the chunks run out before any data chunk. There is no layout to return, so
    // fail() must not come back.
    file.fail (walker.endedInsideChunk() ? readerMessages::truncated : readerMessages::noAudio);
}
} // namespace emberlode_audio
