// Pins down how impulse responses are decoded: built-in cabinets through the table (any index
// outside it meaning the first), WAV files with one, two or more channels (only the first two
// used), at most two seconds, non-finite samples turned into 0, and every kind of unusable file
// refused without blocking: missing, a directory, a FIFO, not WAV, no frames, a zero rate, and a
// sample format or channel count the WAV reader cannot decode; a header that claims far more data
// than the file holds reads what is there, and metadata never reaches the reader's parsers.
#include "amp_dsp/cabinet/IRDecoder.h"
#include "amp_dsp/cabinet/StockIR.h"
#include "tests/amp_dsp/cabinet/IRTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace
{
using amp_dsp::decodeImpulseResponse;
using amp_dsp::IRRequest;

IRRequest fileRequest (const juce::File& file) { return { true, 0, file }; }

IRRequest stockRequest (int index) { return { false, index, {} }; }

/** Channel c holds c + 1 + i / 1000 at frame i, so every channel and frame can be recognised. */
juce::AudioBuffer<float> labelledChannels (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.1f * (float) (channel + 1) + 0.0001f * (float) i);

    return buffer;
}

/** The format fields of a hand-made header, written as given; the defaults are 16-bit mono. */
struct FormatFields
{
    juce::uint16 channels = 1;
    juce::uint16 bitsPerSample = 16;
    juce::uint16 bytesPerFrame = 2;
};

/** A PCM WAV header followed by the given frames (of 1000 in every 16-bit field), with the rate,
    the data size and the format written as given, so that headers no writer would produce can be
    tried; chunksBeforeData go between the format and the data. */
juce::File handMadeWav (const emberlode_test::FixtureFolder& folder, const juce::String& name, int sampleRate, juce::uint32 claimedDataBytes,
                        int framesPresent, FormatFields format = {}, const std::string& chunksBeforeData = {})
{
    juce::MemoryOutputStream chunks;
    chunks.write ("fmt ", 4);
    chunks.writeInt (16);
    chunks.writeShort (1); // integer PCM
    chunks.writeShort ((short) format.channels);
    chunks.writeInt (sampleRate);
    chunks.writeInt (sampleRate * format.bytesPerFrame);
    chunks.writeShort ((short) format.bytesPerFrame);
    chunks.writeShort ((short) format.bitsPerSample);

    chunks.write (chunksBeforeData.data(), chunksBeforeData.size());

    chunks.write ("data", 4);
    chunks.writeInt ((int) claimedDataBytes);

    const auto headerBytes = chunks.getDataSize();

    for (auto i = 0; i < framesPresent * juce::jmax (1, format.bytesPerFrame / 2); ++i)
        chunks.writeShort (1000);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (4 + headerBytes + claimedDataBytes));
    out.write ("WAVE", 4);
    out << chunks.getMemoryBlock();

    auto file = folder.path (name);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

TEST (DecodeImpulseResponse, BuiltInCabinetsDecodeAsMono48kHzWithAnyOutsideIndexMeaningTheFirst)
{
    const auto first = decodeImpulseResponse (stockRequest (0));
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->samples.getNumChannels(), 1);
    EXPECT_EQ (first->samples.getNumSamples(), 2048);
    EXPECT_EQ (first->sampleRate, 48000.0);

    for (const auto index : { 5, -1, amp_dsp::stockIRCount })
    {
        const auto decoded = decodeImpulseResponse (stockRequest (index));
        ASSERT_TRUE (decoded.has_value());
        ASSERT_EQ (decoded->samples.getNumSamples(), 2048);

        for (auto i = 0; i < 2048; ++i)
            ASSERT_EQ (decoded->samples.getSample (0, i), first->samples.getSample (0, i)) << "index " << index;
    }

    const auto second = decodeImpulseResponse (stockRequest (1));
    ASSERT_TRUE (second.has_value());
    auto differences = 0;

    for (auto i = 0; i < 2048; ++i)
        if (second->samples.getSample (0, i) != first->samples.getSample (0, i))
            ++differences;

    EXPECT_GT (differences, 1000);
}

TEST (DecodeImpulseResponse, UsesAtMostTheFirstTwoChannels)
{
    struct Case
    {
        int fileChannels;
        int expectedChannels;
    };

    const Case cases[] = { { 1, 1 }, { 2, 2 }, { 6, 2 } };
    const emberlode_test::FixtureFolder folder;

    for (const auto& c : cases)
    {
        const auto original = labelledChannels (c.fileChannels, 100);
        const auto decoded = decodeImpulseResponse (fileRequest (folder.wav ("channels.wav", original, 44100.0)));

        ASSERT_TRUE (decoded.has_value()) << c.fileChannels << " channels";
        ASSERT_EQ (decoded->samples.getNumChannels(), c.expectedChannels);
        ASSERT_EQ (decoded->samples.getNumSamples(), 100);
        EXPECT_EQ (decoded->sampleRate, 44100.0);

        for (auto channel = 0; channel < c.expectedChannels; ++channel)
            for (auto i = 0; i < 100; ++i)
                ASSERT_EQ (decoded->samples.getSample (channel, i), original.getSample (channel, i)) << c.fileChannels << " channels";
    }
}

TEST (DecodeImpulseResponse, ReadsAtMostTwoSecondsOfTheFilesOwnRate)
{
    struct Case
    {
        double sampleRate;
        int fileFrames;
        int expectedFrames;
    };

    const Case cases[] = { { 96000.0, 288000, 192000 }, { 44100.0, 44100, 44100 }, { 8000.0, 16001, 16000 } };
    const emberlode_test::FixtureFolder folder;

    for (const auto& c : cases)
    {
        const auto decoded = decodeImpulseResponse (fileRequest (folder.wav ("long.wav", labelledChannels (1, c.fileFrames), c.sampleRate, 16)));

        ASSERT_TRUE (decoded.has_value());
        EXPECT_EQ (decoded->samples.getNumSamples(), c.expectedFrames) << c.fileFrames << " frames at " << c.sampleRate;
        EXPECT_EQ (decoded->sampleRate, c.sampleRate);
    }
}

TEST (DecodeImpulseResponse, TurnsInfiniteAndNotANumberSamplesIntoZero)
{
    const emberlode_test::FixtureFolder folder;
    auto samples = labelledChannels (2, 8);
    samples.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    samples.setSample (0, 4, std::numeric_limits<float>::infinity());
    samples.setSample (1, 6, -std::numeric_limits<float>::infinity());

    const auto decoded = decodeImpulseResponse (fileRequest (folder.wav ("nonfinite.wav", samples, 48000.0)));

    ASSERT_TRUE (decoded.has_value());

    for (auto channel = 0; channel < 2; ++channel)
    {
        for (auto i = 0; i < 8; ++i)
        {
            const auto original = samples.getSample (channel, i);
            const auto expected = std::isfinite (original) ? original : 0.0f;
            EXPECT_EQ (decoded->samples.getSample (channel, i), expected) << "channel " << channel << " frame " << i;
        }
    }
}

TEST (DecodeImpulseResponse, RefusesWhatCannotBeAnImpulseResponse)
{
    const emberlode_test::FixtureFolder folder;
    const auto text = folder.path ("notes.txt");
    text.replaceWithText ("not a sound");
    const auto subfolder = folder.path ("folder.wav");
    subfolder.createDirectory();

    const std::pair<const char*, juce::File> cases[] = {
        { "missing file", folder.path ("missing.wav") },
        { "directory", subfolder },
        { "text file", text },
        { "no frames", handMadeWav (folder, "empty.wav", 48000, 0, 0) },
        { "zero rate", handMadeWav (folder, "zerorate.wav", 0, 200, 100) },
        // The reader takes this count as negative, and indexes billions of channels from it.
        { "channel count past 32767", handMadeWav (folder, "wrapped.wav", 48000, 200, 100, { 0x8681, 1115, 2 }) },
        // Frames wider than the reader's buffer would never be read, and the read never end.
        { "3000 channels", handMadeWav (folder, "wide.wav", 48000, 6000, 1, { 3000, 16, 6000 }) },
        { "12-bit samples", handMadeWav (folder, "twelve.wav", 48000, 200, 100, { 1, 12, 2 }) },
    };

    for (const auto& [what, file] : cases)
        EXPECT_FALSE (decodeImpulseResponse (fileRequest (file)).has_value()) << what;
}

TEST (DecodeImpulseResponse, EveryReadableDepthAndUpTo64ChannelsDecode)
{
    const emberlode_test::FixtureFolder folder;
    const std::tuple<const char*, juce::File, int> cases[] = {
        { "8 bits", handMadeWav (folder, "eight.wav", 48000, 100, 100, { 1, 8, 1 }), 100 },
        { "24 bits, 64 channels", handMadeWav (folder, "many.wav", 48000, 192 * 10, 10, { 64, 24, 192 }), 10 },
    };

    for (const auto& [what, file, frames] : cases)
    {
        const auto decoded = decodeImpulseResponse (fileRequest (file));
        ASSERT_TRUE (decoded.has_value()) << what;
        EXPECT_EQ (decoded->samples.getNumSamples(), frames) << what;
    }
}

TEST (DecodeImpulseResponse, MetadataChunksAreNeverParsed)
{
    // Text the reader's XML parser reads past the end of, and loop and cue counts far beyond the
    // chunks that hold them: the samples decode as if none of it were there.
    using emberlode_test::riffChunk;
    const std::string huge ("\xff\xff\xff\x7f", 4);
    const auto metadata = riffChunk ("iXML", std::string ("<f\xbe"
                                                          "EiXM\x01\xfc#",
                                                          10))
                          + riffChunk ("smpl", std::string (28, '\0') + huge + std::string (4, '\0'))
                          + riffChunk ("cue ", huge)
                          + riffChunk ("LIST", "INFOINAM" + std::string ("\xff\xff\xff\x0f", 4) + "x");
    const emberlode_test::FixtureFolder folder;
    const auto plain = decodeImpulseResponse (fileRequest (handMadeWav (folder, "plain.wav", 48000, 200, 100)));
    const auto tagged = decodeImpulseResponse (fileRequest (handMadeWav (folder, "tagged.wav", 48000, 200, 100, {}, metadata)));

    ASSERT_TRUE (plain.has_value());
    ASSERT_TRUE (tagged.has_value());
    EXPECT_EQ (emberlode_test::channelSamples (tagged->samples, 0), emberlode_test::channelSamples (plain->samples, 0));
}

TEST (DecodeImpulseResponse, AHeaderClaimingMoreThanTheFileHoldsReadsOnlyWhatIsThere)
{
    // A rate of a billion and a data size near 2 GB would ask for gigabytes of samples.
    const emberlode_test::FixtureFolder folder;
    const auto file = handMadeWav (folder, "liar.wav", 1000000000, 0x7ffffff0u, 100);

    const auto decoded = decodeImpulseResponse (fileRequest (file));

    ASSERT_TRUE (decoded.has_value());
    EXPECT_LE ((juce::int64) decoded->samples.getNumSamples(), file.getSize());
    EXPECT_NEAR (decoded->samples.getSample (0, 99), 1000.0f / 32768.0f, 1.0e-6f);
}

TEST (DecodeImpulseResponse, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const emberlode_test::FixtureFolder folder;
    const auto fifo = folder.path ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (fifo.existsAsFile()); // what makes a FIFO dangerous: it looks like a file

    auto decoding = std::async (std::launch::async, [&] { return decodeImpulseResponse (fileRequest (fifo)).has_value(); });
    const auto finished = decoding.wait_for (std::chrono::milliseconds (emberlode_test::pollDeadlineMs)) == std::future_status::ready;

    if (! finished)
    {
        // Stuck in open(): a writer arriving lets it go, so that the test can end.
        const auto writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        ::close (writer);
    }

    EXPECT_TRUE (finished);
    EXPECT_FALSE (decoding.get());
}
} // namespace
