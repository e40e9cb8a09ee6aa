// Pins down what the WAV reader is handed: every non-empty metadata chunk it would parse renamed
// to JUNK wherever it lies (after the data too, and in RF64 files whose data is sized by ds64),
// every other byte as it was, however the reads are cut; and which formats it may decode.
#include "amp_dsp/cabinet/WavReaderLimits.h"
#include "tests/amp_dsp/cabinet/IRTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::riffChunk;

// Lowest byte first: littleEndian (20, 4) gives 0x14 followed by three zero bytes. At most 8 bytes
// may be asked for, as a shift by 64 or more is undefined.
std::string littleEndian (juce::uint64 value, int bytes)
{
    std::string text;

    for (auto i = 0; i < bytes; ++i)
        text += (char) ((value >> (8 * i)) & 0xff);

    return text;
}

// The size field counts "WAVE" and the chunks but not the eight bytes before them, hence 4 +
// chunks.size(). The container must hold at least four characters, since exactly four are copied.
std::string waveFile (const char* container, const std::string& chunks)
{
    return std::string (container, 4) + littleEndian (4 + chunks.size(), 4) + "WAVE" + chunks;
}

std::string readThrough (const std::string& file, int piece)
{
    // The memory stream refers to the bytes of file without copying them, so file has to outlive
    // it.
    amp_dsp::MetadataHidingStream stream (std::make_unique<juce::MemoryInputStream> (file.data(), file.size(), false));
    std::string read;
    std::vector<char> buffer ((size_t) piece);

    // Only the bytes actually delivered are appended, so a short read does no harm; 0 or a
    // negative count ends the loop.
    for (int got; (got = stream.read (buffer.data(), piece)) > 0;)
        read.append (buffer.data(), (size_t) got);

    return read;
}

/** The same chunks twice: as written, and as the reader must see them. */
struct Layout
{
    const char* name;
    // Both have the same length, since a rename replaces four characters with four.
    std::string written, seen;
};

// The position test takes the first entry and looks for "bext" in it, so that entry must stay in
// front and keep this chunk.
std::vector<Layout> layouts()
{
    const auto format = riffChunk ("fmt ", std::string (16, '\x01'));
    const auto data = riffChunk ("data", "abcd");
    // The size field holds 0xffffffff, so the real length, 4, has to come from the second
    // eight-byte field of ds64. Taken literally, it would carry a parser past the axml chunk that
    // follows, leaving that one unrenamed.
    const auto rf64Data = riffChunk ("data", "abcd", 0xffffffffu);
    const auto ds64 = riffChunk ("ds64", littleEndian (100, 8) + littleEndian (4, 8) + littleEndian (2, 8) + littleEndian (0, 4));

    return {
        { "every parsed kind, the empty one kept",
          waveFile ("RIFF", format + riffChunk ("bext", "12345678") + riffChunk ("LIST", "INFOx") + riffChunk ("cue ", "") + riffChunk ("junk", "xyz") + data + riffChunk ("iXML", "<a/>") + riffChunk ("smpl", "s") + riffChunk ("inst", "i") + riffChunk ("INST", "I") + riffChunk ("axml", "x") + riffChunk ("acid", "a") + riffChunk ("Trkn", "t")),
          waveFile ("RIFF", format + riffChunk ("JUNK", "12345678") + riffChunk ("JUNK", "INFOx") + riffChunk ("cue ", "") + riffChunk ("junk", "xyz") + data + riffChunk ("JUNK", "<a/>") + riffChunk ("JUNK", "s") + riffChunk ("JUNK", "i") + riffChunk ("JUNK", "I") + riffChunk ("JUNK", "x") + riffChunk ("JUNK", "a") + riffChunk ("JUNK", "t")) },
        { "RF64 data sized by ds64",
          waveFile ("RF64", ds64 + format + rf64Data + riffChunk ("axml", "<b/>")),
          waveFile ("RF64", ds64 + format + rf64Data + riffChunk ("JUNK", "<b/>")) },
        { "a chunk running past the end",
          waveFile ("RIFF", format + data + riffChunk ("bext", "1234", 0x7fffffffu)),
          waveFile ("RIFF", format + data + riffChunk ("JUNK", "1234", 0x7fffffffu)) },
        { "not WAVE",
          "RIFF" + littleEndian (20, 4) + "AVI " + riffChunk ("bext", "12345678"),
          "RIFF" + littleEndian (20, 4) + "AVI " + riffChunk ("bext", "12345678") },
        { "shorter than a header", "RIFF", "RIFF" },
    };
}

TEST (MetadataHidingStream, RenamesParsedMetadataAndPassesEveryOtherByte)
{
    // Pieces of 1 and 3 bytes cut the four-character ids across reads, while 4096 takes each of
    // these files whole.
    for (const auto& layout : layouts())
        for (const auto piece : { 1, 3, 4096 })
            EXPECT_EQ (readThrough (layout.written, piece), layout.seen) << layout.name << ", read " << piece << " bytes at a time";
}

TEST (MetadataHidingStream, ReadsFromWhereverItIsPositioned)
{
    const auto layout = layouts().front();
    amp_dsp::MetadataHidingStream stream (std::make_unique<juce::MemoryInputStream> (layout.written.data(), layout.written.size(), false));
    const auto bext = (int) layout.written.find ("bext");

    // Starts in the middle of the id, so the expected "NK" is the second half of JUNK: the rename
    // has to work even when the id's first two bytes were never read.
    ASSERT_TRUE (stream.setPosition (bext + 2));
    char two[2];
    ASSERT_EQ (stream.read (two, 2), 2);
    EXPECT_EQ (std::string (two, 2), "NK");
    EXPECT_EQ (stream.getPosition(), bext + 4);
    EXPECT_EQ (stream.getTotalLength(), (juce::int64) layout.written.size());
}

TEST (HasDecodableFormat, TakesOnlyTheDepthsAndChannelCountsTheReaderHandles)
{
    struct FakeReader final : juce::AudioFormatReader
    {
        // No source stream is needed, because the test sets just the two fields it varies and
        // readSamples delivers nothing.
        FakeReader (unsigned int channels, unsigned int bits) : juce::AudioFormatReader (nullptr, "fake")
        {
            numChannels = channels;
            bitsPerSample = bits;
        }

        bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
    };

    // 64 channels is the last count accepted and 65 the first refused. 4294936193 would be -31103
    // as a signed 32-bit number and so slip under an upper limit compared as signed. 12 bits lies
    // between accepted depths, so a plain range check would fail here.
    const std::tuple<unsigned int, unsigned int, bool> cases[] = {
        { 1, 8, true },
        { 2, 16, true },
        { 64, 24, true },
        { 6, 32, true },
        { 0, 16, false },
        { 65, 16, false },
        { 4294936193u, 16, false },
        { 1, 12, false },
        { 1, 0, false },
        { 1, 64, false },
    };

    for (const auto& [channels, bits, decodable] : cases)
        EXPECT_EQ (amp_dsp::hasDecodableFormat (FakeReader (channels, bits)), decodable) << channels << " channels of " << bits << " bits";
}
} // namespace
