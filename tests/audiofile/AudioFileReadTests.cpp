// Reading: every sample layout the readers take decodes to exactly the floats its stored values
// stand for (an integer k of b bits as k / 2^(b-1), the framework's readers' result, which they are
// checked against where they read the format too), with the header's rate, channel count, length,
// container and encoding; chunks other than the format and the samples are stepped over, in
// either order for AIFF; the size of the blocks asked for never changes what comes out.
#include "AudioFileFixtures.h"
#include "render/ScratchFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace audiofile_test;
using emberlode_audio::AudioFileFormat;

// One row of the table that EveryLayoutDecodesToTheValuesItStores walks through: the raw bytes of
// a file, and what opening and reading them has to give. The expected samples are interleaved,
// frame by frame, and are split by channel only when they are compared.
struct ReadCase
{
    // Printed through SCOPED_TRACE, so a failure names the layout it happened in.
    std::string name;
    Bytes file;
    AudioFileFormat expected;
    std::vector<float> interleaved;
    // Rows that leave this out are checked against the stored values alone. Those are the 64-bit
    // float and the 12-bit layouts.
    bool frameworkReadsIt = false;
};

// Both ends of the range, zero, one step either side of it and a value in between. Six values
// divide evenly into one, two or three channels, so the same list serves mono, stereo and
// three-channel files.
const std::vector<std::int64_t> ints16 { -32768, 32767, 0, 1, -1, 12345 };
const std::vector<std::int64_t> ints24 { -8388608, 8388607, 0, 1, -1, 1234567 };
// The largest value, 2147483647 / 2147483648, has no exact float and the nearest one is 1.0, so
// these values also test rounding to float.
const std::vector<std::int64_t> ints32 { std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0, 1, -1, 123456789 };
// 1.5 lies beyond full scale and 1.0e-8 is far below one 24-bit step, so a reader that clipped
// floats or passed them through integers would fail.
const std::vector<float> floats32 { 0.5f, -1.0f, 1.5f, 1.0e-8f, -0.25f, 0.1f };
// Doubles that a float cannot all hold: 0.1 and 1.0 / 3.0 are rounded, and 1.0e-300 becomes zero.
const std::vector<double> floats64 { 0.1, -2.0, 1.0e-300, 0.75, 1.0 / 3.0, -0.5 };

/** Integers scaled up by `shift` bits, as formats store samples narrower than their words. */
std::vector<std::int64_t> shifted (const std::vector<std::int64_t>& values, int shift)
{
    // Multiplying keeps the sign without left-shifting a negative number. With a shift of 4, the
    // 12-bit -2048 becomes -32768 and 2047 becomes 32752, which leaves the four low bits of the
    // 16-bit word zero.
    std::vector<std::int64_t> result;

    for (const auto value : values)
        result.push_back (value * (std::int64_t { 1 } << shift));

    return result;
}

// The header facts a case expects from the reader. The length is in frames, not in values: six
// stored values are three frames in stereo and two with three channels.
AudioFileFormat format (const char* container, const char* encoding, int channels, double sampleRate, std::int64_t frames)
{
    AudioFileFormat result;
    result.container = container;
    result.encoding = encoding;
    result.channels = channels;
    result.sampleRate = sampleRate;
    result.frames = frames;
    return result;
}

std::vector<float> narrowed (const std::vector<double>& values)
{
    // The range constructor converts each double to float by itself, rounding to the nearest. That
    // is the precision the expected samples are compared in.
    return std::vector<float> (values.begin(), values.end());
}

// A WAV whose 32-bit sizes are all ones, which sends the reader to the 64-bit sizes in the ds64
// chunk. The file itself stays tiny, so the RF64 path is tested without gigabytes of data.
Bytes rf64File (const Bytes& formatChunk, const Bytes& samples)
{
    // Built with its chunk header first, because its whole length goes into the RIFF size below.
    const auto fmtChunk = ByteBuilder().chunk ("fmt ", formatChunk).bytes();
    // The size counts what follows the size field: 4 bytes for "WAVE", the ds64 chunk as an 8-byte
    // header and 28 bytes of content, the format chunk, then the data chunk's header and samples.
    const auto riffSize = 4 + (8 + 28) + fmtChunk.size() + 8 + samples.size();
    // Three 64-bit fields and one 32-bit field make up the 28 bytes counted above: RIFF size, data
    // size, a sample count left at zero, and an empty table of further chunk sizes.
    const auto ds64 = ByteBuilder().u64 (riffSize).u64 (samples.size()).u64 (0).u32 (0).bytes();
    return ByteBuilder().id ("RF64").u32 (0xffffffff).id ("WAVE").chunk ("ds64", ds64).raw (fmtChunk).id ("data").u32 (0xffffffff).raw (samples).bytes();
}

std::vector<ReadCase> readCases()
{
    // WAV stores 8-bit samples unsigned with silence at 128, so these bytes less 128 are the
    // values in unsigned8AsSigned: 0 gives -128, 128 gives 0 and 200 gives 72. The two lists must
    // change together.
    const std::vector<std::int64_t> unsigned8 { 0, 255, 128, 129, 127, 200 };
    const std::vector<std::int64_t> ints8 { -128, 127, 0, 1, -1, 100 };
    const std::vector<std::int64_t> ints12 { -2048, 2047, 0, 1, -1, 1000 };
    const std::vector<std::int64_t> ints20 { -524288, 524287, 0, 1, -1, 300000 };
    const std::vector<std::int64_t> unsigned8AsSigned { -128, 127, 0, 1, -1, 72 };

    // Five bytes make an odd-sized chunk. RIFF chunks start at even offsets, so a reader that
    // skipped only the stated size would look for the next chunk one byte early.
    const auto skippedChunks = ByteBuilder().chunk ("abcd", { 1, 2, 3, 4, 5 }).bytes();
    const auto wav16Fmt = plainWavFormat (1, 2, 44100, 16, 4);
    // The last argument asks for the big-endian order AIFF uses. The "sowt" cases leave it out,
    // because that AIFF-C type holds little-endian samples.
    const auto aiffSamples16 = integerSamples (ints16, 2, true);

    // In each row the format chunk, the sample bytes and the expectation have to agree. "WAV
    // 16-bit" has 2 channels of 2 bytes, so 4 bytes a frame, and its six values give 3 frames. The
    // row that ends inside a frame stores five values: the first four make 2 whole frames and the
    // fifth must be dropped. Narrower samples sit at the top of their words, so 12-bit values are
    // stored shifted by 4 but expected at 12-bit full scale.
    return {
        { "WAV 8-bit", simpleWav (plainWavFormat (1, 1, 8000, 8, 1), integerSamples (unsigned8, 1)),
          format ("WAV", "8-bit", 1, 8000, 6), fullScale (unsigned8AsSigned, 8), true },
        { "WAV 16-bit", simpleWav (wav16Fmt, integerSamples (ints16, 2)), format ("WAV", "16-bit", 2, 44100, 3), fullScale (ints16, 16), true },
        { "WAV 24-bit", simpleWav (plainWavFormat (1, 2, 48000, 24, 6), integerSamples (ints24, 3)),
          format ("WAV", "24-bit", 2, 48000, 3), fullScale (ints24, 24), true },
        { "WAV 32-bit integer", simpleWav (plainWavFormat (1, 3, 96000, 32, 12), integerSamples (ints32, 4)),
          format ("WAV", "32-bit", 3, 96000, 2), fullScale (ints32, 32), true },
        { "WAV 32-bit float", simpleWav (plainWavFormat (3, 2, 48000, 32, 8), floatSamples (floats32)),
          format ("WAV", "32-bit float", 2, 48000, 3), floats32, true },
        { "WAV 64-bit float", simpleWav (plainWavFormat (3, 1, 192000, 64, 8), floatSamples (floats64)),
          format ("WAV", "64-bit float", 1, 192000, 6), narrowed (floats64) },
        { "WAV 12-bit, read as the 16-bit words that hold it", simpleWav (plainWavFormat (1, 2, 22050, 12, 4), integerSamples (shifted (ints12, 4), 2)),
          format ("WAV", "12-bit", 2, 22050, 3), fullScale (ints12, 12) },
        { "extensible WAV 24-bit", simpleWav (extensibleWavFormat (1, 2, 48000, 24, 24), integerSamples (ints24, 3)),
          format ("WAV", "24-bit", 2, 48000, 3), fullScale (ints24, 24), true },
        { "extensible WAV 20 of 24 bits", simpleWav (extensibleWavFormat (1, 1, 48000, 24, 20), integerSamples (shifted (ints20, 4), 3)),
          format ("WAV", "20-bit", 1, 48000, 6), fullScale (ints20, 20), true },
        { "extensible WAV 32-bit float", simpleWav (extensibleWavFormat (3, 2, 44100, 32, 32), floatSamples (floats32)),
          format ("WAV", "32-bit float", 2, 44100, 3), floats32, true },
        { "RF64 16-bit", rf64File (wav16Fmt, integerSamples (ints16, 2)), format ("RF64", "16-bit", 2, 44100, 3), fullScale (ints16, 16), true },
        { "WAV with other chunks around and odd sizes",
          wavFile (ByteBuilder().raw (skippedChunks).chunk ("fmt ", wav16Fmt).chunk ("junk", { 9 }).chunk ("data", integerSamples (ints16, 2)).chunk ("efgh", { 1, 2, 3 }).bytes()),
          format ("WAV", "16-bit", 2, 44100, 3), fullScale (ints16, 16), true },
        { "WAV whose data chunk ends inside a frame", simpleWav (wav16Fmt, integerSamples ({ 1, 2, 3, 4, 5 }, 2)),
          format ("WAV", "16-bit", 2, 44100, 2), fullScale ({ 1, 2, 3, 4 }, 16), true },
        { "AIFF 16-bit", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, 3, 16, 44100)).chunk ("SSND", aiffSound (aiffSamples16)).bytes()),
          format ("AIFF", "16-bit", 2, 44100, 3), fullScale (ints16, 16), true },
        { "AIFF 8-bit (signed)", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (1, 6, 8, 11025)).chunk ("SSND", aiffSound (integerSamples (ints8, 1, true))).bytes()),
          format ("AIFF", "8-bit", 1, 11025, 6), fullScale (ints8, 8), true },
        { "AIFF 24-bit with COMM after SSND, an offset and an odd chunk",
          aiffFile (ByteBuilder (true).chunk ("NAME", { 'a', 'b', 'c' }).chunk ("SSND", aiffSound (integerSamples (ints24, 3, true), 4)).chunk ("COMM", aiffCommon (2, 3, 24, 48000)).bytes()),
          format ("AIFF", "24-bit", 2, 48000, 3), fullScale (ints24, 24), true },
        { "AIFF 32-bit", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, 3, 32, 96000)).chunk ("SSND", aiffSound (integerSamples (ints32, 4, true))).bytes()),
          format ("AIFF", "32-bit", 2, 96000, 3), fullScale (ints32, 32), true },
        { "AIFF 12-bit in 16-bit words", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (1, 6, 12, 8000)).chunk ("SSND", aiffSound (integerSamples (shifted (ints12, 4), 2, true))).bytes()),
          format ("AIFF", "12-bit", 1, 8000, 6), fullScale (ints12, 12) },
        { "AIFF-C NONE", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, 3, 16, 44100, "NONE")).chunk ("SSND", aiffSound (aiffSamples16)).bytes(), "AIFC"),
          format ("AIFF-C", "16-bit", 2, 44100, 3), fullScale (ints16, 16), true },
        { "AIFF-C twos", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, 3, 16, 44100, "twos")).chunk ("SSND", aiffSound (aiffSamples16)).bytes(), "AIFC"),
          format ("AIFF-C", "16-bit", 2, 44100, 3), fullScale (ints16, 16), true },
        { "AIFF-C sowt 16-bit", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, 3, 16, 44100, "sowt")).chunk ("SSND", aiffSound (integerSamples (ints16, 2))).bytes(), "AIFC"),
          format ("AIFF-C", "16-bit", 2, 44100, 3), fullScale (ints16, 16), true },
        { "AIFF-C sowt 24-bit", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (1, 6, 24, 48000, "sowt")).chunk ("SSND", aiffSound (integerSamples (ints24, 3))).bytes(), "AIFC"),
          format ("AIFF-C", "24-bit", 1, 48000, 6), fullScale (ints24, 24), true },
        { "AIFF-C fl32", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, 3, 32, 48000, "fl32")).chunk ("SSND", aiffSound (floatSamples (floats32, true))).bytes(), "AIFC"),
          format ("AIFF-C", "32-bit float", 2, 48000, 3), floats32, true },
        { "AIFF-C FL32", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (1, 6, 32, 48000, "FL32")).chunk ("SSND", aiffSound (floatSamples (floats32, true))).bytes(), "AIFC"),
          format ("AIFF-C", "32-bit float", 1, 48000, 6), floats32, true },
        { "AIFF-C fl64", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, 3, 64, 88200, "fl64")).chunk ("SSND", aiffSound (floatSamples (floats64, true))).bytes(), "AIFC"),
          format ("AIFF-C", "64-bit float", 2, 88200, 3), narrowed (floats64) },
        { "AIFF-C FL64", aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (1, 6, 64, 88200, "FL64")).chunk ("SSND", aiffSound (floatSamples (floats64, true))).bytes(), "AIFC"),
          format ("AIFF-C", "64-bit float", 1, 88200, 6), narrowed (floats64) },
    };
}

/** What the framework's own readers make of a file. */
Channels readWithFramework (const std::string& path)
{
    // Registers the framework's built-in formats; without them the manager would have no reader to
    // offer.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));

    // No reader gives an empty result. It cannot equal the decoded samples, so a row wrongly
    // marked as readable by the framework fails instead of passing unnoticed.
    if (reader == nullptr)
        return {};

    // The buffer holds the whole file at once, which suits the few frames of these fixtures.
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    Channels channels;

    // Each channel is copied out, since the buffer and its pointers end with this function.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        channels.emplace_back (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples());

    return channels;
}

TEST (AudioFileRead, EveryLayoutDecodesToTheValuesItStores)
{
    for (const auto& entry : readCases())
    {
        SCOPED_TRACE (entry.name);
        // A fresh folder for each row, as many rows write the same file name. The prefix test
        // below matches both "AIFF" and "AIFF-C", and everything else, RF64 included, gets the WAV
        // extension.
        const render_test::ScratchFolder folder;
        // The framework picks its reader by the file's extension.
        const auto path = folder.file (entry.expected.container.rfind ("AIFF", 0) == 0 ? "fixture.aiff" : "fixture.wav");
        writeBytes (path, entry.file);

        const auto reader = emberlode_audio::openAudioFile (path);
        const auto& found = reader->format();
        EXPECT_EQ (found.container, entry.expected.container);
        EXPECT_EQ (found.encoding, entry.expected.encoding);
        EXPECT_EQ (found.channels, entry.expected.channels);
        EXPECT_EQ (found.sampleRate, entry.expected.sampleRate);
        EXPECT_EQ (found.frames, entry.expected.frames);

        const auto samples = readAll (*reader, 4096);
        // Exact equality, with no tolerance: the expected floats are the stored values at full
        // scale, so a difference in the last bit counts as a failure.
        EXPECT_EQ (samples, planar (entry.interleaved, entry.expected.channels));

        if (entry.frameworkReadsIt)
        {
            EXPECT_EQ (samples, readWithFramework (path)) << "the framework's reader decodes it differently";
        }
    }
}

/** A long file of pseudo-random full-range values in a given layout. */
struct LongFile
{
    std::string name;
    Bytes file;
    std::vector<float> interleaved; // the values it stores
};

// Builds each file and its expected samples from one sequence, so the two cannot drift apart. The
// fixed starting state gives the same files on every run.
std::vector<LongFile> longFiles (int frames)
{
    std::uint32_t state = 12345;
    std::vector<std::int64_t> values;

    // Two values a frame, as all three layouts are stereo.
    for (int i = 0; i < frames * 2; ++i)
    {
        // The unsigned arithmetic wraps at 32 bits by definition. The first step from 12345 gives
        // 87628868.
        state = state * 1664525u + 1013904223u;
        // Going through the signed 32-bit type makes the upper half of the states negative, so the
        // values cover the full range on both sides of zero.
        values.push_back ((std::int64_t) (std::int32_t) state);
    }

    const auto scaled = [&values] (int bits) {
        std::vector<std::int64_t> result;

        // Keeps the top bits and the sign of each value. 87628868 becomes 342300 at 24 bits
        // (shifted by 8) and 1337 at 16 bits (shifted by 16).
        for (const auto value : values)
            result.push_back (value >> (32 - bits));

        return result;
    };

    std::vector<double> doubles;

    // Divides by 2^31, which puts every value from -1.0 up to just below 1.0. A double holds the
    // result exactly but a float may not, hence narrowed() for the expected samples.
    for (const auto value : values)
        doubles.push_back ((double) value / 2147483648.0);

    const auto frameCount = (std::uint32_t) frames;
    return {
        { "WAV 24-bit stereo", simpleWav (plainWavFormat (1, 2, 48000, 24, 6), integerSamples (scaled (24), 3)), fullScale (scaled (24), 24) },
        { "WAV 64-bit float stereo", simpleWav (plainWavFormat (3, 2, 48000, 64, 16), floatSamples (doubles)), narrowed (doubles) },
        { "AIFF-C sowt 16-bit stereo",
          aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, frameCount, 16, 44100, "sowt")).chunk ("SSND", aiffSound (integerSamples (scaled (16), 2))).bytes(), "AIFC"),
          fullScale (scaled (16), 16) },
    };
}

TEST (AudioFileRead, BlockSizesDoNotChangeTheSamples)
{
    constexpr int frames = 70001; // several of the readers' internal pieces, and not a multiple of any
    const render_test::ScratchFolder folder;

    for (const auto& entry : longFiles (frames))
    {
        SCOPED_TRACE (entry.name);
        // The name has no extension and each layout overwrites the last one, so the reader has
        // only the content to go by.
        const auto path = folder.file ("long");
        writeBytes (path, entry.file);
        // Read in one block, against the values stored: a fault where the readers' own pieces meet
        // would show in every block size alike.
        const auto whole = readAll (*emberlode_audio::openAudioFile (path), frames + 10);
        // These two stop the test on failure, because whole[0] and the comparisons after it need
        // two channels of the full length.
        ASSERT_EQ (whole.size(), 2u);
        ASSERT_EQ (whole[0].size(), (size_t) frames);
        EXPECT_TRUE (whole == planar (entry.interleaved, 2)) << "the samples read are not the values stored";

        // Each size gets a newly opened reader that starts at the first frame. Most sizes leave a
        // short last block: 7 and 1000 leave one frame, 4096 leaves 369, and 65537 leaves 4464 for
        // its second read.
        for (const auto blockFrames : { 1, 7, 1000, 4096, 65537 })
            EXPECT_EQ (readAll (*emberlode_audio::openAudioFile (path), blockFrames), whole) << blockFrames << "-frame blocks";
    }
}

TEST (AudioFileRead, ContentDecidesTheFormatNotTheName)
{
    const render_test::ScratchFolder folder;
    const auto aiffNamedWav = folder.file ("really-an-aiff.wav");
    writeBytes (aiffNamedWav, aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (1, 6, 16, 44100)).chunk ("SSND", aiffSound (integerSamples (ints16, 2, true))).bytes()));
    EXPECT_EQ (emberlode_audio::openAudioFile (aiffNamedWav)->format().container, "AIFF");
    // The samples are checked as well as the name of the container: the same bytes taken in WAV's
    // little-endian order would give other values.
    EXPECT_EQ (readFile (aiffNamedWav), planar (fullScale (ints16, 16), 1));
}

TEST (AudioFileRead, AfterTheLastFrameReadsReturnNothing)
{
    const render_test::ScratchFolder folder;
    const auto path = folder.file ("short.wav");
    writeBytes (path, simpleWav (plainWavFormat (1, 2, 44100, 16, 4), integerSamples (ints16, 2)));
    const auto reader = emberlode_audio::openAudioFile (path);
    // No 16-bit sample decodes to 7.0, so a slot that still holds it was not written.
    std::vector<float> left (10, 7.0f), right (10, 7.0f);
    float* channels[] = { left.data(), right.data() };

    // Asking for no frames must not use up any: the next read still gets the first two of the
    // three.
    EXPECT_EQ (reader->read (channels, 0), 0);
    EXPECT_EQ (reader->read (channels, 2), 2);
    // The read before this one overwrote the first two slots. Without refilling them, the check on
    // left[1] would see an old sample.
    std::fill (left.begin(), left.end(), 7.0f);
    EXPECT_EQ (reader->read (channels, 10), 1);
    // One frame is left, the third. Its left sample is value 2 * 2 + 0 = 4 of the interleaved
    // list, which is -1.
    EXPECT_EQ (left[0], (float) ints16[4] / 32768.0f);
    EXPECT_EQ (left[1], 7.0f) << "nothing is written past the frames read";
    // The end is lasting: a second read past it returns zero again.
    EXPECT_EQ (reader->read (channels, 10), 0);
}
} // namespace
