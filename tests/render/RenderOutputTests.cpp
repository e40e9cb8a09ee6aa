// What the tool writes and says about it: a fixed tail is exactly that long and an automatic one
// ends once the output has stayed below -90 dBFS for 100 ms; --normalize scales the whole render
// to the peak asked for and changes nothing else; an integer file that clipped warns on stderr and
// a float one keeps the overs without a warning; a .flac output is FLAC holding the samples the
// 24-bit WAV holds, and a FLAC input renders as its WAV twin; --quiet prints nothing, --version
// the version.
#include "AudioFiles.h"
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using render_test::runOnBundle;
using render_test::ScratchFolder;

constexpr double rate = 48000.0;

/** Every channel of a file, read through the tool's own readers (any format it reads). */
std::vector<std::vector<float>> decoded (const std::string& path)
{
    const auto reader = emberlode_audio::openAudioFile (path);
    const auto& format = reader->format();
    std::vector<std::vector<float>> channels ((size_t) format.channels, std::vector<float> ((size_t) format.frames));
    std::vector<float*> pointers;

    for (auto& channel : channels)
        pointers.push_back (channel.data());

    EXPECT_EQ (reader->read (pointers.data(), (int) format.frames), (int) format.frames);
    return channels;
}

/** A short pluck: a decaying tone, then silence. */
emberlode_host::AudioClip pluck (int frames)
{
    auto clip = render_test::tone (rate, 1, frames, 220.0, 0.5f);

    for (size_t frame = 0; frame < clip.channels[0].size(); ++frame)
        clip.channels[0][frame] *= (float) std::exp (-(double) frame / (0.02 * rate));

    return clip;
}

TEST (RenderOutput, AFixedTailIsExactAndAnAutomaticOneEndsAfterATenthOfASecondBelowMinus90Dbfs)
{
    const ScratchFolder folder;
    const auto inputFrames = (int) rate / 20; // the input stops while the pluck still rings
    render_test::writeClip (folder.file ("pluck.wav"), pluck (inputFrames));

    ASSERT_EQ (runOnBundle ({ folder.file ("pluck.wav"), folder.file ("fixed.wav"), "--tail", "0.75", "--float" }).exitCode, 0);
    EXPECT_EQ (render_test::readClip (folder.file ("fixed.wav")).numFrames(), inputFrames + (int) (0.75 * rate));

    const auto run = runOnBundle ({ folder.file ("pluck.wav"), folder.file ("auto.wav"), "--tail", "auto", "--float" });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;
    const auto automatic = render_test::readClip (folder.file ("auto.wav"));
    const auto tenth = (int) (0.1 * rate);
    ASSERT_GE (automatic.numFrames(), inputFrames + tenth);
    EXPECT_LT (automatic.numFrames(), inputFrames + (int) (2.5 * rate)) << "the tail never went quiet";

    const auto threshold = (float) std::pow (10.0, -90.0 / 20.0);
    const auto end = automatic.numFrames();
    float lastTenthPeak = 0.0f;

    for (const auto& channel : automatic.channels)
        for (int frame = end - tenth; frame < end; ++frame)
            lastTenthPeak = std::max (lastTenthPeak, std::abs (channel[(size_t) frame]));

    EXPECT_LT (lastTenthPeak, threshold);

    // And it ends with the first such tenth: the frame before it is still above the threshold.
    ASSERT_GT (end, inputFrames + tenth) << "quiet from the input's end: the render shows nothing of where a tail ends";
    float peakBefore = 0.0f;

    for (const auto& channel : automatic.channels)
        peakBefore = std::max (peakBefore, std::abs (channel[(size_t) (end - tenth - 1)]));

    EXPECT_GE (peakBefore, threshold) << "the tail went on past its first tenth of a second below -90 dBFS";

    const auto fixed = render_test::readClip (folder.file ("fixed.wav"));
    const auto common = (long) std::min (automatic.numFrames(), fixed.numFrames());

    for (size_t channel = 0; channel < 2; ++channel) // the automatic tail cuts the same render short
        EXPECT_TRUE (std::equal (automatic.channels[channel].begin(), automatic.channels[channel].begin() + common,
                                 fixed.channels[channel].begin()));
}

TEST (RenderOutput, NormalizeScalesTheWholeRenderToThePeakAskedFor)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("pluck.wav"), pluck ((int) rate));

    ASSERT_EQ (runOnBundle ({ folder.file ("pluck.wav"), folder.file ("plain.wav"), "--float" }).exitCode, 0);
    const auto run = runOnBundle ({ folder.file ("pluck.wav"), folder.file ("normalised.wav"), "--float", "--normalize", "-6" });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    const auto plain = render_test::readClip (folder.file ("plain.wav"));
    const auto normalised = render_test::readClip (folder.file ("normalised.wav"));
    ASSERT_EQ (normalised.numFrames(), plain.numFrames());
    EXPECT_NEAR (render_test::decibels (render_test::peakOf (normalised)), -6.0, 0.001);

    const auto gain = render_test::peakOf (normalised) / render_test::peakOf (plain);
    double largestError = 0.0;

    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t frame = 0; frame < plain.channels[channel].size(); ++frame)
            largestError = std::max (largestError, std::abs (normalised.channels[channel][frame] - gain * plain.channels[channel][frame]));

    EXPECT_LT (largestError, 1e-6);
    EXPECT_NE (run.standardOutput.find ("peak -6.0 dBFS"), std::string::npos) << run.standardOutput;
}

TEST (RenderOutput, AnIntegerFileThatClippedWarnsOnStderrAndAFloatFileKeepsTheOversQuietly)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("loud.wav"), render_test::tone (rate, 1, (int) rate / 4, 220.0, 0.9f));

    const auto integer = runOnBundle ({ folder.file ("loud.wav"), folder.file ("out24.wav"), "--set", "output_level=24", "--tail", "0" });
    ASSERT_EQ (integer.exitCode, 0) << integer.standardError;
    EXPECT_NE (integer.standardError.find ("warning: " + folder.file ("out24.wav") + " clipped: "), std::string::npos) << integer.standardError;

    const auto floating = runOnBundle ({ folder.file ("loud.wav"), folder.file ("outf.wav"), "--set", "output_level=24", "--tail", "0", "--float" });
    ASSERT_EQ (floating.exitCode, 0) << floating.standardError;
    EXPECT_EQ (floating.standardError, "");
    EXPECT_GT (render_test::peakOf (render_test::readClip (folder.file ("outf.wav"))), 1.0);
}

TEST (RenderOutput, AFlacOutputHoldsTheSamplesOfTheWavAndAFlacInputRendersAsItsWavTwin)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("take.wav"), pluck ((int) rate / 2), emberlode_host::WavSampleFormat::pcm24);

    ASSERT_EQ (runOnBundle ({ folder.file ("take.wav"), folder.file ("out.wav") }).exitCode, 0);
    ASSERT_EQ (runOnBundle ({ folder.file ("take.wav"), folder.file ("out.flac") }).exitCode, 0);
    const auto flacBytes = render_test::fileBytes (folder.file ("out.flac"));
    ASSERT_GE (flacBytes.size(), 4u);
    EXPECT_EQ (std::string (flacBytes.begin(), flacBytes.begin() + 4), "fLaC");
    EXPECT_TRUE (decoded (folder.file ("out.flac")) == decoded (folder.file ("out.wav")));

    { // the take as FLAC, through the tool's own writer
        const auto take = decoded (folder.file ("take.wav"));
        const auto writer = emberlode_audio::createAudioFile (folder.file ("take.flac"), emberlode_audio::Container::flac,
                                                              emberlode_audio::SampleFormat::pcm24, rate, 1);
        const float* channels[] = { take[0].data() };
        writer->write (channels, (int) take[0].size());
        writer->finish();
    }

    ASSERT_EQ (runOnBundle ({ folder.file ("take.flac"), folder.file ("from-flac.wav") }).exitCode, 0);
    EXPECT_TRUE (render_test::fileBytes (folder.file ("from-flac.wav")) == render_test::fileBytes (folder.file ("out.wav")));
}

TEST (RenderOutput, QuietPrintsNothingAndVersionPrintsTheVersion)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("take.wav"), pluck ((int) rate / 10));

    const auto quiet = runOnBundle ({ folder.file ("take.wav"), folder.file ("out.wav"), "--quiet", "--tail", "0" });
    EXPECT_EQ (quiet.exitCode, 0) << quiet.standardError;
    EXPECT_EQ (quiet.standardOutput, "");
    EXPECT_TRUE (std::filesystem::exists (folder.file ("out.wav")));

    const auto version = render_test::runTool ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.standardOutput, "emberlode-render 1.0.0\n");
}
} // namespace
