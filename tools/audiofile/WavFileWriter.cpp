#include "WavFileWriter.h"

#include "ByteOrder.h"
#include "SampleCoding.h"
#include "WavFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace emberlode_audio
{
namespace
{
constexpr int headerBytes = 104;
constexpr std::uint64_t largestChunkSize = 0xffffffff;
constexpr std::size_t pieceBytes = 64 * 1024;

// The chunks of the header whose sizes the RIFF size adds up: 'WAVE', 'fmt ' at its extensible
// size, the data chunk's header and the 'ds64' chunk (or the 'JUNK' chunk in its place).
constexpr std::uint64_t riffBytesBeforeData = 4 + 8 + wav::extensibleFormatBytes + 8 + 8 + wav::ds64Bytes;
constexpr int junkBytesBesidePlainFormat = wav::ds64Bytes + wav::extensibleFormatBytes - wav::plainFormatBytes;

int bytesPerSample (SampleFormat format)
{
    return format == SampleFormat::pcm16 ? 2 : format == SampleFormat::pcm24 ? 3 : 4;
}

std::uint32_t channelMask (int channels)
{
    constexpr std::uint32_t frontCentre = 0x4, frontLeftAndRight = 0x3;
    return channels == 1 ? frontCentre : channels == 2 ? frontLeftAndRight : 0;
}

class HeaderBytes
{
public:
    void id (const char (&name)[5]) { bytes (name, 4); }
    void u16 (std::uint64_t value) { next = packLittleEndian (value, 2, next); }
    void u32 (std::uint64_t value) { next = packLittleEndian (value, 4, next); }
    void u64 (std::uint64_t value) { next = packLittleEndian (value, 8, next); }
    void zeros (int count) { next = std::fill_n (next, count, (unsigned char) 0); }
    void bytes (const void* source, int count) { next = std::copy_n (static_cast<const unsigned char*> (source), count, next); }

    const unsigned char* data() const { return content.data(); }
    std::size_t size() const { return (std::size_t) (next - content.data()); }

private:
    std::array<unsigned char, headerBytes> content {};
    unsigned char* next = content.data();
};

/** The header for `dataBytes` bytes of samples. Beyond what a RIFF size can say, the file becomes
    RF64: the 'ds64' chunk takes the place of the 'JUNK' chunk and, as in the framework, the format
    chunk becomes extensible, so the header keeps its size. */
HeaderBytes composeHeader (SampleFormat format, double sampleRate, int channels, std::uint64_t dataBytes)
{
    const auto riffSize = riffBytesBeforeData + dataBytes + (dataBytes & 1);
    const auto isRf64 = riffSize > largestChunkSize;
    const auto isFloat = format == SampleFormat::float32;
    const auto isExtensible = isRf64 || isFloat;
    const auto sampleBytes = bytesPerSample (format);
    const auto frameBytes = channels * sampleBytes;

    HeaderBytes header;
    header.id (isRf64 ? "RF64" : "RIFF");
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
        const auto junkBytes = isExtensible ? wav::ds64Bytes : junkBytesBesidePlainFormat;
        header.id ("JUNK");
        header.u32 ((std::uint64_t) junkBytes);
        header.zeros (junkBytes);
    }

    header.id ("fmt ");
    header.u32 (isExtensible ? wav::extensibleFormatBytes : wav::plainFormatBytes);
    header.u16 (isExtensible ? wav::extensibleTag : wav::pcmTag);
    header.u16 ((std::uint64_t) channels);
    header.u32 ((std::uint32_t) (int) sampleRate);
    header.u32 ((std::uint32_t) (int) ((double) frameBytes * sampleRate));
    header.u16 ((std::uint64_t) frameBytes);
    header.u16 ((std::uint64_t) (8 * sampleBytes));

    if (isExtensible)
    {
        constexpr int extensionBytes = wav::extensibleFormatBytes - wav::plainFormatBytes - 2;
        header.u16 (extensionBytes);
        header.u16 ((std::uint64_t) (8 * sampleBytes));
        header.u32 (channelMask (channels));
        header.u16 (isFloat ? wav::floatTag : wav::pcmTag);
        header.bytes (wav::subformatGuidTail, (int) sizeof (wav::subformatGuidTail));
    }

    header.id ("data");
    header.u32 (isRf64 ? largestChunkSize : dataBytes);
    return header;
}

class WavFileWriter final : public AudioFileWriter
{
public:
    WavFileWriter (OutputFile fileToWrite, SampleFormat formatToWrite, double rate, int channelCount)
        : file (std::move (fileToWrite)), format (formatToWrite), sampleRate (rate), channels (channelCount),
          frameBytes (channelCount * bytesPerSample (formatToWrite))
    {
        piece.resize (std::max<std::size_t> (pieceBytes / (std::size_t) frameBytes, 1) * (std::size_t) frameBytes);
        writeHeader();
    }

    void write (const float* const* sources, int frames) override
    {
        if (finished)
            throw std::logic_error ("audio written to a finished file");

        const auto pieceFrames = (int) (piece.size() / (std::size_t) frameBytes);

        for (int done = 0; done < frames;)
        {
            const auto count = std::min (frames - done, pieceFrames);
            encode (sources, done, count);
            const auto bytes = (std::size_t) count * (std::size_t) frameBytes;

            if (! file.write (piece.data(), bytes))
                file.fail();

            dataBytes += bytes;
            done += count;
        }
    }

    void finish() override
    {
        if (std::exchange (finished, true))
            return;

        const unsigned char padding = 0;

        if ((dataBytes & 1) != 0 && ! file.write (&padding, 1))
            file.fail();

        if (! file.seek (0))
            file.fail();

        writeHeader();

        if (! file.close())
            file.fail();
    }

private:
    void writeHeader()
    {
        const auto header = composeHeader (format, sampleRate, channels, dataBytes);

        if (! file.write (header.data(), header.size()))
            file.fail();
    }

    void encode (const float* const* sources, int start, int frames)
    {
        auto* destination = piece.data();

        for (int frame = start; frame < start + frames; ++frame)
        {
            for (int channel = 0; channel < channels; ++channel)
            {
                const auto sample = sources[channel][frame];

                if (format == SampleFormat::float32)
                {
                    std::uint32_t pattern;
                    std::memcpy (&pattern, &sample, sizeof (pattern));
                    destination = packLittleEndian (pattern, 4, destination);
                }
                else
                {
                    const auto bytes = bytesPerSample (format);
                    destination = packLittleEndian ((std::uint32_t) toStoredInteger (sample, 8 * bytes), bytes, destination);
                }
            }
        }
    }

    OutputFile file;
    SampleFormat format;
    double sampleRate;
    int channels;
    int frameBytes;
    std::uint64_t dataBytes = 0;
    std::vector<unsigned char> piece;
    bool finished = false;
};
} // namespace

std::unique_ptr<AudioFileWriter> createWavFile (OutputFile file, SampleFormat format, double sampleRate, int channels)
{
    return std::make_unique<WavFileWriter> (std::move (file), format, sampleRate, channels);
}
} // namespace emberlode_audio
