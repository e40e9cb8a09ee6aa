#pragma once

// Audio files composed byte by byte for the reader tests, and helpers to read files back whole.

#include "AudioFiles.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace audiofile_test
{
using Bytes = std::vector<unsigned char>;

/** Appends integers in a chosen byte order, ids and raw bytes. */
class ByteBuilder
{
public:
    explicit ByteBuilder (bool bigEndianOrder = false) : bigEndian (bigEndianOrder) {}

    ByteBuilder& integer (std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            content.push_back ((unsigned char) (value >> (8 * (bigEndian ? bytes - 1 - i : i))));

        return *this;
    }

    ByteBuilder& u16 (std::uint64_t value) { return integer (value, 2); }
    ByteBuilder& u32 (std::uint64_t value) { return integer (value, 4); }
    ByteBuilder& u64 (std::uint64_t value) { return integer (value, 8); }
    ByteBuilder& id (const char (&name)[5]) { return raw (Bytes (name, name + 4)); }

    ByteBuilder& raw (const Bytes& bytes)
    {
        content.insert (content.end(), bytes.begin(), bytes.end());
        return *this;
    }

    /** A chunk: id, size, content and the pad byte that follows an odd size. */
    ByteBuilder& chunk (const char (&name)[5], const Bytes& body)
    {
        id (name).u32 (body.size()).raw (body);

        if (body.size() % 2 != 0)
            content.push_back (0);

        return *this;
    }

    const Bytes& bytes() const { return content; }

private:
    bool bigEndian;
    Bytes content;
};

/** Integer samples stored in `bytes` bytes each, in a chosen byte order. */
inline Bytes integerSamples (const std::vector<std::int64_t>& values, int bytes, bool bigEndian = false)
{
    ByteBuilder builder (bigEndian);

    for (const auto value : values)
        builder.integer ((std::uint64_t) value, bytes);

    return builder.bytes();
}

/** IEEE floats (float or double) stored in a chosen byte order. */
template <typename Float>
Bytes floatSamples (const std::vector<Float>& values, bool bigEndian = false)
{
    using Pattern = std::conditional_t<sizeof (Float) == 4, std::uint32_t, std::uint64_t>;
    ByteBuilder builder (bigEndian);

    for (const auto value : values)
    {
        Pattern pattern;
        std::memcpy (&pattern, &value, sizeof (pattern));
        builder.integer (pattern, (int) sizeof (pattern));
    }

    return builder.bytes();
}

/** A plain 16-byte WAV format chunk's content. */
inline Bytes plainWavFormat (int tag, int channels, std::uint32_t sampleRate, int bits, int blockAlign)
{
    return ByteBuilder().u16 ((std::uint64_t) tag).u16 ((std::uint64_t) channels).u32 (sampleRate).u32 (sampleRate * (std::uint32_t) blockAlign).u16 ((std::uint64_t) blockAlign).u16 ((std::uint64_t) bits).bytes();
}

/** A WAVE_FORMAT_EXTENSIBLE format chunk's content, whose subformat GUID wraps a plain tag. */
inline Bytes extensibleWavFormat (int subformatTag, int channels, std::uint32_t sampleRate, int containerBits, int validBits,
                                  std::uint32_t channelMask = 0)
{
    const auto blockAlign = channels * containerBits / 8;
    const Bytes guidTail { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    return ByteBuilder().raw (plainWavFormat (0xfffe, channels, sampleRate, containerBits, blockAlign)).u16 (22).u16 ((std::uint64_t) validBits).u32 (channelMask).u16 ((std::uint64_t) subformatTag).raw (guidTail).bytes();
}

/** A RIFF WAVE file (or RF64 WAVE when the id says so) made of the given chunks. */
inline Bytes wavFile (const Bytes& chunks, const char (&riffId)[5] = "RIFF")
{
    return ByteBuilder().id (riffId).u32 (4 + chunks.size()).id ("WAVE").raw (chunks).bytes();
}

/** The common case: a format chunk and a data chunk. */
inline Bytes simpleWav (const Bytes& format, const Bytes& samples)
{
    return wavFile (ByteBuilder().chunk ("fmt ", format).chunk ("data", samples).bytes());
}

/** An 80-bit IEEE 754 extended number, as AIFF stores its sample rate (whole numbers only). */
inline Bytes extended80 (double value)
{
    constexpr int exponentBias = 16383;
    int exponent = 0;
    const auto fraction = std::frexp (value, &exponent); // value = fraction * 2^exponent, fraction in [0.5, 1)
    const auto mantissa = (std::uint64_t) std::ldexp (fraction, 64);
    return ByteBuilder (true).u16 ((std::uint64_t) (exponent - 1 + exponentBias)).u64 (mantissa).bytes();
}

/** The content of an AIFF COMM chunk; with a compression type it is AIFF-C's. */
inline Bytes aiffCommon (int channels, std::uint32_t frames, int bits, double sampleRate, const std::string& compression = {})
{
    ByteBuilder builder (true);
    builder.u16 ((std::uint64_t) channels).u32 (frames).u16 ((std::uint64_t) bits).raw (extended80 (sampleRate));

    if (! compression.empty())
        builder.raw (Bytes (compression.begin(), compression.end())).raw ({ 0, 0 }); // type, empty name

    return builder.bytes();
}

/** The content of an SSND chunk with its samples `offset` bytes after its header. */
inline Bytes aiffSound (const Bytes& samples, std::uint32_t offset = 0)
{
    return ByteBuilder (true).u32 (offset).u32 (0).raw (Bytes (offset, 0xee)).raw (samples).bytes();
}

/** An AIFF (or, with formType "AIFC", AIFF-C) file made of the given chunks. */
inline Bytes aiffFile (const Bytes& chunks, const char (&formType)[5] = "AIFF")
{
    return ByteBuilder (true).id ("FORM").u32 (4 + chunks.size()).id (formType).raw (chunks).bytes();
}

inline void writeBytes (const std::string& path, const Bytes& bytes)
{
    std::ofstream (path, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

inline Bytes readBytes (const std::string& path)
{
    std::ifstream stream (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (stream), {});
}

using Channels = std::vector<std::vector<float>>;

/** Everything a reader delivers, read in blocks of `blockFrames`. */
inline Channels readAll (emberlode_audio::AudioFileReader& reader, int blockFrames)
{
    const auto channelCount = (size_t) reader.format().channels;
    Channels channels (channelCount);
    std::vector<std::vector<float>> block (channelCount, std::vector<float> ((size_t) blockFrames));
    std::vector<float*> pointers;

    for (auto& channel : block)
        pointers.push_back (channel.data());

    for (;;)
    {
        const auto frames = reader.read (pointers.data(), blockFrames);

        if (frames == 0)
            return channels;

        for (size_t channel = 0; channel < channelCount; ++channel)
            channels[channel].insert (channels[channel].end(), block[channel].begin(), block[channel].begin() + frames);
    }
}

/** Opens and reads a whole file in one block per 4096 frames. */
inline Channels readFile (const std::string& path)
{
    const auto reader = emberlode_audio::openAudioFile (path);
    return readAll (*reader, 4096);
}

/** Writes planar channels through the library. */
inline void writeFile (const std::string& path, emberlode_audio::Container container, emberlode_audio::SampleFormat format,
                       double sampleRate, const Channels& channels)
{
    const auto writer = emberlode_audio::createAudioFile (path, container, format, sampleRate, (int) channels.size());
    std::vector<const float*> pointers;

    for (const auto& channel : channels)
        pointers.push_back (channel.data());

    writer->write (pointers.data(), channels.empty() ? 0 : (int) channels.front().size());
    writer->finish();
}

/** Interleaved samples split into channels. */
inline Channels planar (const std::vector<float>& interleaved, int channelCount)
{
    Channels channels ((size_t) channelCount);

    for (size_t i = 0; i < interleaved.size(); ++i)
        channels[i % (size_t) channelCount].push_back (interleaved[i]);

    return channels;
}

/** Integers of `bits` bits as the readers should deliver them: k / 2^(bits - 1). */
inline std::vector<float> fullScale (const std::vector<std::int64_t>& values, int bits)
{
    std::vector<float> samples;

    for (const auto value : values)
        samples.push_back ((float) std::ldexp ((double) value, 1 - bits));

    return samples;
}
} // namespace audiofile_test
