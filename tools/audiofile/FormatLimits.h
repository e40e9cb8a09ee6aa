#pragma once

// The channel counts and sample rates the readers and writers accept: wide enough for any real
// file, narrow enough that hostile headers cannot ask for absurd buffers.

#include <string>

namespace emberlode_audio
{
constexpr int mostChannels = 64;
constexpr double lowestSampleRate = 1.0;
constexpr double highestSampleRate = 4000000.0;

/** Why a channel count and sample rate cannot be used ("0 channels (1 to 64 are read)", "a sample
    rate of 0 Hz (1 to 4000000 Hz are read)"), or nothing when they can. `verb` is "read" or
    "written". */
std::string formatLimitProblem (int channels, double sampleRate, const char* verb);
} // namespace emberlode_audio
