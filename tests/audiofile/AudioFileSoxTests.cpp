// Against another program's reading and writing (SoX, one of the test tools): it reads the library's
// 32-bit float WAV as float samples with no complaint, and the float, 16 and 24-bit WAV and FLAC files to the samples the library
// reads from them; files that SoX writes (AIFF, AIFF-C, 8 to 64-bit WAV, FLAC)
// decode to the samples SoX itself reads from them, with the rate, channels and length it reports.
#include "AudioFileFixtures.h"
#include "render/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace
{
using namespace audiofile_test;
using emberlode_audio::Container;
using emberlode_audio::SampleFormat;

// What one run of a command left behind. The exit code stays -1 unless the command ended normally,
// so a run that was cut short cannot pass for a success.
struct Run
{
    int exitCode = -1;
    std::string output;
    std::string errors;
};

std::string readText (const std::string& path)
{
    const auto bytes = readBytes (path);
    return std::string (bytes.begin(), bytes.end());
}

/** Runs sox with arguments (paths quoted by the caller), keeping what it prints. */
Run sox (const render_test::ScratchFolder& folder, const std::string& arguments)
{
    // Every run in a folder reuses these two files, so their text is copied into the result before
    // another run overwrites it.
    const auto out = folder.file ("sox-out.txt"), err = folder.file ("sox-err.txt");
    const auto status = std::system (("sox " + arguments + " >'" + out + "' 2>'" + err + "'").c_str());
    // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
    // A shell that cannot find sox exits with 127, which the callers' checks for 0 also catch.
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, readText (out), readText (err) };
}

bool soxIsInstalled()
{
    // Asks the shell whether it can find the command, without running it or printing anything. The
    // tests assert on this, so a missing sox fails them instead of skipping them.
    return std::system ("command -v sox >/dev/null 2>&1") == 0;
}

std::string quoted (const std::string& path)
{
    // Single quotes keep the shell from splitting the path at spaces or expanding characters in
    // it.
    return "'" + path + "'";
}

/** A file as SoX decodes it: its samples as interleaved 32-bit floats. */
std::vector<float> decodedBySox (const render_test::ScratchFolder& folder, const std::string& path)
{
    // -D turns off SoX's dither, which would add noise to the samples and break the exact
    // comparisons. The raw output has no header, so the whole file is samples.
    const auto raw = folder.file ("decoded.f32");
    const auto run = sox (folder, "-D " + quoted (path) + " -t f32 " + quoted (raw));
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    const auto bytes = readBytes (raw);
    std::vector<float> samples (bytes.size() / sizeof (float));
    // Copying the bytes reads them as floats in the machine's own byte order without relying on
    // how the byte buffer is aligned.
    std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (float));
    return samples;
}

// The reverse of the per-channel layout: left 0, right 0, left 1, right 1 and so on, the order
// SoX's raw files use. There must be at least one channel, and the first one sets the length for
// all.
std::vector<float> interleaved (const Channels& channels)
{
    std::vector<float> samples;

    for (size_t frame = 0; frame < channels.front().size(); ++frame)
        for (const auto& channel : channels)
            samples.push_back (channel[frame]);

    return samples;
}

/** Values on the 24-bit grid below half scale, which every path through SoX and through the
    library's 24-bit writer keeps exactly. */
Channels gridSignal (int channelCount, int frames)
{
    Channels channels ((size_t) channelCount);
    // The state runs on from one channel to the next, so the channels differ and swapping them
    // would show.
    std::uint32_t state = 99;

    for (auto& channel : channels)
        for (int frame = 0; frame < frames; ++frame)
        {
            state = state * 1664525u + 1013904223u;
            // Shifting by 9 leaves 23 signed bits, from -2^22 to 2^22 - 1, and scaling by 2^-23
            // puts them from -0.5 to just below 0.5. The first state, 1178692198, becomes 2302133
            // and then about 0.2744. Such a value fits a float's 24-bit significand, so nothing is
            // rounded.
            channel.push_back ((float) std::ldexp ((double) ((std::int32_t) state >> 9), -23));
        }

    return channels;
}

std::string soxInfo (const render_test::ScratchFolder& folder, const std::string& option, const std::string& path)
{
    auto text = sox (folder, "--i " + option + " " + quoted (path)).output;

    // SoX ends its answer with a newline, which would spoil the comparisons with plain text. The
    // test for empty text comes first because back() needs a character.
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();

    return text;
}

TEST (AudioFileSox, SoxReadsOurFloatWavAsFloats)
{
    ASSERT_TRUE (soxIsInstalled()) << "sox is missing: scripts/install-deps installs it with the other test tools";

    const render_test::ScratchFolder folder;

    for (const auto channelCount : { 1, 2 })
    {
        SCOPED_TRACE (std::to_string (channelCount) + " channels");
        const auto path = folder.file ("ours-float.wav");
        const auto signal = gridSignal (channelCount, 3000);
        writeFile (path, Container::wav, SampleFormat::float32, 96000.0, signal);

        // The first run reads only the header's facts, while the second decodes all the samples
        // and discards them.
        for (const auto& arguments : { "--i " + quoted (path), quoted (path) + " -n stat" })
        {
            const auto run = sox (folder, arguments);
            EXPECT_EQ (run.exitCode, 0) << run.errors;
            // The stat effect prints its figures to the error stream even when all is well, so the
            // check looks for the "sox " that starts SoX's own messages instead of expecting no
            // text.
            EXPECT_EQ (run.errors.find ("sox "), std::string::npos) << run.errors; // no warning either
        }

        EXPECT_EQ (soxInfo (folder, "-e", path), "Floating Point PCM");
        EXPECT_EQ (soxInfo (folder, "-b", path), "32");
        EXPECT_EQ (soxInfo (folder, "-c", path), std::to_string (channelCount));
        EXPECT_EQ (soxInfo (folder, "-r", path), "96000");
        EXPECT_EQ (decodedBySox (folder, path), interleaved (signal));
    }
}

TEST (AudioFileSox, SoxReadsOurIntegerFilesToTheSamplesWeRead)
{
    ASSERT_TRUE (soxIsInstalled()) << "sox is missing: scripts/install-deps installs it with the other test tools";

    const std::pair<Container, SampleFormat> cases[] = {
        { Container::wav, SampleFormat::pcm16 },
        { Container::wav, SampleFormat::pcm24 },
        { Container::flac, SampleFormat::pcm16 },
        { Container::flac, SampleFormat::pcm24 },
    };
    const render_test::ScratchFolder folder;

    for (const auto& [container, format] : cases)
    {
        const auto path = folder.file (container == Container::wav ? "ours.wav" : "ours.flac");
        SCOPED_TRACE (path + (format == SampleFormat::pcm16 ? ", 16-bit" : ", 24-bit"));
        writeFile (path, container, format, 44100.0, gridSignal (2, 10000));
        // Compared with what the library reads back, not with the signal written: 16-bit files
        // cannot keep its 24-bit steps, but both programs must still read the same stored values.
        EXPECT_EQ (decodedBySox (folder, path), interleaved (readFile (path)));
    }
}

// One file for SoX to write and the format the library should find in it. The name matters, as SoX
// picks the container from its extension.
struct SoxWritten
{
    const char* name;
    const char* options; // SoX's output options
    const char* container;
    const char* encoding;
    bool keepsEverySample; // whether the source signal survives the format exactly
};

TEST (AudioFileSox, FilesSoxWritesDecodeToTheSamplesSoxReads)
{
    ASSERT_TRUE (soxIsInstalled()) << "sox is missing: scripts/install-deps installs it with the other test tools";

    // The rows marked false are the 8 and 16-bit ones, whose steps are coarser than the source's
    // 2^-23.
    const SoxWritten cases[] = {
        { "take.aiff", "-b 16", "AIFF", "16-bit", false },
        { "take.aiff", "-b 24", "AIFF", "24-bit", true },
        { "take.aifc", "-b 16", "AIFF-C", "16-bit", false },
        { "take.aifc", "-e floating-point -b 32", "AIFF-C", "32-bit float", true },
        { "take.aifc", "-e floating-point -b 64", "AIFF-C", "64-bit float", true },
        { "take.wav", "-e unsigned -b 8", "WAV", "8-bit", false },
        { "take.wav", "-b 24", "WAV", "24-bit", true },
        { "take.wav", "-e signed -b 32", "WAV", "32-bit", true },
        { "take.wav", "-e floating-point -b 64", "WAV", "64-bit float", true },
        { "take.flac", "-b 16", "FLAC", "16-bit", false },
        { "take.flac", "-b 24", "FLAC", "24-bit", true },
    };
    const render_test::ScratchFolder folder;
    constexpr int channelCount = 2, frames = 9000;
    const auto source = interleaved (gridSignal (channelCount, frames));
    const auto sourcePath = folder.file ("source.f32");
    // The source goes to SoX as the plain bytes of its floats, with no header.
    writeBytes (sourcePath, Bytes (reinterpret_cast<const unsigned char*> (source.data()),
                                   reinterpret_cast<const unsigned char*> (source.data() + source.size())));

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (std::string (entry.name) + " " + entry.options);
        const auto path = folder.file (entry.name);
        // A raw file says nothing about itself, so its type, rate and channel count stand before
        // its name. The options of the row come after it and so apply to the output.
        const auto run = sox (folder, "-D -t f32 -r 32000 -c 2 " + quoted (sourcePath) + " " + entry.options + " " + quoted (path));
        // Stops here when SoX fails, since the rest needs the file it should have written.
        ASSERT_EQ (run.exitCode, 0) << run.errors;

        const auto reader = emberlode_audio::openAudioFile (path);
        EXPECT_EQ (reader->format().container, entry.container);
        EXPECT_EQ (reader->format().encoding, entry.encoding);
        EXPECT_EQ (reader->format().channels, std::stoi (soxInfo (folder, "-c", path)));
        EXPECT_EQ (reader->format().sampleRate, std::stod (soxInfo (folder, "-r", path)));
        // SoX's -s counts samples per channel, which is the same as the reader's frames.
        EXPECT_EQ (reader->format().frames, std::stoll (soxInfo (folder, "-s", path)));

        // 777 does not divide the 9000 frames: eleven full blocks are followed by one of 453, so a
        // short last block is covered too.
        const auto ours = interleaved (readAll (*reader, 777));
        EXPECT_EQ (ours, decodedBySox (folder, path));

        if (entry.keepsEverySample)
        {
            // Agreeing with SoX would not show a loss that both sides share; where the format can
            // hold the source exactly, the samples must also equal what went in.
            EXPECT_EQ (ours, source);
        }
    }
}
} // namespace
