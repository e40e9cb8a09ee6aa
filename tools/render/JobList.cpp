/*
 * Builds the final list of jobs from the options: it expands inputs or reads a manifest, fills in
 * the command line's sound options, refuses clashing paths and then picks out the shard's share.
 * Clashes are checked on the full list before the share is taken, so two jobs that write the same
 * file are found even when they fall into different shards. The job order must be the same in
 * every shard's run, since shares are chosen by index. The file system is only queried here, never
 * changed.
 */
#include "JobList.h"

#include "JobJson.h"
#include "OutputSafety.h"
#include "TextUtilities.h"
#include "ToolError.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace emberlode_render
{
namespace
{
namespace fs = std::filesystem;

// Includes the dot, as callers append it straight to a stem.
std::string extensionFor (emberlode_audio::Container container)
{
    return container == emberlode_audio::Container::flac ? ".flac" : ".wav";
}

// The error-code overload makes a missing or unreadable path count as no folder instead of
// throwing, so a missing input goes on as a file name.
bool isFolder (const std::string& path)
{
    std::error_code error;
    return fs::is_directory (path, error);
}

/** The audio files directly inside a folder, by name. */
std::vector<std::string> audioFilesIn (const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;

    // If the folder cannot be opened, the iterator starts at its end: the loop is skipped and the
    // error is still set for the test below.
    for (const auto& entry : fs::directory_iterator (folder, error))
        if (entry.is_regular_file (error) && hasAudioExtension (entry.path().string()))
            files.push_back (entry.path().string());

    if (error)
        throw ToolError ("cannot list the folder " + folder + ": " + error.message());

    if (files.empty())
        throw ToolError ("the folder " + folder + " holds no audio files (.wav, .aif, .aiff, .aifc or .flac)");

    // Directory order is unspecified; sorting keeps the job indices, and with them the shards, the
    // same from run to run.
    std::sort (files.begin(), files.end());
    return files;
}

std::vector<RenderJob> jobsFromInputs (const Options& options)
{
    std::vector<RenderJob> jobs;

    // Without --out-dir there is exactly one job. The output path, and an input unless this is the
    // demo, must already be present, because both are dereferenced unchecked.
    if (! options.outDir)
    {
        RenderJob job;

        if (! options.demo)
        {
            const auto& input = options.inputs.front();

            if (isFolder (input))
                throw ToolError ("input " + input + " is a folder: give --out-dir DIR to render every audio file in it");

            job.inputPath = input;
        }

        if (isFolder (*options.outputPath))
            throw ToolError ("output " + *options.outputPath + " is a folder: give a file name, or --out-dir to write into it");

        job.outputPath = *options.outputPath;
        jobs.push_back (job);
        return jobs;
    }

    const auto& outDir = *options.outDir;
    std::error_code error;

    // A folder that does not exist yet is accepted; only an existing path that is something else
    // is refused.
    if (fs::exists (outDir, error) && ! isFolder (outDir))
        throw ToolError ("--out-dir " + outDir + " is a file, not a folder");

    for (const auto& input : options.inputs)
    {
        // The extension filter applies to folder contents only; a file named directly is taken
        // whatever it is called.
        const auto files = isFolder (input) ? audioFilesIn (input) : std::vector<std::string> { input };

        for (const auto& file : files)
        {
            RenderJob job;
            job.inputPath = file;
            // "takes/riff.aif" becomes "out/riff.wav". Equal stems from different folders give the
            // same output, which refuseClashes reports later.
            job.outputPath = (fs::path (outDir) / (fs::path (file).stem().string() + extensionFor (options.batchContainer))).string();
            jobs.push_back (job);
        }
    }

    return jobs;
}

std::vector<RenderJob> jobsFromManifest (const Options& options)
{
    const auto& path = *options.manifestPath;

    if (isFolder (path))
        throw ToolError ("manifest " + path + " is a folder, not a file");

    std::ifstream manifest (path);

    if (! manifest)
        throw ToolError ("manifest " + path + ": no such file");

    // Relative paths follow the manifest, not the working directory: "sets/night.txt" gives
    // "sets". A bare file name gives an empty folder, which leaves paths as typed.
    const auto manifestFolder = fs::path (path).parent_path().string();
    const JobFolders folders { manifestFolder, options.outDir.value_or (manifestFolder), extensionFor (options.batchContainer) };
    std::vector<RenderJob> jobs;
    int lineNumber = 0;

    for (std::string line; std::getline (manifest, line);)
    {
        // Counted before blank lines are skipped, so that errors give the line's true number in
        // the file.
        ++lineNumber;

        if (trimmed (line).empty())
            continue;

        try
        {
            jobs.push_back (parseJobLine (line, folders));
        }
        catch (const ToolError& error)
        {
            throw ToolError ("manifest " + path + ":" + std::to_string (lineNumber) + ": " + error.what());
        }
    }

    if (jobs.empty())
        throw ToolError ("manifest " + path + " lists no jobs");

    return jobs;
}

/** The command line's sound options first, the job's own after them. A job's own state or
    preset replaces the command line's, as each sets the whole sound. */
RenderJob withDefaults (const RenderJob& defaults, RenderJob job)
{
    auto settings = defaults.settings;
    settings.insert (settings.end(), job.settings.begin(), job.settings.end());
    job.settings = settings;

    // The two responses fall back separately: a job with only its own ir_a still takes the command
    // line's ir_b.
    if (! job.irA)
        job.irA = defaults.irA;

    if (! job.irB)
        job.irB = defaults.irB;

    // State and preset are inherited together, and only when the job has neither. Filling them in
    // one by one would give a job with its own preset the default state as well, and the check
    // below would refuse it.
    if (! job.statePath && ! job.presetName)
    {
        job.statePath = defaults.statePath;
        job.presetName = defaults.presetName;
    }

    if (job.statePath && job.presetName)
        throw ToolError ("a state and a preset both set the whole sound: give one (" + job.inputPath.value_or ("the demo") + ")");

    return job;
}

// Makes "out/../a.wav" and "a.wav" compare equal. It works on the text of the path, so the file
// need not exist, but links are not followed.
std::string normalPath (const std::string& path)
{
    std::error_code error;
    return fs::absolute (path, error).lexically_normal().string();
}

/** The device and inode of an existing file, so that a link to a file is known as that file. */
std::optional<std::pair<dev_t, ino_t>> fileIdentity (const std::string& path)
{
    // The struct keyword is needed because stat also names the function; the empty braces zero the
    // fields.
    struct stat status
    {
    };

    // stat follows symbolic links. A file that does not exist has no identity, which is normal for
    // an output not yet written.
    if (::stat (path.c_str(), &status) != 0)
        return std::nullopt;

    return std::make_pair (status.st_dev, status.st_ino);
}

// Takes two passes, because one job's output may be the input of a job further down the list. The
// maps point into the jobs, so the vector must not change meanwhile.
void refuseClashes (const std::vector<RenderJob>& jobs)
{
    std::map<std::string, const RenderJob*> outputs;
    std::map<std::string, const RenderJob*> inputsByPath;
    std::map<std::pair<dev_t, ino_t>, const RenderJob*> inputsByIdentity;

    for (const auto& job : jobs)
    {
        // When the path is already taken, emplace leaves the earlier entry alone, and place then
        // leads to the job that claimed it first.
        const auto [place, added] = outputs.emplace (normalPath (job.outputPath), &job);

        if (! added)
            throw ToolError ("two jobs write " + job.outputPath + " (from " + place->second->inputPath.value_or ("the demo") + " and "
                             + job.inputPath.value_or ("the demo") + ")");

        if (job.inputPath)
        {
            // Several jobs may read the same input; the first is kept, which is enough to name it
            // in an error.
            inputsByPath.emplace (normalPath (*job.inputPath), &job);

            if (const auto identity = fileIdentity (*job.inputPath))
                inputsByIdentity.emplace (*identity, &job);
        }
    }

    for (const auto& job : jobs)
    {
        // The path finds a clash even if the input does not exist; the identity finds an output
        // that is a link to an input under another name.
        const auto byPath = inputsByPath.find (normalPath (job.outputPath));
        const auto identity = fileIdentity (job.outputPath);
        const auto byIdentity = identity ? inputsByIdentity.find (*identity) : inputsByIdentity.end();
        const auto* reader = byPath != inputsByPath.end() ? byPath->second : byIdentity != inputsByIdentity.end() ? byIdentity->second
                                                                                                                  : nullptr;

        // Only jobs with an input enter the two input maps, so its path can be dereferenced here.
        if (reader != nullptr)
            throw ToolError ("refusing to write " + job.outputPath + ": it is the input " + *reader->inputPath
                             + ", which is never overwritten");
    }
}
} // namespace

bool hasAudioExtension (const std::string& path)
{
    const auto extension = lowerCase (fs::path (path).extension().string());
    return extension == ".wav" || extension == ".wave" || extension == ".aif" || extension == ".aiff" || extension == ".aifc"
           || extension == ".flac";
}

std::vector<RenderJob> jobsFor (const Options& options)
{
    auto jobs = options.manifestPath ? jobsFromManifest (options) : jobsFromInputs (options);

    for (auto& job : jobs)
        job = withDefaults (options.jobDefaults, job);

    refuseClashes (jobs);

    if (options.shard)
    {
        std::vector<RenderJob> share;

        // Deals the jobs out in turn: with 8 jobs, index 1 of 3 takes jobs 1, 4 and 7, counted
        // from 0. The count must not be zero, and a share is empty when its index is not below the
        // number of jobs.
        for (size_t index = 0; index < jobs.size(); ++index)
            if (index % (size_t) options.shard->count == (size_t) options.shard->index)
                share.push_back (jobs[index]);

        jobs = share;
    }

    // Counts the jobs left after sharding, so an empty share is refused as well.
    if (options.saveStatePath && jobs.size() != 1)
        throw UsageError ("--save-state saves the state of one job; this run has " + std::to_string (jobs.size()));

    return jobs;
}
} // namespace emberlode_render
