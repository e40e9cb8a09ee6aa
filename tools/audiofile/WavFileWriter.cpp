/*
 * Writes float channels to a WAV file as interleaved little-endian samples. The constructor puts a
 * header with a data length of zero in front, write() encodes frames into a reused buffer and
 * counts the bytes it stores, and finish() returns to the start to replace the header with one
 * that holds the final count. Audio is accepted only before finish().
 */
#include "WavFileWriter.h"

#include "ByteOrder.h"
#include "SampleCoding.h"
#include "WavFileHeader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace emberlode_audio
{
namespace
{
constexpr std::size_t pieceBytes = 64 * 1024;

class WavFileWriter final : public AudioFileWriter
{
public:
    WavFileWriter (OutputFile fileToWrite, SampleFormat formatToWrite, double rate, int channelCount)
        : file (std::move (fileToWrite)), format (formatToWrite), sampleRate (rate), channels (channelCount),
          frameBytes (channelCount * wavBytesPerSample (formatToWrite))
    {
        // Rounds the buffer down to whole frames, so that no frame is split between two file
        // writes: stereo 24-bit has 6-byte frames, and 65536 / 6 gives 10922 frames, or 65532
        // bytes. The minimum of one makes room for a frame wider than 64 KiB.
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
        // Sets the flag before any work, so a repeated call does nothing, even after a first one
        // that failed.
        if (std::exchange (finished, true))
            return;

        const unsigned char padding = 0;

        // RIFF chunks are padded to even lengths: three mono 24-bit frames take 9 bytes and get a
        // tenth, which dataBytes leaves out.
        if ((dataBytes & 1) != 0 && ! file.write (&padding, 1))
            file.fail();

        if (! file.seek (0))
            file.fail();

        // This header must be as long as the constructor's, or it would run into the samples.
        writeHeader();

        if (! file.close())
            file.fail();
    }

private:
    void writeHeader()
    {
        const auto header = composeWavHeader (format, sampleRate, channels, dataBytes);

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
                    const auto bytes = wavBytesPerSample (format);
                    // The cast keeps the two's complement pattern of a negative value: -1 becomes
                    // 0xffffffff.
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
