// emberlode-render refuses bad input with one clear line on stderr and a non-zero exit, and
// leaves no output file (nor a temporary one) behind: missing, corrupt, truncated or
// many-channel input; unknown parameter IDs, choices and switch words; numbers out of range or
// not numbers; missing or unreadable IR files; a plug-in path that is missing or no bundle; a
// state file that is not one; an output folder that does not exist; a malformed command line.
// An interrupted render leaves nothing behind either.
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace
{
using render_test::ScratchFolder;
using render_test::writeClip;

// Frame counts below cast this to int before dividing, so (int) rate / 10 is 48000 / 10 = 4800
// frames, a tenth of a second.
constexpr double rate = 48000.0;

/** The files every case can name, written before the run. */
void writeInputs (const ScratchFolder& folder)
{
    writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 10, 440.0, 0.2f));
    writeClip (folder.file ("six-channels.wav"), render_test::tone (rate, 6, (int) rate / 10, 440.0, 0.2f));
    render_test::writeBytes (folder.file ("corrupt.wav"), "this is not audio, just text with a .wav name\n");

    // One second of stereo 24-bit samples is 48000 * 2 * 3 = 288000 bytes, so half the file still
    // has its whole header but only about half the samples that header promises.
    writeClip (folder.file ("whole.wav"), render_test::tone (rate, 2, (int) rate, 440.0, 0.2f), emberlode_host::WavSampleFormat::pcm24);
    const auto whole = render_test::fileBytes (folder.file ("whole.wav"));
    render_test::writeBytes (folder.file ("truncated.wav"), std::string (whole.begin(), whole.begin() + (long) whole.size() / 2));
    // Removed only after its bytes have been read; no case names it.
    std::filesystem::remove (folder.file ("whole.wav"));

    render_test::writeBytes (folder.file ("not-a-state"), "VC2!garbage");
    // An empty folder with a bundle's extension serves two cases: as --plugin it exists but holds
    // nothing to load, and as --state it is a folder where a file is needed.
    std::filesystem::create_directory (folder.file ("empty.vst3"));
}

// One run that must fail and the text its error must hold. Two entries may repeat the same
// arguments to check separate parts of one message, as the tarnel_fuzz pair does for the start and
// the end of the ID list.
struct BadInputCase
{
    std::vector<std::string> arguments; // "@name" stands for a file in the scratch folder
    // Searched for anywhere in stderr, so an entry can leave out the scratch folder's path, which
    // is known only at run time.
    const char* messageFragment;
};

std::vector<std::string> resolved (const ScratchFolder& folder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> result;

    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: "@in.wav" becomes the path of in.wav in the folder, while "--set" passes unchanged.
    for (const auto& argument : arguments)
        result.push_back (argument.rfind ("@", 0) == 0 ? folder.file (argument.substr (1)) : argument);

    return result;
}

TEST (RenderToolErrors, BadInputGetsOneClearLineANonZeroExitAndNoOutputFile)
{
    const auto plugin = std::string (EMBERLODE_VST3_BUNDLE);
    // Units matter in the number cases: post_hpf=20Hz is read as a number and fails the range 40.0
    // .. 200.0 Hz, while output_level=6 Hz is refused as no number at all.
    const std::vector<BadInputCase> cases {
        { { "@missing.wav", "@out.wav" }, "missing.wav: no such file" },
        { { "@corrupt.wav", "@out.wav" }, "corrupt.wav: not an audio file this tool reads (WAV, AIFF or FLAC)" },
        { { "@truncated.wav", "@out.wav" }, "truncated.wav: truncated" },
        { { "@six-channels.wav", "@out.wav" }, "6 channels; only mono and stereo" },
        { { "@in.wav", "@out.wav", "--set", "tarnel_fuzz=3" }, "unknown parameter \"tarnel_fuzz\"; valid IDs: tarnel_channel, tarnel_gain" },
        { { "@in.wav", "@out.wav", "--set", "tarnel_fuzz=3" }, "post_lpf, output_level" },
        { { "@in.wav", "@out.wav", "--set", "os_factor=16x" }, "os_factor has no choice \"16x\"; valid: \"2x\", \"4x\", \"8x\"" },
        { { "@in.wav", "@out.wav", "--set", "os_mode=FIR" }, "valid: \"IIR (Min-Phase)\", \"Linear Phase\"" },
        { { "@in.wav", "@out.wav", "--set", "cab_bypass=maybe" }, "cab_bypass is a switch: use on or off, not \"maybe\"" },
        { { "@in.wav", "@out.wav", "--set", "tarnel_gain=10.5" }, "tarnel_gain=10.5 is out of range 0.00 .. 10.00" },
        { { "@in.wav", "@out.wav", "--set", "input_gain=-30" }, "input_gain=-30 is out of range -24.0 .. 24.0 dB" },
        { { "@in.wav", "@out.wav", "--set", "post_hpf=20Hz" }, "post_hpf=20Hz is out of range 40.0 .. 200.0 Hz" },
        { { "@in.wav", "@out.wav", "--set", "tarnel_gain=loud" }, "tarnel_gain needs a number in 0.00 .. 10.00, not \"loud\"" },
        { { "@in.wav", "@out.wav", "--set", "output_level=6 Hz" }, "output_level needs a number" },
        { { "@in.wav", "@out.wav", "--set", "tarnel_gain" }, "--set expects ID=VALUE, not \"tarnel_gain\"" },
        { { "@in.wav", "@out.wav", "--ir-a", "@missing-ir.wav" }, "IR A file not found: " },
        { { "@in.wav", "@out.wav", "--ir-b", "@corrupt.wav" }, "IR B file " },
        { { "@in.wav", "@out.wav", "--ir-b", "@corrupt.wav" }, "not a WAV file" },
        { { "@in.wav", "@out.wav", "--plugin", "@no-such.vst3" }, "no plug-in at " },
        { { "@in.wav", "@out.wav", "--plugin", "@empty.vst3" }, "cannot load the plug-in " },
        { { "@in.wav", "@out.wav", "--state", "@not-a-state" }, "not-a-state: not a saved Emberlode state" },
        { { "@in.wav", "@out.wav", "--state", "@missing-state" }, "missing-state: no such file" },
        { { "@in.wav", "@out.wav", "--state", "@empty.vst3" }, "empty.vst3: is a folder, not a state file" },
        { { "@in.wav", "@no-folder/out.wav" }, "the folder " },
        { { "@in.wav", "@out.wav", "--save-state", "@no-folder/state" }, "does not exist" },
        { { "@in.wav", "@out.wav", "--frobnicate" }, "unknown option \"--frobnicate\"" },
        { { "@in.wav", "@out.wav", "--block", "0" }, "--block needs a whole number" },
        { { "@in.wav", "@out.wav", "--seconds", "3" }, "--seconds only applies to --bench" },
        { { "@in.wav", "@out.wav", "@third.wav" }, "several inputs need --out-dir DIR for their outputs" },
        { { "--list-params", "@out.wav" }, "--list-params takes no file" },
        { { "--bench", "--set", "tarnel_gain=3" }, "--set only applies to rendering" },
        { { "@in.wav", "@out.wav", "--set" }, "--set needs a value" },
        { {}, "no files given" },
    };

    for (const auto& entry : cases)
    {
        const ScratchFolder folder;
        writeInputs (folder);
        // Taken after the inputs are written and before the run, so that any difference later
        // comes from the tool.
        const auto before = folder.contents();

        auto arguments = resolved (folder, entry.arguments);

        // The bundle goes in front because one case ends in a bare "--set": appended there,
        // "--plugin" could be taken for its value. A case with its own --plugin keeps it.
        if (std::find (arguments.begin(), arguments.end(), "--plugin") == arguments.end())
            arguments.insert (arguments.begin(), { "--plugin", plugin });

        const auto run = render_test::runTool (arguments);
        // Taken from the unresolved arguments, so failures show the short "@" names; back() on an
        // empty list would be undefined, hence the fixed text.
        const auto description = entry.arguments.empty() ? std::string ("(no arguments)") : entry.arguments.back();

        EXPECT_NE (run.exitCode, 0) << description;
        EXPECT_NE (run.standardError.find (entry.messageFragment), std::string::npos) << description << ": " << run.standardError;
        EXPECT_EQ (render_test::lineCount (run.standardError), 1) << description << ": " << run.standardError;
        EXPECT_EQ (run.standardOutput, "") << description;
        // Comparing whole listings catches leftovers under any name, and an input that the run
        // deleted.
        EXPECT_EQ (folder.contents(), before) << description << ": the run left files behind";
    }
}

TEST (RenderToolErrors, AnInterruptedRenderLeavesNoFileBehind)
{
    const ScratchFolder folder;
    constexpr int seconds = 30; // long enough that the render is still running when it is stopped
    writeClip (folder.file ("long.wav"), render_test::tone (rate, 2, seconds * (int) rate, 440.0, 0.2f));
    const auto before = folder.contents();

    // Two outputs are asked for, the audio and the state, which is why the wait below looks for
    // two extra files.
    const auto child = render_test::startOnBundle ({ folder.file ("long.wav"), folder.file ("out.wav"), "--save-state", folder.file ("state"),
                                                     "--set", "os_factor=8x" });
    // Must stop the test here: kill() with 0 or -1 would signal the test's own process group or
    // every process it may signal.
    ASSERT_GT (child, 0);

    // Stop it once its temporary files exist and it has had time to start rendering.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    // Polls every 10 ms; the deadline keeps a tool that never creates the files from hanging the
    // test.
    while (folder.contents().size() < before.size() + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // An EXPECT, so that after a failure the child is still stopped and waited for.
    EXPECT_EQ (folder.contents().size(), before.size() + 2) << "the temporary files never appeared";
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    ::kill (child, SIGTERM);

    // Waiting for the child to end means it can no longer be removing files when the folder is
    // listed.
    int status = 0;
    ::waitpid (child, &status, 0);
    // True only when a signal ended the process: a tool that caught SIGTERM, cleaned up and then
    // exited normally, even with a non-zero code, would fail here.
    EXPECT_TRUE (WIFSIGNALED (status)) << "the render finished before it could be interrupted";
    EXPECT_EQ (folder.contents(), before);
}
} // namespace
