/*
 * Renders a list of jobs by running this same program once per job, several at a time, and
 * collects what the processes report. The parent loop starts workers up to the limit, polls their
 * pipes, turns stdout lines into progress, results or errors, passes stderr lines to the listener,
 * and reaps a worker once both pipes have ended. The worker side runs one job and prints the
 * protocol lines that the parent parses, so the two must change together. A table of process
 * numbers is shared with the signal handler, which passes a stop signal on to the workers.
 */
#include "BatchRunner.h"

#include "JobJson.h"
#include "JobReport.h"
#include "JobRunner.h"
#include "ProgressBar.h"
#include "ToolError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace emberlode_render
{
namespace
{
// The protocol on a worker's stdout, one line each.
constexpr const char* progressWord = "progress ";
constexpr const char* resultWord = "result ";
constexpr const char* errorWord = "error ";

// The longest wait for output, so that the progress display moves on even while the workers are
// silent.
constexpr int pollMilliseconds = 100;
constexpr int mostWorkers = 1024; // --jobs allows no more

// The workers running, so that a batch stopped by a signal stops them too, and each removes its
// unfinished output as it goes.
std::array<std::atomic<pid_t>, mostWorkers> runningWorkers {};

// Runs as a signal handler, so it keeps to atomics and calls allowed there: no locks, no
// allocation, no printing. Slots holding 0 are skipped, as kill with 0 would signal the whole
// process group. Restoring the default action and raising the signal again makes this program end
// as killed by that signal.
extern "C" void stopWorkers (int signalNumber)
{
    for (auto& worker : runningWorkers)
        if (const auto pid = worker.load(); pid > 0)
            ::kill (pid, signalNumber);

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void installWorkerStop()
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signalNumber, stopWorkers);
}

// Claims the first free slot, one holding 0, or frees the slot holding this process number.
// Compare-and-exchange changes a slot only if it still has the expected value, so the handler
// finds either 0 or a whole process number there.
void track (pid_t pid, bool running)
{
    for (auto& worker : runningWorkers)
    {
        auto expected = running ? 0 : pid;

        if (worker.compare_exchange_strong (expected, running ? pid : 0))
            return;
    }
}
constexpr int progressSteps = 200; // a worker reports each half per cent
constexpr int secondsPerMinute = 60;

std::string ownExecutable()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);

    if (length <= 0)
        throw ToolError ("cannot find this program's own file to start workers");

    return { path, (size_t) length };
}

/** The options a worker needs to render as this run does. */
std::vector<std::string> settingArguments (const RenderSettings& settings)
{
    std::vector<std::string> arguments { "--block", std::to_string (settings.blockSize) };

    if (settings.sampleFormat == emberlode_audio::SampleFormat::float32)
        arguments.push_back ("--float");
    else
        arguments.insert (arguments.end(), { "--bits", settings.sampleFormat == emberlode_audio::SampleFormat::pcm16 ? "16" : "24" });

    // One buffer serves both numbers, since each insert copies its text into a string.
    char number[64];

    if (settings.tail.kind == TailLength::Kind::untilSilent)
        arguments.insert (arguments.end(), { "--tail", "auto" });
    else if (settings.tail.kind == TailLength::Kind::fixed)
    {
        // Seventeen significant digits bring a double back exactly, so the worker gets the same
        // value: 0.1 is sent as 0.10000000000000001.
        std::snprintf (number, sizeof (number), "%.17g", settings.tail.seconds);
        arguments.insert (arguments.end(), { "--tail", number });
    }

    if (settings.normalizeDbfs)
    {
        std::snprintf (number, sizeof (number), "%.17g", *settings.normalizeDbfs);
        arguments.insert (arguments.end(), { "--normalize", number });
    }

    if (settings.allowMissingIr)
        arguments.push_back ("--allow-missing-ir");

    if (settings.pluginPath)
        arguments.insert (arguments.end(), { "--plugin", *settings.pluginPath });

    return arguments;
}

/** One worker process and what it has said so far. */
struct Worker
{
    size_t jobIndex = 0;
    pid_t pid = -1;
    // This and the next descriptor become -1 once closed; when both are -1, the worker has nothing
    // more to say and can be reaped.
    int output = -1; // its stdout: the protocol
    int errors = -1; // its stderr: notes and warnings
    std::string outputText, errorText;
    // The part of the job done, from 0 to 1, and the length of its audio, both from the latest
    // progress line.
    double share = 0.0, seconds = 0.0;
    std::optional<JobResult> result;
    // The text of an error line; empty while none has come.
    std::string failure;
};

void closeDescriptor (int& descriptor)
{
    if (descriptor >= 0)
        ::close (descriptor);

    // Marks the descriptor as closed, so that a second call does nothing and polling leaves it
    // out.
    descriptor = -1;
}

std::unique_ptr<Worker> startWorker (const std::string& program, const std::vector<std::string>& arguments, size_t jobIndex)
{
    int outputPipe[2], errorPipe[2];

    // Close-on-exec keeps these pipe ends out of workers started later. A write end inherited by
    // another worker would hold back the end of file until that worker ended too. The copies that
    // dup2 makes as the child's stdout and stderr stay open.
    if (::pipe2 (outputPipe, O_CLOEXEC) != 0)
        throw ToolError (std::string ("cannot start a worker: ") + std::strerror (errno));

    if (::pipe2 (errorPipe, O_CLOEXEC) != 0)
    {
        ::close (outputPipe[0]);
        ::close (outputPipe[1]);
        throw ToolError (std::string ("cannot start a worker: ") + std::strerror (errno));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, outputPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, errorPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;

    // The pointers refer to the caller's strings, which must live until the spawn has returned.
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);

    auto worker = std::make_unique<Worker>();
    worker->jobIndex = jobIndex;
    // posix_spawn returns its error number instead of setting errno, hence strerror of the status
    // below. The parent then closes its copies of the write ends, or its reads would never see the
    // end of file.
    const auto status = ::posix_spawn (&worker->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (outputPipe[1]);
    ::close (errorPipe[1]);

    if (status != 0)
    {
        ::close (outputPipe[0]);
        ::close (errorPipe[0]);
        throw ToolError (std::string ("cannot start a worker: ") + std::strerror (status));
    }

    track (worker->pid, true);
    worker->output = outputPipe[0];
    worker->errors = errorPipe[0];
    return worker;
}

/** Moves what a descriptor has ready into a text; closes it at its end. */
void drain (int& descriptor, std::string& text)
{
    char buffer[4096];
    // The pipe is in blocking mode, so this is called only when poll has reported the descriptor,
    // and reads once. Zero bytes means that the write end is closed; an interrupted read leaves
    // the descriptor open for the next pass.
    const auto got = ::read (descriptor, buffer, sizeof (buffer));

    if (got > 0)
        text.append (buffer, (size_t) got);
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
        closeDescriptor (descriptor);
}

/** Takes the complete lines off the front of a text; at the end, a last unterminated one too. */
std::vector<std::string> completeLines (std::string& text, bool atEnd)
{
    std::vector<std::string> lines;

    // A read can stop in the middle of a line: "a\nb" yields "a" and keeps "b" until the rest
    // arrives.
    for (auto newline = text.find ('\n'); newline != std::string::npos; newline = text.find ('\n'))
    {
        lines.push_back (text.substr (0, newline));
        text.erase (0, newline + 1);
    }

    if (atEnd && ! text.empty())
    {
        lines.push_back (text);
        text.clear();
    }

    return lines;
}

void handleProtocolLine (Worker& worker, const std::string& line)
{
    // The first word decides, and a line that starts with none of the three is ignored. "progress
    // 0.2500 120.000" sets the share to 0.25 and the seconds to 120.
    if (line.rfind (progressWord, 0) == 0)
    {
        std::sscanf (line.c_str() + std::strlen (progressWord), "%lf %lf", &worker.share, &worker.seconds);
        worker.share = std::clamp (worker.share, 0.0, 1.0);
    }
    else if (line.rfind (resultWord, 0) == 0)
        worker.result = parseResultLine (line.substr (std::strlen (resultWord)));
    else if (line.rfind (errorWord, 0) == 0)
        worker.failure = line.substr (std::strlen (errorWord));
}

std::string clockText (double seconds)
{
    // Minutes are not carried into hours: 75.4 seconds gives "1:15" and 3600 gives "60:00". A
    // negative time shows as "0:00".
    const auto whole = (long) std::lround (std::max (0.0, seconds));
    char text[32];
    std::snprintf (text, sizeof (text), "%ld:%02ld", whole / secondsPerMinute, whole % secondsPerMinute);
    return text;
}

std::string exitText (int status)
{
    if (WIFSIGNALED (status))
        return "the worker was killed by signal " + std::to_string (WTERMSIG (status)) + " (" + strsignal (WTERMSIG (status)) + ")";

    return "the worker stopped with exit code " + std::to_string (WEXITSTATUS (status)) + " and no result";
}
} // namespace

int availableCores()
{
    cpu_set_t cores;

    // The affinity mask counts the cores this process may run on, which can be fewer than the
    // machine has; the count of online processors is the fallback.
    if (::sched_getaffinity (0, sizeof (cores), &cores) == 0)
        return std::max (1, CPU_COUNT (&cores));

    return std::max (1, (int) ::sysconf (_SC_NPROCESSORS_ONLN));
}

// Blocks until each job has either a result or a failure; a failed job does not stop the others.
// `parallel` must be at least 1, or no worker would start and the loop would not end. With no jobs
// the outcome is empty.
BatchOutcome runBatch (const std::vector<RenderJob>& jobs, const RenderSettings& settings, int parallel, bool showProgress,
                       const BatchListener& listener)
{
    const auto program = ownExecutable();
    auto common = settingArguments (settings);
    // Workers finish in any order, so outcomes are stored under the job's index and gathered in
    // job order at the end.
    std::vector<std::optional<JobResult>> results (jobs.size());
    std::vector<std::optional<FailedJob>> failures (jobs.size());
    std::vector<std::unique_ptr<Worker>> running;
    std::unique_ptr<ProgressBar> progress;
    size_t next = 0, finished = 0;
    double audioSecondsDone = 0.0;
    const auto started = std::chrono::steady_clock::now();

    if (showProgress)
        progress = std::make_unique<ProgressBar> ("rendering");

    installWorkerStop();

    // Clears the progress display first, so that the listener's output does not mix with it.
    const auto say = [&] (const std::string& line) {
        if (progress != nullptr)
            progress->clear();

        listener.workerSaid (line);
    };

    const auto finish = [&] (Worker& worker, int status) {
        const auto& job = jobs[worker.jobIndex];

        // A result line alone is not enough: the worker must also have exited with code 0.
        // Otherwise the job fails with the worker's own error text or, without one, a description
        // of how the process ended.
        if (worker.result && WIFEXITED (status) && WEXITSTATUS (status) == 0)
        {
            audioSecondsDone += worker.result->seconds;
            results[worker.jobIndex] = *worker.result;

            if (progress != nullptr)
                progress->clear();

            listener.rendered (*worker.result);
        }
        else
        {
            FailedJob failed { job.inputPath.value_or ("built-in demo"), job.outputPath,
                               worker.failure.empty() ? exitText (status) : worker.failure };
            failures[worker.jobIndex] = failed;

            if (progress != nullptr)
                progress->clear();

            listener.failed (failed);
        }

        ++finished;
    };

    while (next < jobs.size() || ! running.empty())
    {
        while ((int) running.size() < parallel && next < jobs.size())
        {
            auto arguments = std::vector<std::string> { program, "--worker", jobLine (jobs[next]) };
            arguments.insert (arguments.end(), common.begin(), common.end());
            running.push_back (startWorker (program, arguments, next++));
        }

        std::vector<pollfd> descriptors;

        // Closed descriptors are left out. The returned events start at 0, so a poll that times
        // out or is interrupted leads to no read below.
        for (const auto& worker : running)
            for (const auto descriptor : { worker->output, worker->errors })
                if (descriptor >= 0)
                    descriptors.push_back ({ descriptor, POLLIN, 0 });

        if (! descriptors.empty())
            ::poll (descriptors.data(), descriptors.size(), pollMilliseconds);

        for (auto& worker : running)
        {
            const auto label = jobs[worker->jobIndex].inputPath.value_or ("built-in demo");

            for (const auto& ready : descriptors)
            {
                // A pipe closed with nothing left in it may report only a hang-up, and the read
                // that follows is what finds the end and closes it.
                if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;

                if (ready.fd == worker->output)
                    drain (worker->output, worker->outputText);
                else if (ready.fd == worker->errors)
                    drain (worker->errors, worker->errorText);
            }

            // Once the pipe is closed, a last line without a line break is taken as well.
            for (const auto& line : completeLines (worker->outputText, worker->output < 0))
                handleProtocolLine (*worker, line);

            for (const auto& line : completeLines (worker->errorText, worker->errors < 0))
                say (label + ": " + line);
        }

        for (auto place = running.begin(); place != running.end();)
        {
            auto& worker = **place;

            // Reaping waits for the end of both pipes, so every line has been handled before the
            // job is judged.
            if (worker.output >= 0 || worker.errors >= 0)
            {
                ++place;
                continue;
            }

            int status = 0;

            // Waits for the process to exit, and again if a signal interrupts the wait.
            while (::waitpid (worker.pid, &status, 0) < 0 && errno == EINTR)
            {
            }

            // Frees the slot for a later worker and keeps the handler from signalling this number.
            track (worker.pid, false);

            finish (worker, status);
            // Erasing destroys the worker, so it comes after the last use of the reference.
            place = running.erase (place);
        }

        if (progress != nullptr)
        {
            auto done = (double) finished;
            auto audio = audioSecondsDone;

            for (const auto& worker : running)
            {
                done += worker->share;
                audio += worker->share * worker->seconds;
            }

            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
            // Assumes that the remaining jobs go at the average pace so far, running jobs counting
            // by their share. With 4 jobs, 2 finished and one half done after 50 seconds, done is
            // 2.5 and 50 / 2.5 * 1.5 leaves 30 seconds. Before any progress it shows 0.
            const auto left = done > 0.0 ? elapsed / done * ((double) jobs.size() - done) : 0.0;
            progress->update (done / (double) jobs.size(), std::to_string (finished) + "/" + std::to_string (jobs.size()) + " jobs, "
                                                               + clockText (audio) + " of audio, about " + clockText (left) + " left");
        }
    }

    BatchOutcome outcome;

    for (size_t index = 0; index < jobs.size(); ++index)
    {
        if (results[index])
            outcome.results.push_back (*results[index]);

        if (failures[index])
            outcome.failed.push_back (*failures[index]);
    }

    return outcome;
}

// Its stdout belongs to the protocol. It ends with a result line and code 0, or an error line and
// code 1, which is what the parent checks.
int runWorker (const std::string& jobJson, const RenderSettings& settings)
{
    try
    {
        const auto job = parseJobLine (jobJson, { {}, {}, ".wav" });
        int reportedStep = -1;

        const auto result = runJob (job, settings, std::nullopt,
                                    [&] (double share, double seconds) {
                                        // Reports only when the step changes: shares 0.500 and
                                        // 0.502 both fall in step 100, and 0.505 moves on to 101.
                                        // Starting from -1 lets a share of 0 be reported too.
                                        const auto step = (int) (share * progressSteps);

                                        if (step == reportedStep)
                                            return;

                                        reportedStep = step;
                                        std::printf ("%s%.4f %.3f\n", progressWord, share, seconds);
                                        // Output to a pipe is buffered in blocks, so without the
                                        // flush the parent would get progress late and in bursts.
                                        std::fflush (stdout);
                                    });

        std::printf ("%s%s\n", resultWord, resultLine (result).c_str());
        std::fflush (stdout);
        return 0;
    }
    catch (const std::exception& error)
    {
        std::printf ("%s%s\n", errorWord, error.what());
        std::fflush (stdout);
        return 1;
    }
}
} // namespace emberlode_render
