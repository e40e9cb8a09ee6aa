#pragma once

// The levels the summary line reports, and the limiting a fixed-point file needs.

#include "WavFile.h"

#include <cstddef>
#include <string>

namespace emberlode_render
{
/** Peak and RMS over all channels, and how many samples were limited to full scale. */
struct LevelReport
{
    double peakDbfs = 0.0;
    double rmsDbfs = 0.0;
    std::size_t clippedSamples = 0;
};

/** Limits every sample beyond full scale to it when limitToFullScale is set (as a PCM file must),
    then measures the clip as it will be written. */
LevelReport limitAndMeasure (emberlode_host::AudioClip& clip, bool limitToFullScale);

/** A level for people: "-3.2 dBFS", or "-inf dBFS" for digital silence. */
std::string dbfsText (double dbfs);
} // namespace emberlode_render
