/*
 * Holds two independent checks that run before sizes and counts declared in a WAV are relied on.
 * One walks the raw stream chunk by chunk and compares each declared size with the bytes that
 * remain; the other looks at the channel count and bit depth of a reader that is already open.
 * They share no state, and the stream check puts the position back so the stream can be read
 * afterwards.
 */
#include "amp_dsp/WavReaderLimits.h"

namespace amp_dsp
{
namespace
{
constexpr juce::int64 chunkHeaderBytes = 8, riffHeaderBytes = 12;
constexpr juce::uint32 smallestDs64Bytes = 28;

constexpr int chunkId (const char (&name)[5])
{
    // The first character goes in the lowest byte, matching the little-endian readInt: "WAVE"
    // becomes 0x45564157. The uint8 casts stop a negative char from setting the higher bits.
    return (int) ((juce::uint32) (juce::uint8) name[0] | ((juce::uint32) (juce::uint8) name[1] << 8)
                  | ((juce::uint32) (juce::uint8) name[2] << 16) | ((juce::uint32) (juce::uint8) name[3] << 24));
}

bool isCopiedWhole (int id)
{
    return id == chunkId ("bext") || id == chunkId ("smpl") || id == chunkId ("inst")
        || id == chunkId ("INST") || id == chunkId ("cue ");
}
} // namespace

bool metadataChunksFitInStream (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto end = stream.getTotalLength();
    const auto container = stream.readInt();
    stream.skipNextBytes (4); // the container's size: the stream's own length is what counts
    const auto isWave = stream.readInt() == chunkId ("WAVE");
    const auto isRf64 = container == chunkId ("RF64");
    auto fits = true;

    if (isWave && (isRf64 || container == chunkId ("RIFF")))
    {
        juce::int64 rf64DataBytes = 0;

        for (auto position = start + riffHeaderBytes; fits && position + chunkHeaderBytes <= end;)
        {
            stream.setPosition (position);
            const auto id = stream.readInt();
            const auto declaredBytes = (juce::uint32) stream.readInt();
            const auto body = position + chunkHeaderBytes;

            // In RF64 the first chunk carries the data chunk's real size.
            if (isRf64 && position == start + riffHeaderBytes && id == chunkId ("ds64") && declaredBytes >= smallestDs64Bytes)
            {
                // The 64-bit container size comes before the data size in a ds64 body.
                stream.skipNextBytes (8);
                rf64DataBytes = stream.readInt64();
            }

            fits = ! isCopiedWhole (id) || (juce::int64) declaredBytes <= end - body;
            const auto span = isRf64 && id == chunkId ("data") && rf64DataBytes > 0 ? rf64DataBytes : (juce::int64) declaredBytes;

            // Comparing with the remaining bytes comes before the addition below, so a huge span
            // cannot overflow the position. A data chunk cut short ends the walk here without
            // failing the stream.
            if (span > end - body)
                break;

            // RIFF pads odd bodies to an even length: a 5-byte body at 100 puts the next header at
            // 106.
            position = body + span + (span & 1);
        }
    }

    stream.setPosition (start);
    return fits;
}

bool hasDecodableFormat (const juce::AudioFormatReader& reader)
{
    constexpr unsigned int maximumChannels = 64;
    const auto bits = reader.bitsPerSample;

    return reader.numChannels >= 1 && reader.numChannels <= maximumChannels
        && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}
} // namespace amp_dsp
