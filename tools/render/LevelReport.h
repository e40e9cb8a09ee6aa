#pragma once

// The levels the summary reports, measured block by block as the output is written, and the
// limiting an integer file needs.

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

/** Measures audio on its way into a file. */
class LevelMeter
{
public:
    /** limitToFullScale: samples beyond full scale are limited to it (as an integer file must
        store them) and counted. */
    explicit LevelMeter (bool limitToFullScale);

    /** Limits where needed, in place, then measures the block as it will be written. */
    void measure (float* const* channels, int numChannels, int numFrames);

    /** The levels of everything measured so far. */
    LevelReport report() const;

private:
    bool limit;
    double peak = 0.0;
    double sumOfSquares = 0.0;
    std::size_t samples = 0;
    std::size_t clipped = 0;
};

/** A level for people: "-3.2 dBFS", or "-inf dBFS" for digital silence. */
std::string dbfsText (double dbfs);

/** The gain, as a factor, that moves a linear peak to a level in dBFS; 1 for silence. */
double gainToPeak (double linearPeak, double targetDbfs);

/** A linear amplitude in dBFS; -inf for 0. */
double amplitudeToDbfs (double amplitude);
} // namespace emberlode_render
