// The built-in demo is a deterministic guitar DI phrase: the same samples on every call, eight
// seconds at 48 kHz, bounded at a DI level with zero mean and most of its energy between 80 Hz
// and 5 kHz, every section audible, the held note an E4 in tune with vibrato that sets in
// late, and palm-muted notes darker and shorter than ringing chords.
#include "GuitarDemo.h"
#include "PowerSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
using emberlode_render::demoSampleRate;

const std::vector<float>& demo()
{
    static const auto samples = emberlode_render::renderGuitarDemo();
    return samples;
}

size_t at (double seconds) { return (size_t) std::lround (seconds * demoSampleRate); }

double rmsBetween (double fromSeconds, double toSeconds)
{
    const auto& samples = demo();
    double sum = 0.0;

    for (auto n = at (fromSeconds); n < at (toSeconds); ++n)
        sum += (double) samples[n] * samples[n];

    return std::sqrt (sum / (double) (at (toSeconds) - at (fromSeconds)));
}

double binHz (size_t bin, size_t fftSize) { return (double) bin * demoSampleRate / (double) fftSize; }

/** The frequency of the strongest bin between two frequencies in a stretch of the demo. */
double strongestFrequency (double fromSeconds, double toSeconds, double lowHz, double highHz)
{
    constexpr size_t fftSize = 1 << 17; // zero padding to 0.37 Hz bins
    const auto power = render_test::powerSpectrum (demo(), at (fromSeconds), at (toSeconds) - at (fromSeconds), fftSize);
    size_t best = 0;

    for (size_t bin = 1; bin < power.size(); ++bin)
        if (binHz (bin, fftSize) >= lowHz && binHz (bin, fftSize) <= highHz && (best == 0 || power[bin] > power[best]))
            best = bin;

    return binHz (best, fftSize);
}

/** The power-weighted mean frequency of a stretch, from short segments so that attacks and
    decays count as much as the middle. */
double spectralCentroid (double fromSeconds, double toSeconds)
{
    constexpr size_t segment = 2048;
    const std::vector<float> stretch (demo().begin() + (long) at (fromSeconds), demo().begin() + (long) at (toSeconds));
    const auto power = render_test::averagedPowerSpectrum (stretch, segment);
    double weighted = 0.0, total = 0.0;

    for (size_t bin = 0; bin < power.size(); ++bin)
    {
        weighted += binHz (bin, segment) * power[bin];
        total += power[bin];
    }

    return weighted / total;
}

TEST (GuitarDemo, GivesTheSameSamplesOnEveryCall)
{
    const auto again = emberlode_render::renderGuitarDemo();
    ASSERT_EQ (again.size(), demo().size());
    EXPECT_TRUE (std::equal (again.begin(), again.end(), demo().begin()));
}

TEST (GuitarDemo, LastsEightSecondsAndStaysBoundedAtADiLevel)
{
    const auto& samples = demo();
    ASSERT_EQ (samples.size(), at (8.0));
    EXPECT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); }));

    const auto peak = std::abs (*std::max_element (samples.begin(), samples.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    EXPECT_NEAR (peak, 0.5, 1.0e-6); // -6 dBFS
}

TEST (GuitarDemo, HasZeroMean)
{
    const auto& samples = demo();
    const auto mean = std::accumulate (samples.begin(), samples.end(), 0.0) / (double) samples.size();
    EXPECT_LT (std::abs (mean), 1.0e-3 * rmsBetween (0.0, 8.0));
}

TEST (GuitarDemo, HasMostOfItsEnergyBetween80HzAnd5kHz)
{
    constexpr size_t segment = 8192;
    const auto power = render_test::averagedPowerSpectrum (demo(), segment);
    double inBand = 0.0, total = 0.0;

    for (size_t bin = 0; bin < power.size(); ++bin)
    {
        total += power[bin];

        if (binHz (bin, segment) >= 80.0 && binHz (bin, segment) <= 5000.0)
            inBand += power[bin];
    }

    EXPECT_GT (inBand / total, 0.9);
}

struct Section
{
    const char* name;
    double fromSeconds;
    double toSeconds;
};

TEST (GuitarDemo, EverySectionIsAudibleAndTheEndFadesToSilence)
{
    const Section sections[] = {
        { "chords", 0.0, 3.0 },
        { "single notes", 3.0, 5.0 },
        { "palm-muted figure", 5.0, 6.0 },
        { "held note", 6.0, 7.8 },
    };

    for (const auto& section : sections)
        EXPECT_GT (rmsBetween (section.fromSeconds, section.toSeconds), 0.01) << section.name;

    EXPECT_LT (std::abs (demo().back()), 1.0e-4);
}

TEST (GuitarDemo, TheHeldNoteIsAnE4InTuneWithVibratoSettingInLate)
{
    constexpr double e4 = 329.628;
    EXPECT_NEAR (strongestFrequency (6.05, 6.45, 250.0, 450.0), e4, 0.005 * e4);

    // Pitch in short windows: steady before the vibrato, moving by tenths of a semitone after.
    const auto pitchSpread = [] (double fromSeconds, double toSeconds) {
        std::vector<double> pitches;

        for (auto start = fromSeconds; start + 0.05 <= toSeconds; start += 0.025)
            pitches.push_back (strongestFrequency (start, start + 0.05, 250.0, 450.0));

        return *std::max_element (pitches.begin(), pitches.end()) - *std::min_element (pitches.begin(), pitches.end());
    };

    EXPECT_LT (pitchSpread (6.05, 6.45), 2.0);
    EXPECT_GT (pitchSpread (7.0, 7.8), 5.0);
}

TEST (GuitarDemo, PalmMutedNotesAreDarkerAndShorterThanRingingChords)
{
    EXPECT_LT (spectralCentroid (5.0, 6.0), 0.7 * spectralCentroid (0.0, 1.0));

    // A palm-muted note has died by its end; the open E chord still rings near its end.
    const auto decayDb = [] (double noteStart, double noteEnd) {
        constexpr double window = 0.02;
        return 20.0 * std::log10 (rmsBetween (noteEnd - window, noteEnd) / rmsBetween (noteStart, noteStart + window));
    };

    EXPECT_LT (decayDb (5.0, 5.1), -20.0);
    EXPECT_GT (decayDb (0.1, 0.95), -15.0);
}
} // namespace
