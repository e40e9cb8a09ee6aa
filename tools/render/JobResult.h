#pragma once

// What one finished job reports: the numbers of its summary line and of the JSON summary.

#include "LevelReport.h"

#include <string>
#include <utility>
#include <vector>

namespace emberlode_render
{
/** One rendered job. */
struct JobResult
{
    std::string input; // the input path, or "built-in demo"
    std::string output;
    std::string format; // "24-bit WAV", "16-bit FLAC", "32-bit float WAV"
    double sampleRate = 0.0;
    double seconds = 0.0; // length of the output
    double processingSeconds = 0.0; // inside the plug-in
    LevelReport levels;
    int latencyRemoved = 0;
    std::vector<std::pair<std::string, std::string>> settings; // every parameter as the plug-in shows it

    /** Audio seconds per second spent processing; infinite for nothing measurable. */
    double realTimeFactor() const;
};

/** A job that did not render. */
struct FailedJob
{
    std::string input;
    std::string output;
    std::string reason;
};
} // namespace emberlode_render
