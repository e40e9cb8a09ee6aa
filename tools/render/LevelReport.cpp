#include "LevelReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace emberlode_render
{
namespace
{
constexpr double decibelsPerDecade = 20.0;

double toDbfs (double amplitude)
{
    return amplitude > 0.0 ? decibelsPerDecade * std::log10 (amplitude) : -std::numeric_limits<double>::infinity();
}
} // namespace

LevelReport limitAndMeasure (emberlode_host::AudioClip& clip, bool limitToFullScale)
{
    LevelReport report;
    double peak = 0.0, sumOfSquares = 0.0;
    std::size_t count = 0;

    for (auto& channel : clip.channels)
        for (auto& sample : channel)
        {
            if (limitToFullScale && std::abs (sample) > 1.0f)
            {
                sample = std::clamp (sample, -1.0f, 1.0f);
                ++report.clippedSamples;
            }

            peak = std::max (peak, (double) std::abs (sample));
            sumOfSquares += (double) sample * (double) sample;
            ++count;
        }

    report.peakDbfs = toDbfs (peak);
    report.rmsDbfs = toDbfs (count > 0 ? std::sqrt (sumOfSquares / (double) count) : 0.0);
    return report;
}

std::string dbfsText (double dbfs)
{
    if (! std::isfinite (dbfs))
        return "-inf dBFS";

    char text[32];
    std::snprintf (text, sizeof (text), "%.1f dBFS", dbfs);
    return text;
}
} // namespace emberlode_render
