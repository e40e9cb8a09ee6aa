/*
 * Measures peak and RMS block by block and converts between linear amplitude and dBFS. LevelMeter
 * only adds up linear values in measure; report converts them, so it can be called at any point
 * without disturbing the count.
 */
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
} // namespace

// An amplitude of 0.5 gives about -6.02. Zero is handled apart because it has no logarithm.
double amplitudeToDbfs (double amplitude)
{
    return amplitude > 0.0 ? decibelsPerDecade * std::log10 (amplitude) : -std::numeric_limits<double>::infinity();
}

// A peak of 0.5 and a target of 0 dBFS give 2.0.
double gainToPeak (double linearPeak, double targetDbfs)
{
    return linearPeak > 0.0 ? std::pow (10.0, targetDbfs / decibelsPerDecade) / linearPeak : 1.0;
}

LevelMeter::LevelMeter (bool limitToFullScale) : limit (limitToFullScale) {}

void LevelMeter::measure (float* const* channels, int numChannels, int numFrames)
{
    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
        {
            auto& sample = channels[channel][frame];

            if (limit && std::abs (sample) > 1.0f)
            {
                sample = std::clamp (sample, -1.0f, 1.0f);
                ++clipped;
            }

            peak = std::max (peak, (double) std::abs (sample));
            sumOfSquares += (double) sample * (double) sample;
        }

    samples += (std::size_t) numChannels * (std::size_t) numFrames;
}

LevelReport LevelMeter::report() const
{
    // samples counts every channel's samples, so RMS is one figure over all channels; with nothing
    // measured it is minus infinity.
    return { amplitudeToDbfs (peak), amplitudeToDbfs (samples > 0 ? std::sqrt (sumOfSquares / (double) samples) : 0.0), clipped };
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
