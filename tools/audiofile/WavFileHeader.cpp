/*
 * Builds a WAV header in memory by appending fields to a fixed array in file order. The RIFF size
 * is worked out first, because it decides between RIFF and RF64 and with that which chunks follow.
 * Padding keeps each layout equally long, so the samples start at the same offset whichever is
 * chosen.
 */
#include "WavFileHeader.h"

#include "ByteOrder.h"
#include "WavFormat.h"

#include <algorithm>

namespace emberlode_audio
{
namespace
{
constexpr std::uint64_t largestChunkSize = 0xffffffff;

// The chunks of the header whose sizes the RIFF size adds up: 'WAVE', 'fmt ' at its extensible
// size, the data chunk's header and the 'ds64' chunk (or the 'JUNK' chunk in its place).
constexpr std::uint64_t riffBytesBeforeData = 4 + 8 + wav::extensibleFormatBytes + 8 + 8 + wav::ds64Bytes;
// The larger RF64 layout sets the length, and the padding takes up what a plain format chunk
// leaves over: 28 + 40 - 16 = 52.
constexpr int junkBytesBesidePlainFormat = wav::ds64Bytes + wav::extensibleFormatBytes - wav::plainFormatBytes;

// Float samples: the format with its two-byte extension size (zero) and the 'fact' chunk that a
// format other than PCM carries; SoX warns about any float file without that extension size.
constexpr int floatFormatBytes = wav::plainFormatBytes + 2;
constexpr int factChunkBytes = 8 + 4;
// The two extension bytes and the 12-byte 'fact' chunk come out of the padding: 52 - 2 - 12 = 38.
constexpr int junkBytesBesideFloatFormat = junkBytesBesidePlainFormat - (floatFormatBytes - wav::plainFormatBytes) - factChunkBytes;

// One bit per speaker. Zero, used beyond stereo, assigns the channels to no particular speakers.
std::uint32_t channelMask (int channels)
{
    constexpr std::uint32_t frontCentre = 0x4, frontLeftAndRight = 0x3;
    return channels == 1 ? frontCentre : channels == 2 ? frontLeftAndRight
                                                       : 0;
}

// Appends little-endian fields at `next`, which points into the object's own array. Nothing checks
// the bounds, so the calls on each path of composeWavHeader() must add up to 104 bytes.
class HeaderBytes
{
public:
    // The array length of 5 counts the terminating zero, which is not written.
    void id (const char (&name)[5]) { bytes (name, 4); }
    void u16 (std::uint64_t value) { next = packLittleEndian (value, 2, next); }
    void u32 (std::uint64_t value) { next = packLittleEndian (value, 4, next); }
    void u64 (std::uint64_t value) { next = packLittleEndian (value, 8, next); }
    void zeros (int count) { next = std::fill_n (next, count, (unsigned char) 0); }
    void bytes (const void* source, int count) { next = std::copy_n (static_cast<const unsigned char*> (source), count, next); }

    const WavHeader& result() const { return content; }

private:
    WavHeader content {};
    unsigned char* next = content.data();
};
} // namespace

int wavBytesPerSample (SampleFormat format)
{
    return format == SampleFormat::pcm16 ? 2 : format == SampleFormat::pcm24 ? 3
                                                                             : 4;
}

WavHeader composeWavHeader (SampleFormat format, double sampleRate, int channels, std::uint64_t dataBytes)
{
    // RIFF chunks are padded to even length, and the pad byte counts here but not in the data
    // chunk's own size: 3 data bytes give 96 + 3 + 1 = 100.
    const auto riffSize = riffBytesBeforeData + dataBytes + (dataBytes & 1);
    // The total decides, not the data alone: 4294967198 data bytes still fit, one more does not.
    const auto isRf64 = riffSize > largestChunkSize;
    const auto isFloat = format == SampleFormat::float32;
    const auto isExtensible = isRf64;
    const auto isPlainFloat = isFloat && ! isRf64;
    const auto sampleBytes = wavBytesPerSample (format);
    const auto frameBytes = channels * sampleBytes;

    HeaderBytes header;
    header.id (isRf64 ? "RF64" : "RIFF");
    // In RF64 the 32-bit sizes are filled with ones, which sends readers to the 64-bit sizes in
    // 'ds64'.
    header.u32 (isRf64 ? largestChunkSize : riffSize);
    header.id ("WAVE");

    if (isRf64)
    {
        header.id ("ds64");
        header.u32 (wav::ds64Bytes);
        header.u64 (riffSize);
        header.u64 (dataBytes);
        header.zeros (wav::ds64Bytes - 16); // no frame count (there is no 'fact' chunk) and no table
    }
    else
    {
        const auto junkBytes = isPlainFloat ? junkBytesBesideFloatFormat : junkBytesBesidePlainFormat;
        header.id ("JUNK");
        header.u32 ((std::uint64_t) junkBytes);
        header.zeros (junkBytes);
    }

    header.id ("fmt ");
    header.u32 (isExtensible ? wav::extensibleFormatBytes : isPlainFloat ? floatFormatBytes
                                                                         : wav::plainFormatBytes);
    header.u16 (isExtensible ? wav::extensibleTag : isPlainFloat ? wav::floatTag
                                                                 : wav::pcmTag);
    header.u16 ((std::uint64_t) channels);
    header.u32 ((std::uint32_t) (int) sampleRate);
    // Bytes per second, multiplied before the fraction is dropped: 4-byte frames at 22050.5 Hz
    // give 88202, while the rate field above says 22050.
    header.u32 ((std::uint32_t) (int) ((double) frameBytes * sampleRate));
    header.u16 ((std::uint64_t) frameBytes);
    header.u16 ((std::uint64_t) (8 * sampleBytes));

    if (isExtensible)
    {
        // What follows the size field itself: 40 - 16 - 2 = 22 bytes.
        constexpr int extensionBytes = wav::extensibleFormatBytes - wav::plainFormatBytes - 2;
        header.u16 (extensionBytes);
        header.u16 ((std::uint64_t) (8 * sampleBytes));
        header.u32 (channelMask (channels));
        // The extensible tag hides the real sample type, so it goes here as the first two bytes of
        // the subformat GUID.
        header.u16 (isFloat ? wav::floatTag : wav::pcmTag);
        header.bytes (wav::subformatGuidTail, (int) sizeof (wav::subformatGuidTail));
    }

    if (isPlainFloat)
    {
        header.u16 (0); // no extension
        header.id ("fact");
        header.u32 (4);
        // Frames, not single samples. The division needs at least one channel, and the count fits
        // because this path is taken only below the RF64 limit.
        header.u32 (dataBytes / (std::uint64_t) frameBytes);
    }

    header.id ("data");
    header.u32 (isRf64 ? largestChunkSize : dataBytes);
    return header.result();
}
} // namespace emberlode_audio
