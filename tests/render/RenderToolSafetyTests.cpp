// emberlode-render never writes over what it reads and says in one line why it will not run:
// one file alone is not taken for an output (the demo needs --demo); an output that is the input,
// by its name, through a symbolic link or a hard link, is refused, and so is one that is another
// job's input; folders where files belong and files where folders belong, extensions the tool
// does not write, and manifests that do not list jobs each get their own message. Every refusal
// leaves every file as it was.
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace
{
using render_test::ScratchFolder;

constexpr double rate = 48000.0;

/** The files every case can name. */
void writeFiles (const ScratchFolder& folder)
{
    // A tenth of a second of mono tone, 4800 frames at this rate, keeps the many runs of the tool
    // short.
    const auto take = render_test::tone (rate, 1, (int) rate / 10, 220.0, 0.2f);
    render_test::writeClip (folder.file ("take.wav"), take, emberlode_host::WavSampleFormat::pcm24);
    // The same samples as take.wav in a separate file, so the two share content but are not the
    // same file.
    render_test::writeClip (folder.file ("keep.wav"), take, emberlode_host::WavSampleFormat::pcm24);
    render_test::writeClip (folder.file ("cab.wav"), render_test::impulse (rate, 1, 256, 0, 0.5f));
    // Both links need take.wav on disk first, and these overloads throw when a link cannot be
    // made, so a case never runs without its links.
    std::filesystem::create_symlink (folder.file ("take.wav"), folder.file ("link-to-take.wav"));
    std::filesystem::create_hard_link (folder.file ("take.wav"), folder.file ("hard-take.wav"));
    std::filesystem::create_directories (folder.file ("takes"));
    // Stays empty on purpose: it serves both as a folder where a file belongs and as an --out-dir
    // input without audio.
    std::filesystem::create_directories (folder.file ("a-folder"));
    render_test::writeClip (folder.file ("takes/one.wav"), take, emberlode_host::WavSampleFormat::pcm24);
    render_test::writeBytes (folder.file ("a-file"), "x");
    render_test::writeBytes (folder.file ("bad.jsonl"), "{\"input\": \"take.wav\"}\n\nnot json\n");
    render_test::writeBytes (folder.file ("unknown-key.jsonl"), "{\"input\": \"take.wav\", \"gian\": 3}\n");
    render_test::writeBytes (folder.file ("no-input.jsonl"), "{\"output\": \"x.wav\"}\n");
    render_test::writeBytes (folder.file ("empty.jsonl"), "\n\n");
    // Two different inputs share an output that does not exist yet, so the clash has to be found
    // by comparing the jobs, not by looking at the disk.
    render_test::writeBytes (folder.file ("same-output.jsonl"), "{\"input\": \"take.wav\", \"output\": \"x.wav\"}\n{\"input\": \"keep.wav\", \"output\": \"x.wav\"}\n");
    // The second job writes the first job's input, not its own, which a check of each job by
    // itself would miss.
    render_test::writeBytes (folder.file ("output-is-input.jsonl"), "{\"input\": \"take.wav\", \"output\": \"o.wav\"}\n{\"input\": \"keep.wav\", \"output\": \"take.wav\"}\n");
    // No file named "s" is created, so the clash of the two keys must be reported rather than the
    // missing state.
    render_test::writeBytes (folder.file ("state-and-preset.jsonl"), "{\"input\": \"take.wav\", \"state\": \"s\", \"preset\": \"Crunch\"}\n");
}

/** Every file under the folder with its bytes. */
std::map<std::string, std::vector<std::uint8_t>> snapshot (const ScratchFolder& folder)
{
    // Keyed by path, so a file that appears, vanishes or changes makes two snapshots unequal.
    std::map<std::string, std::vector<std::uint8_t>> files;

    // Folders are recorded too, with empty bytes, so an output folder created before a refusal
    // also shows up as a difference.
    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder.file ("")))
        files[entry.path().string()] = entry.is_regular_file() ? render_test::fileBytes (entry.path().string()) : std::vector<std::uint8_t>();

    return files;
}

struct RefusalCase
{
    std::vector<std::string> arguments; // "@name" stands for a file in the scratch folder
    // Looked for anywhere in standard error, so paths and wording around it may vary.
    const char* messageFragment;
};

TEST (RenderToolSafety, EveryRefusalIsOneLineAndLeavesEveryFileAsItWas)
{
    // The first two cases run the same command to look for two parts of one message. Names such as
    // out.wav and out are not among the prepared files, so a refusal that had already created them
    // would change the snapshot. Range cases sit at or past a limit: shard 3/3 fails because K
    // must be below N, and a normalize level of 3 lies above 0 dBFS.
    const std::vector<RefusalCase> cases {
        { { "@keep.wav" }, "only one file given" },
        { { "@keep.wav" }, "--demo OUT.wav the built-in demo" },
        { { "@take.wav", "@take.wav" }, "it is the input" },
        { { "@take.wav", "@link-to-take.wav" }, "it is the input" },
        { { "@take.wav", "@hard-take.wav" }, "it is the input" },
        { { "@take.wav", "@out.wav", "--ir-a", "@cab.wav", "--save-state", "@cab.wav" }, "it is an impulse response it loads" },
        { { "@take.wav", "@cab.wav", "--ir-b", "@cab.wav" }, "it is an impulse response it loads" },
        { { "@takes", "@out.wav" }, "is a folder: give --out-dir DIR to render every audio file in it" },
        { { "@take.wav", "@a-folder" }, "is a folder: give a file name, or --out-dir" },
        { { "@take.wav", "@out.mp3" }, "the tool writes .wav and .flac files" },
        { { "@take.wav", "@out.flac", "--float" }, "FLAC holds 16 or 24-bit samples" },
        { { "@take.wav", "@out.wav", "--state", "@a-folder" }, "a-folder: is a folder" },
        { { "--out-dir", "@a-file", "@take.wav" }, "is a file, not a folder" },
        { { "--out-dir", "@out", "@a-folder" }, "holds no audio files" },
        { { "--out-dir", "@out", "@take.wav", "@keep.wav", "--save-state", "@s" }, "--save-state saves the state of one job" },
        { { "--manifest", "@bad.jsonl" }, "bad.jsonl:3: not a JSON object" },
        { { "--manifest", "@unknown-key.jsonl" }, "unknown-key.jsonl:1: unknown key \"gian\"" },
        { { "--manifest", "@no-input.jsonl" }, "no-input.jsonl:1: \"input\" is missing" },
        { { "--manifest", "@empty.jsonl" }, "lists no jobs" },
        { { "--manifest", "@a-folder" }, "is a folder, not a file" },
        { { "--manifest", "@same-output.jsonl" }, "two jobs write " },
        { { "--manifest", "@output-is-input.jsonl" }, "it is the input " },
        { { "--manifest", "@state-and-preset.jsonl" }, "a state and a preset both set the whole sound" },
        { { "--manifest", "@bad.jsonl", "@take.wav" }, "--manifest names the inputs itself" },
        { { "--demo" }, "--demo needs the output file" },
        { { "--demo", "@take.wav", "@out.wav" }, "--demo takes only the output file" },
        { { "@take.wav", "@out.wav", "--jobs", "2" }, "--jobs only applies with --out-dir or --manifest" },
        { { "--manifest", "@bad.jsonl", "--shard", "3/3" }, "--shard needs K/N with 0 <= K < N" },
        { { "@take.wav", "@out.wav", "--bits", "20" }, "--bits takes 16 or 24" },
        { { "@take.wav", "@out.wav", "--tail", "soon" }, "--tail needs seconds from 0 to 60 or \"auto\"" },
        { { "@take.wav", "@out.wav", "--normalize", "3" }, "--normalize needs a peak level in dBFS from -60 to 0" },
        { { "@take.wav", "@out.wav", "--bits", "16", "--float" }, "--bits and --float cannot be combined" },
    };

    for (const auto& entry : cases)
    {
        // A new folder per case keeps damage done by one failed refusal from spoiling the next
        // case.
        const ScratchFolder folder;
        writeFiles (folder);
        const auto before = snapshot (folder);
        std::vector<std::string> arguments;

        // Searching back from position 0 can only match at the start, so this is a prefix test:
        // "@take.wav" becomes the scratch path of take.wav, while "--ir-a" passes through
        // unchanged.
        for (const auto& argument : entry.arguments)
            arguments.push_back (argument.rfind ("@", 0) == 0 ? folder.file (argument.substr (1)) : argument);

        const auto run = render_test::runOnBundle (arguments);
        // Names the case by its first and last argument; a case with a single argument shows it
        // twice.
        const auto description = entry.arguments.front() + " ... " + entry.arguments.back();

        EXPECT_NE (run.exitCode, 0) << description;
        EXPECT_NE (run.standardError.find (entry.messageFragment), std::string::npos) << description << ": " << run.standardError;
        EXPECT_EQ (render_test::lineCount (run.standardError), 1) << description << ": " << run.standardError;
        EXPECT_EQ (run.standardOutput, "") << description;
        // Compared inside EXPECT_TRUE so that a failure prints the case and not the bytes of the
        // files.
        EXPECT_TRUE (snapshot (folder) == before) << description << ": files changed";
    }
}

TEST (RenderToolSafety, AnExistingOutputIsReplacedWholeAndTheDemoRendersOnlyWhenAskedFor)
{
    const ScratchFolder folder;
    writeFiles (folder);
    // Plain text, not audio, so reading the file back as a clip works only if the render replaced
    // it.
    render_test::writeBytes (folder.file ("out.wav"), "an older render");

    // With a tail of 0 the length is the demo alone, which makes the frame count below exact.
    const auto demo = render_test::runOnBundle ({ "--demo", folder.file ("out.wav"), "--tail", "0" });
    ASSERT_EQ (demo.exitCode, 0) << demo.standardError;
    // Eight seconds at 48000 Hz is 384000 frames.
    EXPECT_EQ (render_test::readClip (folder.file ("out.wav")).numFrames(), 8 * (int) rate);
}
} // namespace
