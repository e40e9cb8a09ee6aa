// Writing: 16 and 24-bit WAV files are byte for byte those of the framework's WAV writer (header,
// rounding, limiting of overs, pad byte), whatever the blocks they are written in; 32-bit float
// files carry the float format chunk with its extension size and a frame count and keep every value; past
// 4 GiB of samples the header becomes RF64 and still reads back; FLAC files hold exactly the
// integers the WAV writer stores; the container comes from the extension; a format the container
// cannot hold is refused before any file is touched, and a full disk is reported, not ignored.
#include "AudioFileFixtures.h"
#include "WavFileHeader.h"
#include "render/ScratchFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
using namespace audiofile_test;
using emberlode_audio::Container;
using emberlode_audio::SampleFormat;

/** Samples that probe the conversion: overs on both sides, full scale, exact half-way cases of
    the rounding, values on the 16 and 24-bit grids above and below half scale, and a ramp. */
Channels probeSignal (int channelCount, int frames)
{
    const std::vector<float> probes { -1.5f, -1.0f, 1.0f, 1.5f, 0.5f, -0.5f, 0.75f, 32767.0f / 32768.0f, 8388607.0f / 8388608.0f,
                                      1.0f / 32768.0f, -1.0f / 8388608.0f, 1.5f / 8388608.0f, 2.5f / 32768.0f, 0.0f, -0.0f, 1.0e-9f };
    Channels channels ((size_t) channelCount);

    for (int channel = 0; channel < channelCount; ++channel)
        for (int frame = 0; frame < frames; ++frame)
            channels[(size_t) channel].push_back (frame < (int) probes.size() ? probes[(size_t) frame] * (channel == 0 ? 1.0f : -1.0f)
                                                                              : -1.2f + 2.4f * (float) frame / (float) frames + 0.001f * (float) channel);

    return channels;
}

/** Writes through the library in blocks of a given size. */
void writeInBlocks (const std::string& path, Container container, SampleFormat format, double sampleRate, const Channels& channels,
                    int blockFrames)
{
    const auto writer = emberlode_audio::createAudioFile (path, container, format, sampleRate, (int) channels.size());
    const auto frames = (int) channels.front().size();

    for (int start = 0; start < frames; start += blockFrames)
    {
        std::vector<const float*> pointers;

        for (const auto& channel : channels)
            pointers.push_back (channel.data() + start);

        writer->write (pointers.data(), std::min (blockFrames, frames - start));
    }

    writer->finish();
}

/** Writes a file as the render tool did before this library: the framework's WAV writer. */
void writeWithFramework (const std::string& path, int bits, double sampleRate, const Channels& channels)
{
    const juce::File file (path);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned) channels.size(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    std::vector<const float*> pointers;

    for (const auto& channel : channels)
        pointers.push_back (channel.data());

    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels.front().size()));
}

struct IdentityCase
{
    SampleFormat format;
    int bits;
    int channels;
    int frames;
    double sampleRate;
};

TEST (AudioFileWrite, IntegerWavFilesAreByteForByteTheFrameworks)
{
    const IdentityCase cases[] = {
        { SampleFormat::pcm16, 16, 1, 5000, 44100.0 },
        { SampleFormat::pcm16, 16, 2, 5000, 48000.0 },
        { SampleFormat::pcm24, 24, 1, 5001, 48000.0 }, // an odd number of 3-byte samples: a pad byte follows
        { SampleFormat::pcm24, 24, 2, 5000, 96000.0 },
        { SampleFormat::pcm24, 24, 2, 300, 22050.75 }, // a fractional rate, cut to whole hertz alike
    };
    const render_test::ScratchFolder folder;

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (std::to_string (entry.bits) + "-bit, " + std::to_string (entry.channels) + " channels, "
                      + std::to_string (entry.frames) + " frames");
        const auto signal = probeSignal (entry.channels, entry.frames);
        writeWithFramework (folder.file ("framework.wav"), entry.bits, entry.sampleRate, signal);
        const auto expected = readBytes (folder.file ("framework.wav"));
        ASSERT_EQ (expected.size() % 2, 0u);

        for (const auto blockFrames : { entry.frames, 7, 4096 })
        {
            writeInBlocks (folder.file ("ours.wav"), Container::wav, entry.format, entry.sampleRate, signal, blockFrames);
            EXPECT_EQ (readBytes (folder.file ("ours.wav")), expected) << "written in blocks of " << blockFrames;
        }
    }
}

TEST (AudioFileWrite, FloatWavFilesCarryTheFloatFormatWithItsExtensionAndFrameCountAndEveryValue)
{
    const render_test::ScratchFolder folder;

    for (const auto channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channels");
        constexpr int frames = 1000;
        const auto signal = probeSignal (channels, frames);
        const auto path = folder.file ("float.wav");
        writeFile (path, Container::wav, SampleFormat::float32, 48000.0, signal);

        const auto bytes = readBytes (path);
        const auto dataBytes = (std::uint64_t) frames * (std::uint64_t) channels * 4;
        ASSERT_EQ (bytes.size(), 104 + dataBytes);

        const auto fmt = ByteBuilder().raw (plainWavFormat (3, channels, 48000, 32, channels * 4)).u16 (0).bytes();
        const auto expectedHeader = ByteBuilder().id ("RIFF").u32 (bytes.size() - 8).id ("WAVE").chunk ("JUNK", Bytes (38, 0)).chunk ("fmt ", fmt).chunk ("fact", ByteBuilder().u32 (frames).bytes()).id ("data").u32 (dataBytes).bytes();
        EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 104), expectedHeader);

        // The same fields by their offsets, independent of the fixture builder.
        EXPECT_EQ (bytes[66] | bytes[67] << 8, 3) << "WAVE_FORMAT_IEEE_FLOAT";
        EXPECT_EQ (bytes[62] | bytes[63] << 8, 18) << "format chunk with its extension size";
        EXPECT_EQ (bytes[82] | bytes[83] << 8, 0) << "no extension";

        EXPECT_EQ (readFile (path), signal) << "float samples, overs included, come back as written";

        const auto reader = emberlode_audio::openAudioFile (path);
        EXPECT_EQ (reader->format().encoding, "32-bit float");
        EXPECT_EQ (reader->format().container, "WAV");
    }
}

TEST (AudioFileWrite, TheHeaderBecomesRf64WhenTheSamplesPassFourGibibytes)
{
    struct Case
    {
        SampleFormat format;
        std::uint64_t dataBytes;
        const char* container;
        const char* encoding;
    };
    const Case cases[] = {
        { SampleFormat::pcm24, 4294967196ull, "WAV", "24-bit" }, // the most 6-byte frames a RIFF size can count
        { SampleFormat::pcm24, 4294967202ull, "RF64", "24-bit" }, // one frame more
        { SampleFormat::float32, 5ull << 30, "RF64", "32-bit float" },
        { SampleFormat::pcm16, 6ull << 30, "RF64", "16-bit" },
    };
    const render_test::ScratchFolder folder;

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (std::to_string (entry.dataBytes) + " bytes of samples");
        constexpr int channels = 2;
        const auto frameBytes = (std::uint64_t) (channels * emberlode_audio::wavBytesPerSample (entry.format));
        const auto dataBytes = entry.dataBytes;
        ASSERT_EQ (dataBytes % frameBytes, 0u);
        const auto header = emberlode_audio::composeWavHeader (entry.format, 44100.0, channels, dataBytes);

        // The header alone, the samples a hole in a sparse file that reads as zeros.
        const auto path = folder.file ("long.wav");
        writeBytes (path, Bytes (header.begin(), header.end()));
        std::filesystem::resize_file (path, header.size() + dataBytes);

        const auto reader = emberlode_audio::openAudioFile (path);
        EXPECT_EQ (reader->format().container, std::string (entry.container));
        EXPECT_EQ (reader->format().encoding, std::string (entry.encoding));
        EXPECT_EQ (reader->format().frames, (std::int64_t) (dataBytes / frameBytes));

        std::vector<float> left (64, 1.0f), right (64, 1.0f);
        float* pointers[] = { left.data(), right.data() };
        EXPECT_EQ (reader->read (pointers, 64), 64);
        EXPECT_EQ (left, std::vector<float> (64, 0.0f));
    }
}

TEST (AudioFileWrite, FlacHoldsTheIntegersTheWavWriterStores)
{
    struct Case
    {
        SampleFormat format;
        int channels;
        double sampleRate;
    };
    const Case cases[] = {
        { SampleFormat::pcm16, 1, 44100.0 },
        { SampleFormat::pcm16, 2, 48000.0 },
        { SampleFormat::pcm24, 2, 96000.0 },
        { SampleFormat::pcm24, 8, 48000.0 },
    };
    const render_test::ScratchFolder folder;

    for (const auto& entry : cases)
    {
        const auto bits = entry.format == SampleFormat::pcm16 ? 16 : 24;
        SCOPED_TRACE (std::to_string (bits) + "-bit, " + std::to_string (entry.channels) + " channels");
        const auto signal = probeSignal (entry.channels, 20011); // several FLAC frames and a short last one
        writeInBlocks (folder.file ("take.flac"), Container::flac, entry.format, entry.sampleRate, signal, 999);
        writeFile (folder.file ("take.wav"), Container::wav, entry.format, entry.sampleRate, signal);

        const auto reader = emberlode_audio::openAudioFile (folder.file ("take.flac"));
        EXPECT_EQ (reader->format().container, "FLAC");
        EXPECT_EQ (reader->format().encoding, std::to_string (bits) + "-bit");
        EXPECT_EQ (reader->format().channels, entry.channels);
        EXPECT_EQ (reader->format().sampleRate, entry.sampleRate);
        EXPECT_EQ (reader->format().frames, 20011);

        const auto fromFlac = readAll (*reader, 333);
        EXPECT_EQ (fromFlac, readFile (folder.file ("take.wav")));

        // Values on the grid up to half scale come back exactly; above it the framework's scaling
        // by 2^31 - 1 (not 2^31) drops one step. Full scale is the largest integer, -1 the smallest.
        const auto step = std::ldexp (1.0f, 1 - bits);
        EXPECT_EQ (fromFlac[0][9], 1.0f / 32768.0f);
        EXPECT_EQ (fromFlac[0][4], 0.5f);
        EXPECT_EQ (fromFlac[0][6], 0.75f - step);
        EXPECT_EQ (fromFlac[0][2], 1.0f - step);
        EXPECT_EQ (fromFlac[0][3], 1.0f - step) << "overs are limited to full scale";
        EXPECT_EQ (fromFlac[0][0], -1.0f);
    }
}

TEST (AudioFileWrite, TheExtensionNamesTheContainer)
{
    const std::pair<const char*, std::optional<Container>> cases[] = {
        { "take.wav", Container::wav },
        { "TAKE.WAV", Container::wav },
        { "a/b.c/take.Wave", Container::wav },
        { "take.flac", Container::flac },
        { "take.FLAC", Container::flac },
        { "take.aiff", std::nullopt },
        { "take.wav.txt", std::nullopt },
        { "wav", std::nullopt },
        { "take.", std::nullopt },
        { "folder.wav/take", std::nullopt },
        { ".flac", std::nullopt },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (emberlode_audio::containerForPath (path), expected) << path;
}

struct RefusalCase
{
    Container container;
    SampleFormat format;
    double sampleRate;
    int channels;
    const char* message;
};

TEST (AudioFileWrite, AFormatTheContainerCannotHoldIsRefusedBeforeTheFileIsTouched)
{
    const RefusalCase cases[] = {
        { Container::flac, SampleFormat::float32, 48000.0, 2, "FLAC holds 16 or 24-bit integer samples" },
        { Container::flac, SampleFormat::pcm24, 48000.0, 9, "FLAC holds 1 to 8 channels" },
        { Container::flac, SampleFormat::pcm16, 700001.0, 2, "FLAC cannot hold a sample rate of 700001 Hz" },
        { Container::wav, SampleFormat::pcm24, 48000.0, 0, "cannot be written with 0 channels (1 to 64 are written)" },
        { Container::wav, SampleFormat::float32, 48000.0, 65, "cannot be written with 65 channels (1 to 64 are written)" },
        { Container::wav, SampleFormat::pcm16, 0.0, 2, "cannot be written with a sample rate of 0 Hz (1 to 4000000 Hz are written)" },
        { Container::flac, SampleFormat::pcm16, std::nan (""), 2, "cannot be written with a sample rate of nan Hz" },
    };
    const render_test::ScratchFolder folder;
    const auto path = folder.file ("existing.wav");

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.message);
        writeBytes (path, { 'k', 'e', 'e', 'p' });

        try
        {
            emberlode_audio::createAudioFile (path, entry.container, entry.format, entry.sampleRate, entry.channels);
            ADD_FAILURE() << "no error";
        }
        catch (const emberlode_audio::AudioFileError& error)
        {
            EXPECT_EQ (std::string (error.what()).rfind (path + ": ", 0), 0u) << error.what();
            EXPECT_NE (std::string (error.what()).find (entry.message), std::string::npos) << error.what();
        }

        EXPECT_EQ (readBytes (path), (Bytes { 'k', 'e', 'e', 'p' })) << "the existing file is left alone";
    }
}

TEST (AudioFileWrite, PlacesThatCannotTakeAFileAreReported)
{
    const render_test::ScratchFolder folder;
    const std::pair<std::string, const char*> cases[] = {
        { folder.file ("missing/take.wav"), "cannot be created (no such file or directory)" },
        { folder.file (""), "cannot be created (is a directory)" },
    };

    for (const auto& [path, message] : cases)
    {
        try
        {
            emberlode_audio::createAudioFile (path, Container::wav, SampleFormat::pcm24, 48000.0, 2);
            ADD_FAILURE() << path << ": no error";
        }
        catch (const emberlode_audio::AudioFileError& error)
        {
            EXPECT_EQ (std::string (error.what()), path + ": " + message);
        }
    }
}

TEST (AudioFileWrite, AFullDiskIsReported)
{
    // Every Linux system has the device; without it the case would test nothing.
    ASSERT_EQ (::access ("/dev/full", W_OK), 0) << "/dev/full cannot be written to";

    for (const auto container : { Container::wav, Container::flac })
    {
        SCOPED_TRACE (container == Container::wav ? "WAV" : "FLAC");
        const auto signal = probeSignal (2, 48000);

        try
        {
            writeFile ("/dev/full", container, SampleFormat::pcm16, 48000.0, signal);
            ADD_FAILURE() << "no error";
        }
        catch (const emberlode_audio::AudioFileError& error)
        {
            EXPECT_EQ (std::string (error.what()), "/dev/full: cannot be written (no space left on device)");
        }
    }
}
} // namespace
