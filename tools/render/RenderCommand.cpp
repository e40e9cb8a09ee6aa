/*
 * Runs render jobs, either one directly through runJob or a list through runBatch, and writes the
 * built-in demo phrase to an audio file. runRender chooses: without an output folder or a manifest
 * the first job runs alone, otherwise the whole list goes to the batch. Both ways share a
 * Reporter, which puts results on stdout, so that errors on stderr do not mix with JSON output.
 * Failures leave as exceptions after the report is printed.
 */
#include "Commands.h"

#include "BatchRunner.h"
#include "DemoInput.h"
#include "JobList.h"
#include "JobReport.h"
#include "JobRunner.h"
#include "LevelReport.h"
#include "PendingFile.h"
#include "PluginLocator.h"
#include "ProgressBar.h"
#include "ToolError.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace emberlode_render
{
namespace
{
/** Prints finished jobs as the options ask: a line each, or nothing until the JSON at the end. */
struct Reporter
{
    // Held by reference, so the options must outlive the reporter.
    const Options& options;

    void rendered (const JobResult& result) const
    {
        // Comes before the test below, so the clipping check also runs in quiet and JSON runs.
        warnIfClipped (result);

        if (! options.quiet && ! options.json)
            std::printf ("%s\n", summaryLine (result).c_str());

        // Stdout is block-buffered when it is a pipe or a file; the flush lets a reader see the
        // line as soon as the job is done.
        std::fflush (stdout);
    }

    void failed (const FailedJob& job) const
    {
        std::fprintf (stderr, "emberlode-render: error: %s: %s\n", job.input.c_str(), job.reason.c_str());
    }

    // JSON is printed even when quiet is set. The total line is for batches, since a single job's
    // summary line already says it all.
    void finished (const std::vector<JobResult>& results, const std::vector<FailedJob>& failedJobs, double wallSeconds, bool batch) const
    {
        if (options.json)
            std::printf ("%s\n", runJson (results, failedJobs, wallSeconds).c_str());
        else if (batch && ! options.quiet)
            std::printf ("%s\n", totalLine (results, failedJobs, wallSeconds).c_str());

        std::fflush (stdout);
    }
};

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Runs one job in the foreground and reports it, with the failure put into the JSON as well when
// that was asked for.
void renderAlone (const Options& options, const RenderJob& job, const Reporter& reporter)
{
    const auto started = std::chrono::steady_clock::now();
    std::optional<StateToSave> state;

    if (options.saveStatePath)
        state = StateToSave { *options.saveStatePath, options.saveStateFormat };

    try
    {
        // The lambda bounds the life of the progress bar: its destructor clears the terminal line
        // before the summary is printed, and also when runJob throws.
        const auto result = [&] {
            const auto progress = options.quiet ? nullptr : std::make_unique<ProgressBar> ("rendering");
            return runJob (job, options.render, state,
                           [&] (double share, double) { if (progress != nullptr) progress->update (share); });
        }();

        reporter.rendered (result);
        reporter.finished ({ result }, {}, secondsSince (started), false);
    }
    catch (const ToolError& error)
    {
        // A reader of the JSON gets a document for a failed job too. The exception is then passed
        // on, so the caller still sees the failure.
        if (options.json)
            reporter.finished ({}, { { job.inputPath.value_or ("built-in demo"), job.outputPath, error.what() } }, secondsSince (started),
                               false);

        throw;
    }
}

// Runs the jobs through runBatch and reports them as they finish; throws at the end if at least
// one failed, after the other results have been reported.
void renderBatch (const Options& options, const std::vector<RenderJob>& jobs, const Reporter& reporter)
{
    const auto started = std::chrono::steady_clock::now();
    auto settings = options.render;
    settings.pluginPath = locatePlugin (settings.pluginPath); // once, and the same bundle for every worker

    // Made before the jobs start, parents included; a folder that already exists is no error.
    if (options.outDir)
        std::filesystem::create_directories (*options.outDir);

    const BatchListener listener { [&] (const JobResult& result) { reporter.rendered (result); },
                                   [&] (const FailedJob& job) { reporter.failed (job); },
                                   [] (const std::string& line) { std::fprintf (stderr, "%s\n", line.c_str()); } };

    // A job count of zero or less means as many as there are available cores.
    const auto parallel = options.jobs > 0 ? options.jobs : availableCores();
    const auto outcome = runBatch (jobs, settings, parallel, ! options.quiet && ! options.json, listener);
    reporter.finished (outcome.results, outcome.failed, secondsSince (started), true);

    if (! outcome.failed.empty())
    {
        std::string list;

        for (const auto& job : outcome.failed)
            list += (list.empty() ? "" : ", ") + job.input;

        // With two failures out of five this reads "2 of 5 jobs failed: a.wav, b.wav".
        throw ToolError (std::to_string (outcome.failed.size()) + " of " + std::to_string (jobs.size()) + " jobs failed: " + list);
    }
}
} // namespace

void runRender (const Options& options)
{
    const auto jobs = jobsFor (options);
    const Reporter reporter { options };

    // Taking the front needs a list with at least one job.
    if (! options.outDir && ! options.manifestPath)
        renderAlone (options, jobs.front(), reporter);
    else
        renderBatch (options, jobs, reporter);
}

// Reads the whole demo phrase into memory, measures it and writes it as a mono file. The output
// path must be set, as it is dereferenced without a test.
void runWriteDemoDi (const Options& options)
{
    const auto& path = *options.outputPath;
    // The container follows from the path, and is checked before the pending file is set up, so an
    // unsupported name fails first.
    const auto container = emberlode_audio::containerForPath (path);

    if (! container)
        throw ToolError ("cannot write " + path + ": the tool writes .wav and .flac files");

    PendingFile output (path);
    const auto demo = openDemoInput();
    const auto& format = demo->format();
    const auto writer = emberlode_audio::createAudioFile (output.temporaryPath(), *container, options.render.sampleFormat, format.sampleRate, 1);
    std::vector<float> samples ((size_t) format.frames);
    float* const channels[] = { samples.data() };
    demo->read (channels, (int) format.frames);

    LevelMeter meter (options.render.sampleFormat != emberlode_audio::SampleFormat::float32);
    // Levels are measured on the float samples, before the writer converts them to the file's
    // format.
    meter.measure (channels, 1, (int) format.frames);
    writer->write (channels, (int) format.frames);
    // The writer has to finish the temporary file before commit, or an incomplete file would be
    // put in place.
    writer->finish();
    output.commit();

    const auto levels = meter.report();

    if (! options.quiet)
        std::printf ("%s: %.2f s, mono, %.0f Hz, %s | peak %s, RMS %s\n", path.c_str(), (double) format.frames / format.sampleRate,
                     format.sampleRate, sampleFormatText (options.render.sampleFormat).c_str(), dbfsText (levels.peakDbfs).c_str(),
                     dbfsText (levels.rmsDbfs).c_str());
}
} // namespace emberlode_render
