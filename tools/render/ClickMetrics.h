#pragma once

// What a listener hears of a switch in a sustained tone: a click shows as a sample-to-sample step
// larger than the tone's own, and as a burst of energy high above the tone's partials.

#include <cstddef>
#include <vector>

namespace emberlode_render
{
/** The largest |x[n] - x[n - 1]| for n in [first, end). */
double largestStep (const std::vector<float>& signal, std::size_t first, std::size_t end);

/** Energy of the signal above cutoffHz over [first, end). An eighth-order Butterworth high-pass
    runs over the whole signal, so its own start has settled long before first. */
double highBandEnergy (const std::vector<float>& signal, double sampleRate, double cutoffHz, std::size_t first, std::size_t end);

/** A switch as heard over [first, end): its largest step relative to the larger of the steady
    renders' largest steps, and its energy above highBandHz in dB over the larger steady one's. */
struct SwitchFigures
{
    double stepRatio;
    double highBandRiseDb;
};

SwitchFigures compareWithSteady (const std::vector<float>& switched, const std::vector<float>& steadyBefore,
                                 const std::vector<float>& steadyAfter, double sampleRate, double highBandHz, std::size_t first,
                                 std::size_t end);

/** The largest |a[n] - b[n]| over [first, end) relative to b's peak there. */
double relativeDifference (const std::vector<float>& a, const std::vector<float>& b, std::size_t first, std::size_t end);
} // namespace emberlode_render
