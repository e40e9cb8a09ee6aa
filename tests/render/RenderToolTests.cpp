// emberlode-render end to end, through the real bundle: a render is the input's length plus the
// plug-in's tail at the input's rate, lines up with the input whatever the oversampling latency,
// is finite and audible; every kind of --set reaches the plug-in and is heard; a user response
// in slot B is heard through the state's path field; renders come out byte for byte the same run
// after run; a state naming a missing or unreadable response stops the render, saying which
// stock cabinet it could render with; a saved state reproduces a render; a
// 24-bit file is limited and says so while a float file keeps the overs; the summary line, the
// demo, --list-params, --help and --bench say what they should.
#include "SavedStateEditor.h"
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

namespace
{
using render_test::readClip;
using render_test::runTool;
using render_test::writeClip;

constexpr double rate = 48000.0;
// The tail expected when no --tail is given, 120000 frames at 48000 Hz.
constexpr double tailSeconds = 2.5;

/** Runs the tool on the bundle under test and fails the test unless it succeeds. */
render_test::ToolRun renderOk (const std::vector<std::string>& arguments)
{
    const auto run = render_test::runOnBundle (arguments);
    // ASSERT macros need a void function, so a failed run is recorded here and the caller carries
    // on with whatever output there is.
    EXPECT_EQ (run.exitCode, 0) << run.standardError;
    return run;
}

/** A number that follows a phrase in the summary line, or -1. */
long summaryNumber (const std::string& summary, const std::string& phrase)
{
    // The phrase goes into the pattern unescaped, so it must hold no regex special characters.
    // With "clipped:" the text "clipped: 12 samples" gives 12.
    const std::regex pattern (phrase + " (-?[0-9]+)");
    std::smatch match;
    return std::regex_search (summary, match, pattern) ? std::stol (match[1]) : -1;
}

// Reads a state written by --save-state into numbers by parameter id. An unreadable state fails
// the test and gives an empty map.
std::map<std::string, double> savedValues (const std::string& statePath)
{
    std::string error;
    const auto state = emberlode_host::readSavedState (render_test::fileBytes (statePath), error);
    EXPECT_TRUE (state.has_value()) << error;
    std::map<std::string, double> values;

    // Values are stored as text, and choices and switches as numbers too: the position in the
    // list, or 0 and 1.
    if (state)
        for (const auto& parameter : state->parameters)
            values[parameter.id] = std::stod (parameter.value);

    return values;
}

struct FormatCase
{
    double sampleRate;
    int channels;
};

// Carries one FormatCase into each run of the test below through GetParam.
class RenderFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P (RenderFormat, OutputIsStereoAtTheInputRateWithTheTailAddedFiniteAndAudible)
{
    const auto [sampleRate, channels] = GetParam();
    const render_test::ScratchFolder folder;
    // A quarter of a second, a whole number of frames at each rate used: 11025, 12000 and 24000.
    const auto frames = (int) (sampleRate / 4);
    writeClip (folder.file ("in.wav"), render_test::tone (sampleRate, channels, frames, 1000.0, 0.25f));

    renderOk ({ folder.file ("in.wav"), folder.file ("out.wav") });
    const auto out = readClip (folder.file ("out.wav"));

    EXPECT_EQ (out.sampleRate, sampleRate);
    // Stops here if the channel count is wrong, since the checks below are made per channel. A
    // mono input must come out as stereo as well.
    ASSERT_EQ (out.channels.size(), 2u);
    // At 44100 Hz this is 11025 + 110250 = 121275 frames. An uncompensated latency or a tail
    // counted at another rate would miss it.
    EXPECT_EQ (out.numFrames(), frames + (int) std::lround (tailSeconds * sampleRate));
    // Neither --bits nor --float was given, so 24 is the tool's default depth.
    EXPECT_EQ (render_test::wavBitsPerSample (folder.file ("out.wav")), 24);

    for (const auto& channel : out.channels)
    {
        EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); }));
        // Only the span of the input is measured; the 2.5 s tail is ten times as long and would
        // pull the RMS down.
        const std::vector<float> toneSpan (channel.begin(), channel.begin() + frames);
        EXPECT_GT (render_test::rmsOf ({ sampleRate, { toneSpan } }), 0.01) << "the tone is not heard";
    }
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, RenderFormat, ::testing::Values (FormatCase { 44100.0, 1 }, FormatCase { 48000.0, 2 }, FormatCase { 96000.0, 1 }));

TEST (RenderTool, AnImpulseComesOutWhereItWentInForEveryOversamplingChoice)
{
    const render_test::ScratchFolder folder;
    constexpr int position = 4800;
    constexpr int tolerance = 5; // the amplifier's own phase response moves the peak by a few samples
    // Half a second of input with the impulse 0.1 s in leaves room for a peak that comes out early
    // or late.
    writeClip (folder.file ("in.wav"), render_test::impulse (rate, 1, (int) rate / 2, position, 0.25f));

    std::vector<int> peaks, latencies;

    for (const auto* factor : { "2x", "4x", "8x" })
        for (const auto* mode : { "IIR (Min-Phase)", "Linear Phase" })
        {
            // The cabinet is bypassed so that its response cannot move the peak, and only the
            // amplifier and the oversampling filters are left to shift it.
            const auto run = renderOk ({ folder.file ("in.wav"), folder.file ("out.wav"), "--float", "--set", "cab_bypass=on", "--set",
                                         std::string ("os_factor=") + factor, "--set", std::string ("os_mode=") + mode });
            const auto peak = render_test::peakIndex (readClip (folder.file ("out.wav")).channels[0]);
            EXPECT_NEAR (peak, position, tolerance) << factor << " " << mode;
            peaks.push_back (peak);
            // If the phrase were missing, each entry would be -1 and the spread check below would
            // fail instead of passing by accident.
            latencies.push_back ((int) summaryNumber (run.standardOutput, "latency removed:"));
        }

    // The choices differ in latency by far more than the tolerance, so each was compensated.
    EXPECT_GT (*std::max_element (latencies.begin(), latencies.end()) - *std::min_element (latencies.begin(), latencies.end()), 4 * tolerance);
    // Tighter than the check against the input: the amplifier's shift is common to the six
    // renders, so what differs between them is mainly latency left over, and that may be 2 samples
    // at most.
    EXPECT_LE (*std::max_element (peaks.begin(), peaks.end()) - *std::min_element (peaks.begin(), peaks.end()), 2);
}

struct SetCase
{
    // Passed to --set as it stands, spaces and letter case included.
    const char* setting;
    // The key under which the saved state must hold the value.
    const char* id;
    // For a choice this is its place in the list counted from 0, so "8x" out of 2x, 4x and 8x is
    // 2.
    double savedValue;
};

TEST (RenderTool, EveryKindOfSetReachesThePluginsState)
{
    // Numbers in their unit (with or without it, on a skewed range, at the range ends, snapped
    // to the grid), choices by name in any letter case, switches by word.
    const std::vector<std::vector<SetCase>> groups {
        { { "tarnel_gain=7.5", "tarnel_gain", 7.5 },
          { "tarnel_bass=0", "tarnel_bass", 0.0 },
          { "tarnel_master=10", "tarnel_master", 10.0 },
          { "input_gain=-6", "input_gain", -6.0 },
          { "gate_threshold=-50.5dB", "gate_threshold", -50.5 },
          { "post_hpf=120", "post_hpf", 120.0 },
          { "post_lpf=3000 Hz", "post_lpf", 3000.0 },
          { "ir_blend=0.25", "ir_blend", 0.25 },
          { "output_level=+3.5", "output_level", 3.5 },
          { "tarnel_channel=Pentode", "tarnel_channel", 0.0 },
          { "os_factor=8x", "os_factor", 2.0 },
          { "os_mode=Linear Phase", "os_mode", 1.0 },
          { "ir_a_stock=4x12 Closed Heavy", "ir_a_stock", 2.0 },
          { "cab_bypass=on", "cab_bypass", 1.0 },
          { "ir_phase_invert=yes", "ir_phase_invert", 1.0 } },
        { { "tarnel_gain=7.53", "tarnel_gain", 7.55 },
          { "post_lpf=18000", "post_lpf", 18000.0 },
          { "post_hpf=40", "post_hpf", 40.0 },
          { "tarnel_channel=dual triode", "tarnel_channel", 1.0 },
          { "os_factor=2x", "os_factor", 0.0 },
          { "cab_bypass=OFF", "cab_bypass", 0.0 } },
    };

    // Each group starts from the state the one before saved, where every value it sets is another
    // (the second group's choices and switch words would otherwise give the defaults).
    const render_test::ScratchFolder folder;
    // A twentieth of a second is enough, because only the saved state is examined and not the
    // sound.
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 20, 1000.0, 0.1f));

    for (size_t index = 0; index < groups.size(); ++index)
    {
        const auto& group = groups[index];
        const auto state = folder.file ("state" + std::to_string (index));
        // The first group has no --state and so starts from the defaults. Both groups render to
        // the same out.wav, while each state gets a name of its own for the next group to load.
        std::vector<std::string> arguments { folder.file ("in.wav"), folder.file ("out.wav"), "--save-state", state };

        // The second run loads state0, where cab_bypass is 1 and os_factor is 2. Saving 0 for both
        // then proves that "OFF" and "2x" were applied, and not merely left at some starting
        // value.
        if (index > 0)
        {
            arguments.push_back ("--state");
            arguments.push_back (folder.file ("state" + std::to_string (index - 1)));
        }

        for (const auto& entry : group)
        {
            arguments.push_back ("--set");
            arguments.push_back (entry.setting);
        }

        // The whole group goes into one run, so a setting that disturbed another one in the group
        // would show up too.
        renderOk (arguments);
        // Not const, because looking up by id with operator[] needs a map it can insert into.
        auto values = savedValues (state);

        for (const auto& entry : group)
            EXPECT_NEAR (values[entry.id], entry.savedValue, 1.0e-4) << entry.setting;
    }
}

TEST (RenderTool, ASnappedNumberIsReported)
{
    const render_test::ScratchFolder folder;
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 20, 1000.0, 0.1f));
    // Snapping is not an error: the run must succeed and mention the value used on standard error.
    const auto run = renderOk ({ folder.file ("in.wav"), folder.file ("out.wav"), "--set", "tarnel_gain=7.53" });
    EXPECT_NE (run.standardError.find ("using 7.55"), std::string::npos) << run.standardError;
}

/** How a setting should change the render of a tone against the defaults. */
struct AudibleCase
{
    // Applied alone on top of the defaults, so a difference from the reference comes from this one
    // setting.
    const char* setting;
    double peakChangeDb; // expected change of the output peak, or NAN when only a change is asked
};

TEST (RenderTool, EveryKindOfSetIsHeard)
{
    const AudibleCase cases[] = {
        { "output_level=-24", -24.0 },
        { "output_level=6", 6.0 },
        { "tarnel_channel=Pentode", NAN },
        { "ir_a_stock=4x12 Closed Heavy", NAN },
        { "cab_bypass=on", NAN },
        { "post_hpf=200", NAN },
    };

    const render_test::ScratchFolder folder;
    // A quiet tone leaves headroom for the output_level=6 case.
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 2, 220.0, 0.05f));
    // Float output on both sides, so a raised level is not limited by the file format and the
    // measured change is the real one.
    renderOk ({ folder.file ("in.wav"), folder.file ("reference.wav"), "--float" });
    const auto reference = readClip (folder.file ("reference.wav"));

    for (const auto& entry : cases)
    {
        renderOk ({ folder.file ("in.wav"), folder.file ("changed.wav"), "--float", "--set", entry.setting });
        const auto changed = readClip (folder.file ("changed.wav"));

        // NAN never equals anything, itself included, hence isnan. Such a case asks for a
        // difference above 5 percent of the reference's RMS. The others compare peaks as a ratio:
        // 6 dB is about 1.995 times, and the result may be off by 0.1 dB.
        if (std::isnan (entry.peakChangeDb))
            EXPECT_GT (render_test::rmsDifference (changed, reference), 0.05 * render_test::rmsOf (reference)) << entry.setting;
        else
            EXPECT_NEAR (render_test::decibels (render_test::peakOf (changed) / render_test::peakOf (reference)), entry.peakChangeDb, 0.1)
                << entry.setting;
    }
}

TEST (RenderTool, AUserResponseInSlotBIsHeardThroughTheStatePath)
{
    const render_test::ScratchFolder folder;
    // The delay is 10 ms, far more than the few samples by which the amplifier itself can move a
    // peak.
    constexpr int position = 2000, responseDelay = 480;
    writeClip (folder.file ("in.wav"), render_test::impulse (rate, 1, (int) rate / 4, position, 0.25f));
    // The two responses differ only in where their single impulse sits.
    writeClip (folder.file ("direct.wav"), render_test::impulse (rate, 1, 2048, 0, 0.5f));
    writeClip (folder.file ("delayed.wav"), render_test::impulse (rate, 1, 2048, responseDelay, 0.5f));

    // The blend defaults to 0, so it is turned to the top of its range to bring out slot B.
    renderOk ({ folder.file ("in.wav"), folder.file ("direct-out.wav"), "--float", "--ir-b", folder.file ("direct.wav"), "--set", "ir_blend=1" });
    renderOk ({ folder.file ("in.wav"), folder.file ("delayed-out.wav"), "--float", "--ir-b", folder.file ("delayed.wav"), "--set", "ir_blend=1",
                "--save-state", folder.file ("state") });

    const auto direct = render_test::peakIndex (readClip (folder.file ("direct-out.wav")).channels[0]);
    const auto delayed = render_test::peakIndex (readClip (folder.file ("delayed-out.wav")).channels[0]);
    // Taking the difference cancels the offset both renders share, such as the amplifier's own
    // shift, so the delay can be asked for exactly, with no tolerance.
    EXPECT_EQ (delayed - direct, responseDelay);

    std::string error;
    const auto state = emberlode_host::readSavedState (render_test::fileBytes (folder.file ("state")), error);
    ASSERT_TRUE (state.has_value()) << error;
    // The state must hold an absolute path without "." or ".." steps, whatever form the argument
    // had, so that it still points to the response when the tool is started from another folder.
    EXPECT_EQ (state->irBPath, std::filesystem::absolute (folder.file ("delayed.wav")).lexically_normal().string());
    // A slot that was given no user response is saved with an empty path.
    EXPECT_EQ (state->irAPath, "");
}

TEST (RenderTool, ASavedStateReproducesTheRenderAndLaterSetsChangeIt)
{
    const render_test::ScratchFolder folder;
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 2, (int) rate / 2, 330.0, 0.2f));
    writeClip (folder.file ("response.wav"), render_test::impulse (rate, 1, 1024, 100, 0.5f));

    // The state is saved by the very run that writes first.wav, so both describe the same
    // settings.
    renderOk ({ folder.file ("in.wav"), folder.file ("first.wav"), "--set", "tarnel_gain=8", "--set", "os_factor=2x", "--ir-a",
                folder.file ("response.wav"), "--save-state", folder.file ("state") });
    // Nothing but the state is passed, so gain, oversampling and response must all come from it.
    // The response has to stay where it was, because the state refers to it by path.
    renderOk ({ folder.file ("in.wav"), folder.file ("again.wav"), "--state", folder.file ("state") });
    // Whole files are compared, header included, not just samples within a tolerance.
    EXPECT_EQ (render_test::fileBytes (folder.file ("first.wav")), render_test::fileBytes (folder.file ("again.wav")));

    // A --set given along with --state applies on top of it: the output level changes while the
    // gain of 8 and the 2x oversampling, stored as 0, stay as loaded.
    renderOk ({ folder.file ("in.wav"), folder.file ("changed.wav"), "--state", folder.file ("state"), "--set", "output_level=-3",
                "--save-state", folder.file ("changed-state") });
    auto values = savedValues (folder.file ("changed-state"));
    EXPECT_NEAR (values["output_level"], -3.0, 1.0e-4);
    EXPECT_NEAR (values["tarnel_gain"], 8.0, 1.0e-4);
    EXPECT_NEAR (values["os_factor"], 0.0, 1.0e-4);
}

TEST (RenderTool, RendersAreByteForByteTheSameRunAfterRun)
{
    // A user response at another rate is converted on the plug-in's worker while the tool goes
    // straight on to render: each run must still start with both cabinets in place.
    const render_test::ScratchFolder folder;
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 4, 196.0, 0.3f));
    // A stereo response at 44100 Hz against a 48000 Hz input forces the conversion that takes time
    // on the worker.
    writeClip (folder.file ("response.wav"), render_test::impulse (44100.0, 2, 4096, 30, 0.5f));
    // At a blend of 0.5 both slots count, so a render that began without either cabinet would
    // differ from the reference.
    const std::vector<std::string> settings { "--ir-b", folder.file ("response.wav"), "--set", "ir_blend=0.5", "--set", "ir_a_stock=4x12 Closed Heavy" };

    auto first = std::vector<std::string> { folder.file ("in.wav"), folder.file ("first.wav") };
    first.insert (first.end(), settings.begin(), settings.end());
    renderOk (first);
    const auto reference = render_test::fileBytes (folder.file ("first.wav"));

    // Repeated because a race between worker and render may show in some runs and not in others.
    for (auto run = 0; run < 5; ++run)
    {
        auto again = std::vector<std::string> { folder.file ("in.wav"), folder.file ("again.wav") };
        again.insert (again.end(), settings.begin(), settings.end());
        renderOk (again);
        EXPECT_EQ (render_test::fileBytes (folder.file ("again.wav")), reference) << "run " << run;
    }
}

TEST (RenderTool, AStateNamingAnIrItCannotPlayStopsTheRender)
{
    const render_test::ScratchFolder folder;
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 8, 330.0, 0.2f));
    writeClip (folder.file ("response.wav"), render_test::impulse (rate, 1, 512, 0, 0.5f));
    // The state has to be saved while the response is still good; the cases below spoil the file
    // afterwards.
    renderOk ({ folder.file ("in.wav"), folder.file ("out.wav"), "--ir-a", folder.file ("response.wav"), "--save-state", folder.file ("state") });

    struct Case
    {
        const char* name;
        // Run just before the render, and changes only the response file, never the state.
        std::function<void()> spoil;
        const char* said;
    };

    // The second case creates anew the file the first one removed. Its temporary stream closes at
    // the end of the statement, so the text is on disk before the tool starts.
    const Case cases[] = {
        { "missing", [&] { std::filesystem::remove (folder.file ("response.wav")); }, "which does not exist" },
        { "unreadable", [&] { std::ofstream (folder.file ("response.wav")) << "not audio"; }, "which cannot be read" },
    };

    // Built the same way as the path a state holds, so the message can be compared word for word.
    const auto path = std::filesystem::absolute (folder.file ("response.wav")).lexically_normal().string();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.spoil();
        // Calls runOnBundle directly, since renderOk would fail the test on the refusal wanted
        // here.
        const auto run = render_test::runOnBundle ({ folder.file ("in.wav"), folder.file ("again.wav"), "--state", folder.file ("state") });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_NE (run.standardError.find ("the state names " + path + " for IR A, " + c.said), std::string::npos) << run.standardError;
        // The cabinet offered is the default choice of ir_a_stock, as this state was saved without
        // setting another.
        EXPECT_NE (run.standardError.find ("to render with the stock cabinet \"1x12 Open Alnico\")"), std::string::npos) << run.standardError;
        EXPECT_EQ (render_test::lineCount (run.standardError), 1) << run.standardError;
        // The refusal must come before the output is created, so not even a partial file is left.
        EXPECT_FALSE (std::filesystem::exists (folder.file ("again.wav")));
    }
}

TEST (RenderTool, TwentyFourBitOutputIsLimitedAndCountedWhileFloatKeepsTheOvers)
{
    const render_test::ScratchFolder folder;
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 4, 440.0, 0.9f));
    // Two boosts of 24 dB, each about 16 times, push a tone that is already near full scale well
    // past it. The cabinet is bypassed so that it cannot bring the level down again.
    const std::vector<std::string> loud { "--set", "input_gain=24", "--set", "output_level=24", "--set", "cab_bypass=on" };

    auto pcm = std::vector<std::string> { folder.file ("in.wav"), folder.file ("pcm.wav") };
    pcm.insert (pcm.end(), loud.begin(), loud.end());
    const auto pcmRun = renderOk (pcm);
    // A missing phrase gives -1, which fails this check as well as the one for zero in the float
    // run.
    EXPECT_GT (summaryNumber (pcmRun.standardOutput, "clipped:"), 0);
    EXPECT_LE (render_test::peakOf (readClip (folder.file ("pcm.wav"))), 1.0);

    auto floating = std::vector<std::string> { folder.file ("in.wav"), folder.file ("float.wav"), "--float" };
    floating.insert (floating.end(), loud.begin(), loud.end());
    const auto floatRun = renderOk (floating);
    EXPECT_EQ (summaryNumber (floatRun.standardOutput, "clipped:"), 0);
    EXPECT_EQ (render_test::wavBitsPerSample (folder.file ("float.wav")), 32);
    // A peak above full scale proves that the float file holds the overs, and that the count of 0
    // does not come from a render that was simply quieter.
    EXPECT_GT (render_test::peakOf (readClip (folder.file ("float.wav"))), 1.0);
}

TEST (RenderTool, TheSummaryLineGivesLengthSpeedLevelsLatencyAndClipping)
{
    const render_test::ScratchFolder folder;
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 2, (int) rate / 4, 1000.0, 0.25f));
    const auto run = renderOk ({ folder.file ("in.wav"), folder.file ("out.wav"), "--float" });

    ASSERT_EQ (render_test::lineCount (run.standardOutput), 1) << run.standardOutput;
    // regex_match has to cover the whole output, so extra text would fail; the leading ".*" takes
    // up the folder's path. The length is 0.25 s of input plus the 2.5 s tail. Group 1 is the peak
    // and group 2 the RMS.
    const std::regex summary (R"(^.*out\.wav: 2\.75 s, stereo, 48000 Hz, 32-bit float WAV \| [0-9.]+x real time \| peak (-?[0-9.]+) dBFS, RMS (-?[0-9.]+) dBFS \| latency removed: [0-9]+ samples \| clipped: 0 samples\n$)");
    std::smatch match;
    ASSERT_TRUE (std::regex_match (run.standardOutput, match, summary)) << run.standardOutput;

    const auto out = readClip (folder.file ("out.wav"));
    // The line is compared with levels measured from the file itself. A figure rounded to one
    // decimal can be off by 0.05, and the rest is margin.
    EXPECT_NEAR (std::stod (match[1]), render_test::decibels (render_test::peakOf (out)), 0.051);
    EXPECT_NEAR (std::stod (match[2]), render_test::decibels (render_test::rmsOf (out)), 0.051);
}

TEST (RenderTool, BlockSizeDoesNotChangeTheResult)
{
    const render_test::ScratchFolder folder;
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 2, 440.0, 0.2f));
    // No --block here, so the reference uses the tool's default block size.
    renderOk ({ folder.file ("in.wav"), folder.file ("512.wav"), "--float" });
    const auto reference = readClip (folder.file ("512.wav"));

    // One size is small and one large. The 144000 frames of the render make 35 blocks of 4096 with
    // 640 frames over, so a short last block is covered too.
    for (const auto* block : { "100", "4096" })
    {
        renderOk ({ folder.file ("in.wav"), folder.file ("other.wav"), "--float", "--block", block });
        const auto other = readClip (folder.file ("other.wav"));
        // The sample by sample comparison below makes sense only for equal lengths.
        ASSERT_EQ (other.numFrames(), reference.numFrames()) << block;
        // The difference must stay 60 dB below the signal. Equal bytes are not asked for, unlike
        // in the tests that repeat one and the same command.
        EXPECT_LT (render_test::rmsDifference (other, reference), 1.0e-3 * render_test::rmsOf (reference)) << block;
    }
}

TEST (RenderTool, TheDemoIsRenderedTheSameEveryTime)
{
    const render_test::ScratchFolder folder;
    renderOk ({ "--demo", folder.file ("demo.wav") });
    renderOk ({ "--demo", folder.file ("again.wav") });

    const auto demo = readClip (folder.file ("demo.wav"));
    EXPECT_EQ (demo.sampleRate, 48000.0);
    EXPECT_EQ (demo.channels.size(), 2u);
    // The demo's 8 s and the default tail make 10.5 s, or 504000 frames.
    EXPECT_EQ (demo.numFrames(), (int) ((8.0 + tailSeconds) * 48000.0));
    EXPECT_GT (render_test::rmsOf (demo), 0.01);
    EXPECT_EQ (render_test::fileBytes (folder.file ("demo.wav")), render_test::fileBytes (folder.file ("again.wav")));
}

TEST (RenderTool, TheDryDemoIsWrittenByteForByteTheSame)
{
    const render_test::ScratchFolder folder;
    // Uses runTool, not runOnBundle, as the dry signal is written without asking for a render.
    EXPECT_EQ (runTool ({ "--demo-di", folder.file ("a.wav") }).exitCode, 0);
    EXPECT_EQ (runTool ({ "--demo-di", folder.file ("b.wav") }).exitCode, 0);

    const auto dry = readClip (folder.file ("a.wav"));
    EXPECT_EQ (dry.channels.size(), 1u);
    // 384000 frames in one channel: the dry signal gets no tail.
    EXPECT_EQ (dry.numFrames(), 8 * 48000);
    EXPECT_EQ (render_test::fileBytes (folder.file ("a.wav")), render_test::fileBytes (folder.file ("b.wav")));
}

TEST (RenderTool, ListParamsShowsEveryIdWithItsRangeOrChoicesAndDefault)
{
    const auto run = render_test::runOnBundle ({ "--list-params" });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    // Each row gives the id, the display name, the range or choices, and the default, in the order
    // of the printed columns.
    const std::vector<std::vector<std::string>> rows {
        { "tarnel_channel", "Channel", "Pentode | Dual Triode", "Dual Triode" },
        { "tarnel_gain", "Gain / Volume", "0.00 .. 10.00", "5.50" },
        { "tarnel_bass", "Bass", "0.00 .. 10.00", "5.00" },
        { "tarnel_treble", "Treble", "0.00 .. 10.00", "6.00" },
        { "tarnel_top_cut", "Top Cut", "0.00 .. 10.00", "2.50" },
        { "tarnel_master", "Master Volume", "0.00 .. 10.00", "6.20" },
        { "input_gain", "Input Gain", "-24.0 .. 24.0 dB", "0.0 dB" },
        { "gate_threshold", "Noise Gate", "-80.0 .. -20.0 dB", "-80.0 dB" },
        { "os_factor", "Oversampling", "2x | 4x | 8x", "4x" },
        { "os_mode", "AA Filter", "IIR (Min-Phase) | Linear Phase", "IIR (Min-Phase)" },
        { "cab_bypass", "Cab Bypass", "Off | On", "Off" },
        { "ir_blend", "IR Blend", "0.000 .. 1.000", "0.000" },
        { "ir_phase_invert", "IR B Phase Invert", "Off | On", "Off" },
        { "ir_a_stock", "IR A Stock Cab", "1x12 Open Ceramic | 1x12 Open Alnico | 4x12 Closed Heavy", "1x12 Open Alnico" },
        { "ir_b_stock", "IR B Stock Cab", "1x12 Open Ceramic | 1x12 Open Alnico | 4x12 Closed Heavy", "1x12 Open Ceramic" },
        { "post_hpf", "Post HPF", "40.0 .. 200.0 Hz", "80.0 Hz" },
        { "post_lpf", "Post LPF", "3000 .. 18000 Hz", "12000 Hz" },
        { "output_level", "Output", "-24.0 .. 24.0 dB", "0.0 dB" },
    };

    for (const auto& row : rows)
    {
        // The newlines at both ends make a row match one complete line. Parentheses, bars and dots
        // are escaped, since "Off | On" would otherwise mean either word and ".." any two
        // characters; in the replacement, $& stands for the character found. The " +" between
        // columns accepts whatever padding the table uses.
        const std::regex line ("\n" + row[0] + " +" + std::regex_replace (row[1], std::regex (R"([()|.])"), R"(\$&)") + " +"
                               + std::regex_replace (row[2], std::regex (R"([()|.])"), R"(\$&)") + " +"
                               + std::regex_replace (row[3], std::regex (R"([()|.])"), R"(\$&)") + "\n");
        EXPECT_TRUE (std::regex_search (run.standardOutput, line)) << row[0] << "\n"
                                                                   << run.standardOutput;
    }
}

TEST (RenderTool, HelpNamesEveryOption)
{
    // Help has to work without a bundle, so none is supplied through runOnBundle.
    const auto run = runTool ({ "--help" });
    ASSERT_EQ (run.exitCode, 0);

    for (const auto* option : { "usage:", "--set", "--ir-a", "--ir-b", "--state", "--save-state", "--block", "--float", "--plugin",
                                "--demo", "--demo-di", "--list-params", "--bench", "--seconds" })
        EXPECT_NE (run.standardOutput.find (option), std::string::npos) << option;
}

TEST (RenderTool, TheBenchmarkPrintsARowForEachOfTheSixOversamplingChoices)
{
    // Only that it runs and reports: timing belongs to the benchmark, not to a test.
    const auto run = render_test::runOnBundle ({ "--bench", "--seconds", "0.05" });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    // A row is a factor, a filter mode and a whole number, followed by two pairs of speed and CPU
    // share. Only the newline in front is part of the match, so neighbouring rows do not compete
    // for the one between them.
    const std::regex row (R"(\n(2x|4x|8x) +(IIR \(Min-Phase\)|Linear Phase) +[0-9]+ +[0-9.]+x +CPU +[0-9.]+% +[0-9.]+x +CPU +[0-9.]+%)");
    // A default-constructed iterator marks the end, so the distance is the number of matching
    // rows: three factors times two modes.
    const auto rows = std::distance (std::sregex_iterator (run.standardOutput.begin(), run.standardOutput.end(), row), std::sregex_iterator());
    EXPECT_EQ (rows, 6) << run.standardOutput;
}
} // namespace
