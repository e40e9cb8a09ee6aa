#pragma once

// How finished jobs are reported: a summary line each and a total, or JSON; a warning on stderr
// for every integer file that clipped; and a job's result as the line a worker sends its batch.

#include "JobResult.h"

#include <string>
#include <vector>

namespace emberlode_render
{
/** "out.wav: 8.00 s, stereo, 48000 Hz, 24-bit WAV | 41.3x real time | peak ..., RMS ... |
    latency removed: 0 samples | clipped: 0 samples". */
std::string summaryLine (const JobResult& result);

/** Prints a warning on stderr when samples were limited to full scale. */
void warnIfClipped (const JobResult& result);

/** The whole run in one line: jobs rendered and failed, audio rendered, time taken. */
std::string totalLine (const std::vector<JobResult>& results, const std::vector<FailedJob>& failed, double wallSeconds);

/** The run as JSON: {"jobs": [...], "failed": [...], "total": {...}}. */
std::string runJson (const std::vector<JobResult>& results, const std::vector<FailedJob>& failed, double wallSeconds);

/** One result as a line of JSON, and back; parseResultLine throws ToolError for anything else. */
std::string resultLine (const JobResult& result);
JobResult parseResultLine (const std::string& line);
} // namespace emberlode_render
