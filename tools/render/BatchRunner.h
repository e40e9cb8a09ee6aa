#pragma once

// Many jobs side by side, each in a worker process of this program with its own plug-in
// instance: a crash or a hang of one job's plug-in cannot take the others with it, and every job
// renders exactly as it would alone.

#include "JobResult.h"
#include "RenderJob.h"

#include <functional>
#include <vector>

namespace emberlode_render
{
/** How a batch ended: results and failures, each in the order of the jobs. */
struct BatchOutcome
{
    std::vector<JobResult> results;
    std::vector<FailedJob> failed;
};

/** What the batch tells its caller as it goes. */
struct BatchListener
{
    std::function<void (const JobResult&)> rendered;
    std::function<void (const FailedJob&)> failed;
    std::function<void (const std::string& line)> workerSaid; // a worker's note or warning, already labelled
};

/** Runs the jobs, at most `parallel` at a time, with one progress bar on a terminal when
    showProgress is set. */
BatchOutcome runBatch (const std::vector<RenderJob>& jobs, const RenderSettings& settings, int parallel, bool showProgress,
                       const BatchListener& listener);

/** The processors this process may run on. */
int availableCores();

/** The worker side: renders the job a batch handed over (as JSON), reporting progress and the
    result on stdout in the batch's protocol. Returns the exit code. */
int runWorker (const std::string& jobJson, const RenderSettings& settings);
} // namespace emberlode_render
