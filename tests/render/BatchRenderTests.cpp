// Batches: a folder rendered on several cores comes out byte for byte as its files rendered one
// by one; a manifest's jobs carry their own settings over the command line's; the shares of a
// manifest split its jobs exactly, by a stable rule, and together make the whole; a failed job
// is listed and fails the run while the others complete; --json reports every job; a batch that
// is stopped stops its workers, and they leave no file behind.
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>

namespace
{
using render_test::runOnBundle;
using render_test::ScratchFolder;

constexpr double rate = 48000.0;
const std::vector<std::string> shortTail { "--tail", "0.3" }; // keeps every job quick

/** Takes of different rates, channel counts and pitches. */
void writeTakes (const ScratchFolder& folder, int count)
{
    std::filesystem::create_directories (folder.file ("takes"));

    // Even takes are 48 kHz mono, odd ones 44.1 kHz stereo, and each is 0.1 s longer and 110 Hz
    // higher than the one before. Take 0 lasts 0.3 s at 110 Hz; take 3 lasts 0.6 s at 440 Hz in
    // stereo.
    for (int take = 0; take < count; ++take)
    {
        const auto takeRate = take % 2 == 0 ? rate : 44100.0;
        const auto frames = (int) (takeRate * (0.3 + 0.1 * take));
        render_test::writeClip (folder.file ("takes/take" + std::to_string (take) + ".wav"),
                                render_test::tone (takeRate, 1 + take % 2, frames, 110.0 * (take + 1), 0.3f),
                                emberlode_host::WavSampleFormat::pcm24);
    }
}

// Takes the first list by value, so the caller's lists stay unchanged, and puts the extra
// arguments last, after any input path.
std::vector<std::string> with (std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert (arguments.end(), more.begin(), more.end());
    return arguments;
}

void expectSameFile (const std::string& expected, const std::string& actual)
{
    // A fatal assertion returns from this helper alone: a missing file skips the comparison below,
    // but the calling test goes on to its next file.
    ASSERT_TRUE (std::filesystem::exists (actual)) << actual;
    // Compared inside EXPECT_TRUE so that a failure prints the two paths, not the whole contents
    // of both files.
    EXPECT_TRUE (render_test::fileBytes (expected) == render_test::fileBytes (actual)) << actual << " differs from " << expected;
}

void writeLines (const std::string& path, const std::vector<std::string>& lines)
{
    // The stream closes when the function returns, so the lines are on disk before a test starts
    // the tool.
    std::ofstream file (path);

    for (const auto& line : lines)
        file << line << "\n";
}

/** Twelve jobs on four takes: different gains, levels and cabinets per job. */
std::vector<std::string> manifestLines()
{
    std::vector<std::string> lines;

    // Job 7 reads take3 with gain 7 and level "-7" and names no cabinet; job 9 reads take1 with
    // gain 9, level "-9" and the heavy cabinet in slot B. The gain wraps at ten, so job 10 has
    // gain 0. Gains are written as JSON numbers and levels as strings, so both forms get read.
    for (int job = 0; job < 12; ++job)
        lines.push_back ("{\"input\": \"takes/take" + std::to_string (job % 4) + ".wav\", \"output\": \"job" + std::to_string (job)
                         + ".wav\", \"set\": {\"tarnel_gain\": " + std::to_string (job % 10) + ", \"output_level\": \"" + std::to_string (-job)
                         + "\"}" + (job % 3 == 0 ? ", \"ir_b\": \"stock:4x12 Closed Heavy\"" : "") + "}");

    return lines;
}

TEST (BatchRender, AFolderOnSeveralCoresComesOutByteForByteAsItsFilesOneByOne)
{
    const ScratchFolder folder;
    writeTakes (folder, 5);

    // Five takes on three workers, so some jobs have to wait for a worker to come free.
    const auto batch = runOnBundle (with ({ "--out-dir", folder.file ("batch"), "--jobs", "3", "--set", "tarnel_gain=8", folder.file ("takes") }, shortTail));
    ASSERT_EQ (batch.exitCode, 0) << batch.standardError;
    EXPECT_EQ (render_test::lineCount (batch.standardOutput), 6) << batch.standardOutput; // a line per job and the total
    EXPECT_NE (batch.standardOutput.find ("5 jobs: 5 rendered, 0 failed"), std::string::npos) << batch.standardOutput;

    for (int take = 0; take < 5; ++take)
    {
        const auto name = "take" + std::to_string (take) + ".wav";
        // The gain and the tail must match the batch's, since any other setting would change the
        // bytes being compared.
        const auto alone = runOnBundle (with ({ folder.file ("takes/" + name), folder.file ("alone-" + name), "--set", "tarnel_gain=8" }, shortTail));
        ASSERT_EQ (alone.exitCode, 0) << alone.standardError;
        expectSameFile (folder.file ("alone-" + name), folder.file ("batch/" + name));
    }
}

TEST (BatchRender, ManifestSharesSplitTheJobsByIndexAndTogetherMakeTheWhole)
{
    const ScratchFolder folder;
    writeTakes (folder, 4);
    writeLines (folder.file ("jobs.jsonl"), manifestLines());

    const auto whole = runOnBundle (with ({ "--manifest", folder.file ("jobs.jsonl"), "--out-dir", folder.file ("whole"), "--jobs", "4" }, shortTail));
    ASSERT_EQ (whole.exitCode, 0) << whole.standardError;

    constexpr int shares = 3;

    for (int share = 0; share < shares; ++share)
    {
        // Each share gets a folder of its own; in a common one, the check below could not tell
        // which share had written a file.
        const auto out = folder.file ("share" + std::to_string (share));
        const auto run = runOnBundle (
            with ({ "--manifest", folder.file ("jobs.jsonl"), "--out-dir", out, "--shard", std::to_string (share) + "/" + std::to_string (shares) }, shortTail));
        ASSERT_EQ (run.exitCode, 0) << run.standardError;

        for (int job = 0; job < 12; ++job)
        {
            const auto name = "job" + std::to_string (job) + ".wav";

            // Job indices count from 0 in manifest order: share 1 of 3 renders jobs 1, 4, 7 and
            // 10. Every index has exactly one remainder, so checking both presence and absence
            // shows that no job is lost or rendered twice.
            if (job % shares == share)
                expectSameFile (folder.file ("whole/" + name), out + "/" + name);
            else
                EXPECT_FALSE (std::filesystem::exists (out + "/" + name)) << name << " rendered in share " << share;
        }
    }
}

TEST (BatchRender, AJobsOwnSettingsComeAfterTheCommandLinesAndAreHeard)
{
    const ScratchFolder folder;
    writeTakes (folder, 1);
    // The first job sets its own level; the second sets none and so shows what the command line's
    // value does alone.
    writeLines (folder.file ("jobs.jsonl"), { R"({"input": "takes/take0.wav", "output": "quiet.wav", "set": {"output_level": -12}})",
                                              R"({"input": "takes/take0.wav", "output": "plain.wav"})" });

    const auto run = runOnBundle (with ({ "--manifest", folder.file ("jobs.jsonl"), "--set", "output_level=-3", "--json", "--jobs", "2" }, shortTail));
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    const auto quiet = render_test::readClip (folder.file ("quiet.wav"));
    const auto plain = render_test::readClip (folder.file ("plain.wav"));
    // The job's -12 dB in place of the command line's -3 dB leaves the quiet file 9 dB below the
    // plain one. If the command line won, the difference would be 0 dB; if the two added up, it
    // would be 12 dB.
    EXPECT_NEAR (render_test::decibels (render_test::rmsOf (quiet) / render_test::rmsOf (plain)), -9.0, 0.5);

    // All of standard output is parsed as one document, so any other text printed there would fail
    // the job count below.
    const auto json = juce::JSON::parse (juce::String (run.standardOutput));
    const auto jobs = json["jobs"];
    ASSERT_EQ (jobs.size(), 2) << run.standardOutput;
    EXPECT_EQ (jobs[0]["settings"]["output_level"].toString(), "-12.0");
    EXPECT_EQ (jobs[1]["settings"]["output_level"].toString(), "-3.0");
    EXPECT_TRUE (jobs[0]["output"].toString().endsWith ("quiet.wav"));
    EXPECT_EQ ((int) json["total"]["rendered"], 2);
}

TEST (BatchRender, AFailedJobIsListedAndFailsTheRunWhileTheOthersComplete)
{
    const ScratchFolder folder;
    writeTakes (folder, 2);
    // The .wav name gets this file taken up as a job, so that it fails when its audio is read; it
    // is the third job in the total.
    render_test::writeBytes (folder.file ("takes/broken.wav"), "not audio at all");

    const auto run = runOnBundle (with ({ "--out-dir", folder.file ("out"), folder.file ("takes") }, shortTail));
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_NE (run.standardOutput.find ("3 jobs: 2 rendered, 1 failed"), std::string::npos) << run.standardOutput;
    EXPECT_NE (run.standardError.find ("broken.wav: input "), std::string::npos) << run.standardError;
    EXPECT_NE (run.standardError.find ("1 of 3 jobs failed: " + folder.file ("takes/broken.wav")), std::string::npos) << run.standardError;
    EXPECT_TRUE (std::filesystem::exists (folder.file ("out/take0.wav")));
    EXPECT_TRUE (std::filesystem::exists (folder.file ("out/take1.wav")));
    EXPECT_FALSE (std::filesystem::exists (folder.file ("out/broken.wav")));
}
/** Whether any process still runs with a word on its command line. */
bool processMentions (const std::string& word)
{
    // Linux lists each process as a folder here. Entries without a readable cmdline, such as those
    // of processes that have just ended, give an empty text and match nothing.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        std::ifstream file (entry.path() / "cmdline", std::ios::binary);
        const std::string commandLine { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };

        // The word alone would also match the batch process, which has the takes folder among its
        // arguments. Arguments are separated by zero bytes, so the word must lie within a single
        // one.
        if (commandLine.find ("--worker") != std::string::npos && commandLine.find (word) != std::string::npos)
            return true;
    }

    return false;
}

/** Waits up to ten seconds for a condition that the work under test makes true. */
bool becomesTrue (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // Asked once more, so that a change during the last sleep still counts. The condition must
    // therefore stay true once it is reached.
    return condition();
}

TEST (BatchRender, AStoppedBatchStopsItsWorkersAndTheyLeaveNoFileBehind)
{
    const ScratchFolder folder;
    std::filesystem::create_directories (folder.file ("takes"));
    // Made beforehand because pending() lists this folder, and listing a missing one throws.
    std::filesystem::create_directories (folder.file ("out"));

    for (int take = 0; take < 3; ++take) // long enough to be still rendering when the batch is stopped
        render_test::writeClip (folder.file ("takes/long" + std::to_string (take) + ".wav"), render_test::tone (rate, 2, 60 * (int) rate, 220.0, 0.2f));

    // Returns while the batch is still running; one worker per take lets all three render at once.
    const auto batch = render_test::startOnBundle ({ "--out-dir", folder.file ("out"), "--jobs", "3", "--set", "os_factor=8x", folder.file ("takes") });
    ASSERT_GT (batch, 0);

    const auto out = std::filesystem::path (folder.file ("out"));
    const auto pending = [&] { return (int) std::distance (std::filesystem::directory_iterator (out), std::filesystem::directory_iterator()); };
    // Stopping the batch before every worker has a file in the folder would make the empty folder
    // at the end prove nothing.
    EXPECT_TRUE (becomesTrue ([&] { return pending() == 3; })) << "the workers' temporary files never appeared";

    ::kill (batch, SIGTERM);
    // waitpid fills this in once the batch has ended.
    int status = 0;
    ::waitpid (batch, &status, 0);
    // True only if the signal itself ended the process; a normal exit, even with an error code,
    // fails here.
    EXPECT_TRUE (WIFSIGNALED (status)) << "the batch finished before it could be stopped";

    // The wait above covers the batch alone, so its workers are looked for by their command lines,
    // with time allowed for them to end.
    EXPECT_TRUE (becomesTrue ([&] { return ! processMentions (folder.file ("takes")); })) << "a worker outlived its batch";
    // Counted only after the workers are gone, since a live one could still add or remove its
    // file.
    EXPECT_EQ (pending(), 0) << "a worker left a file behind";
}
} // namespace
