/*
 * Walks the chunks of a WAV stream once, at construction, and notes where the ids of non-empty
 * metadata chunks lie. Each read then passes the source's bytes on with those ids overwritten by
 * JUNK, so a reader skips the chunks instead of parsing them. Sizes and offsets stay as they are.
 * hasDecodableFormat is a separate check on a reader already opened.
 */
#include "amp_dsp/cabinet/WavReaderLimits.h"

#include <algorithm>

namespace amp_dsp
{
namespace
{
constexpr juce::int64 chunkHeaderBytes = 8, riffHeaderBytes = 12, idBytes = 4;
constexpr juce::uint32 smallestDs64Bytes = 28;
constexpr char hiddenId[] = "JUNK";

constexpr int chunkId (const char (&name)[5])
{
    // First character in the lowest byte, to match the little-endian readInt: RIFF gives
    // 0x46464952. The step through uint8 keeps a negative char from setting the higher bits.
    return (int) ((juce::uint32) (juce::uint8) name[0] | ((juce::uint32) (juce::uint8) name[1] << 8)
                  | ((juce::uint32) (juce::uint8) name[2] << 16) | ((juce::uint32) (juce::uint8) name[3] << 24));
}

bool isParsedMetadata (int id)
{
    for (const auto metadata : { chunkId ("bext"), chunkId ("smpl"), chunkId ("inst"), chunkId ("INST"), chunkId ("cue "),
                                 chunkId ("axml"), chunkId ("iXML"), chunkId ("LIST"), chunkId ("acid"), chunkId ("Trkn") })
        if (id == metadata)
            return true;

    return false;
}

/** Where the ids of the non-empty metadata chunks lie, walking the chunks the way the reader
    does (from the stream's position, RF64 data sized by its ds64 chunk). */
std::vector<juce::int64> metadataIdPositions (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto end = stream.getTotalLength();
    const auto container = stream.readInt();
    stream.skipNextBytes (4); // the container's size: the stream's own length is what counts
    const auto isWave = stream.readInt() == chunkId ("WAVE");
    const auto isRf64 = container == chunkId ("RF64");
    std::vector<juce::int64> positions;

    if (isWave && (isRf64 || container == chunkId ("RIFF")))
    {
        juce::int64 rf64DataBytes = 0;

        for (auto position = start + riffHeaderBytes; position + chunkHeaderBytes <= end;)
        {
            stream.setPosition (position);
            const auto id = stream.readInt();
            const auto declaredBytes = (juce::uint32) stream.readInt();
            const auto body = position + chunkHeaderBytes;

            if (isRf64 && position == start + riffHeaderBytes && id == chunkId ("ds64") && declaredBytes >= smallestDs64Bytes)
            {
                // The first 8 bytes hold the 64-bit size of the whole file; the data chunk's size
                // follows.
                stream.skipNextBytes (8);
                rf64DataBytes = stream.readInt64();
            }

            if (declaredBytes > 0 && isParsedMetadata (id))
                positions.push_back (position);

            const auto span = isRf64 && id == chunkId ("data") && rf64DataBytes > 0 ? rf64DataBytes : (juce::int64) declaredBytes;

            // Compared with what is left rather than added to body, so a huge 64-bit size cannot
            // overflow. The chunk's own id is already noted by now; only the walk ends.
            if (span > end - body)
                break;

            // Chunks start at even offsets: one at 12 with 5 bytes of body is followed by one at
            // 12 + 8 + 5 + 1 = 26.
            position = body + span + (span & 1);
        }
    }

    stream.setPosition (start);
    return positions;
}
} // namespace

MetadataHidingStream::MetadataHidingStream (std::unique_ptr<juce::InputStream> sourceToRead)
    : source (std::move (sourceToRead)), hiddenIdPositions (metadataIdPositions (*source))
{
}

int MetadataHidingStream::read (void* destination, int maxBytesToRead)
{
    // Taken before the read moves it on; it ties the buffer to the noted positions.
    const auto first = source->getPosition();
    const auto bytesRead = source->read (destination, maxBytesToRead);

    if (bytesRead <= 0)
        return bytesRead;

    auto* bytes = static_cast<char*> (destination);

    // The search, which relies on the walk's ascending order, starts 3 bytes early to catch an id
    // cut by the start of this read. With an id at 100 and a read from 102, only N and K are
    // written, at offsets 0 and 1.
    for (auto id = std::lower_bound (hiddenIdPositions.begin(), hiddenIdPositions.end(), first - idBytes + 1);
         id != hiddenIdPositions.end() && *id < first + bytesRead;
         ++id)
    {
        for (juce::int64 i = 0; i < idBytes; ++i)
        {
            const auto offset = *id + i - first;

            if (offset >= 0 && offset < bytesRead)
                bytes[offset] = hiddenId[i];
        }
    }

    return bytesRead;
}

bool hasDecodableFormat (const juce::AudioFormatReader& reader)
{
    constexpr unsigned int maximumChannels = 64;
    const auto bits = reader.bitsPerSample;

    // Both channel bounds are inclusive, so 0 and 65 are refused, as is a depth such as 12 or 64
    // bits.
    return reader.numChannels >= 1 && reader.numChannels <= maximumChannels
           && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}
} // namespace amp_dsp
