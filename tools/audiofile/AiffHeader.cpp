/*
 * Turns the chunks of an AIFF or AIFF-C file into a PcmLayout: sample encoding, position and size
 * of the sample data, and a format description. The parser walks the chunks until it has decoded a
 * COMM chunk and noted where an SSND chunk lies, whichever comes first. Only then does it check
 * the limits, choose the encoding and read the small header at the front of SSND. The samples
 * themselves are not read here.
 */
#include "AiffHeader.h"

#include "ByteOrder.h"
#include "ChunkWalker.h"
#include "FormatLimits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace emberlode_audio
{
namespace
{
constexpr std::size_t aiffCommonBytes = 18; // channels, frames, bits, rate
constexpr std::size_t aiffCCommonBytes = 22; // and the compression type
constexpr std::size_t soundHeaderBytes = 8; // offset and block size before the samples

struct CommonChunk
{
    int channels = 0;
    std::int64_t frames = 0;
    int bits = 0;
    double sampleRate = 0.0;
    std::array<char, 4> compression { 'N', 'O', 'N', 'E' };
};

/** The 80-bit IEEE 754 extended number in which AIFF stores its sample rate. */
double extendedToDouble (const unsigned char* bytes)
{
    // The value is mantissa * 2^(exponent - 16383 - 63), because the 64-bit mantissa holds its
    // integer bit explicitly. For 44100 Hz the exponent is 16398 and the mantissa 0xAC44 followed
    // by 48 zero bits; scaling by 2^(15 - 63) = 2^-48 leaves 0xAC44 = 44100.
    constexpr int exponentBias = 16383, mantissaBits = 63, infinityExponent = 0x7fff;
    const auto exponent = ((bytes[0] & 0x7f) << 8) | bytes[1];
    const auto mantissa = bigEndian64 (bytes + 2);

    // The all-ones exponent marks NaN as well as infinity; both come back as positive infinity,
    // whatever the sign bit.
    if (exponent == infinityExponent)
        return std::numeric_limits<double>::infinity();

    const auto magnitude = std::ldexp ((double) mantissa, exponent - exponentBias - mantissaBits);
    return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

CommonChunk readCommonChunk (InputFile& file, ChunkWalker& walker, const Chunk& chunk, bool isAiffC)
{
    unsigned char bytes[aiffCCommonBytes];

    if (chunk.size < (isAiffC ? aiffCCommonBytes : aiffCommonBytes))
        file.fail ("damaged AIFF header, its COMM chunk is too short");

    // An 18-byte COMM chunk leaves the last four bytes zeroed, so they are copied as the
    // compression type only for AIFF-C; plain AIFF keeps the default NONE.
    walker.readContent (chunk, bytes, sizeof (bytes));

    CommonChunk common;
    common.channels = (std::int16_t) bigEndian16 (bytes);
    common.frames = bigEndian32 (bytes + 2);
    common.bits = (std::int16_t) bigEndian16 (bytes + 6);
    common.sampleRate = extendedToDouble (bytes + 8);

    if (isAiffC)
        std::copy (bytes + 18, bytes + 22, common.compression.begin());

    return common;
}

bool compressionIs (const CommonChunk& common, const char (&name)[5])
{
    // The length comes from the four-character code, so the terminating zero of the name is not
    // compared.
    return std::equal (common.compression.begin(), common.compression.end(), name);
}

std::string printable (const std::array<char, 4>& code)
{
    std::string text (code.begin(), code.end());

    for (auto& character : text)
        if (! std::isprint ((unsigned char) character))
            character = '?';

    return text;
}

SampleEncoding encodingOf (const InputFile& file, const CommonChunk& common)
{
    SampleEncoding encoding;
    encoding.bigEndian = true;

    if (compressionIs (common, "fl32") || compressionIs (common, "FL32")
        || compressionIs (common, "fl64") || compressionIs (common, "FL64"))
    {
        encoding.kind = SampleEncoding::Kind::floatingPoint;
        // The third character tells the widths apart: '3' in fl32 gives 4 bytes, '6' in fl64 gives
        // 8. The bit count in COMM plays no part in the width here, and the integer range check
        // below is not reached.
        encoding.bytes = common.compression[2] == '3' ? 4 : 8;
        return encoding;
    }

    if (compressionIs (common, "sowt"))
        encoding.bigEndian = false;
    else if (! compressionIs (common, "NONE") && ! compressionIs (common, "twos"))
        file.fail ("AIFF-C compression '" + printable (common.compression)
                   + "' is not read (only uncompressed, byte-swapped or float samples)");

    constexpr int widestIntegerBits = 32;

    if (common.bits < 1 || common.bits > widestIntegerBits)
        file.fail ("AIFF with " + std::to_string (common.bits) + "-bit samples is not read (1 to 32-bit integer, 32 or 64-bit float)");

    // Samples occupy whole bytes, so the width rounds up: 12 bits give 19 / 8 = 2 bytes, 24 bits
    // give 31 / 8 = 3.
    encoding.bytes = (common.bits + 7) / 8;
    return encoding;
}
} // namespace

PcmLayout parseAiffHeader (InputFile& file, bool isAiffC)
{
    ChunkWalker walker (file, true);
    std::optional<CommonChunk> common;
    std::optional<Chunk> sound;

    while (! (common && sound))
    {
        const auto chunk = walker.next();

        if (! chunk)
            break;

        // COMM is decoded at once, while SSND is only remembered; its content can be read later
        // because readContent seeks. If a chunk type repeats before the other is found, the last
        // one counts.
        if (chunk->is ("COMM"))
            common = readCommonChunk (file, walker, *chunk, isAiffC);
        else if (chunk->is ("SSND"))
            sound = chunk;
    }

    if (! common)
        file.fail (walker.endedInsideChunk() ? readerMessages::truncated : "damaged AIFF file, it has no COMM chunk");

    if (const auto problem = formatLimitProblem (common->channels, common->sampleRate, "read"); ! problem.empty())
        file.fail ("holds " + problem);

    PcmLayout layout;
    layout.encoding = encodingOf (file, *common);

    // Without a usable SSND chunk the layout keeps its default data position and size; this
    // function does not fail for that.
    if (sound && sound->size >= soundHeaderBytes)
    {
        unsigned char header[soundHeaderBytes];
        walker.readContent (*sound, header, sizeof (header));
        const auto offset = (std::int64_t) bigEndian32 (header);
        // The offset counts from the end of the 8-byte header. With content at 54, size 1008 and
        // offset 0, the samples start at 62 and span 1000 bytes.
        layout.dataStart = sound->contentStart + (std::int64_t) soundHeaderBytes + offset;
        layout.dataBytes = (std::int64_t) sound->size - (std::int64_t) soundHeaderBytes - offset;
    }

    layout.format.sampleRate = common->sampleRate;
    layout.format.channels = common->channels;
    layout.format.frames = common->frames;
    layout.format.container = isAiffC ? "AIFF-C" : "AIFF";
    layout.format.encoding = describeEncoding (layout.encoding, common->bits);
    return layout;
}
} // namespace emberlode_audio
