#include "PickupFilter.h"

#include <cmath>

namespace emberlode_render
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double resonanceHz = 4200.0; // a humbucker into a few metres of cable
constexpr double resonanceQ = 1.4;
constexpr double dcBlockerHz = 25.0; // well below the low E string's 82 Hz
} // namespace

PickupFilter::PickupFilter (double sampleRate)
{
    // The low-pass of the audio-EQ cookbook.
    const auto omega = twoPi * resonanceHz / sampleRate;
    const auto alpha = std::sin (omega) / (2.0 * resonanceQ);
    const auto cosine = std::cos (omega);
    const auto a0 = 1.0 + alpha;
    b0 = (1.0 - cosine) / 2.0 / a0;
    b1 = (1.0 - cosine) / a0;
    b2 = b0;
    a1 = -2.0 * cosine / a0;
    a2 = (1.0 - alpha) / a0;

    blockerPole = std::exp (-twoPi * dcBlockerHz / sampleRate);
}

float PickupFilter::process (float input)
{
    const auto x = (double) input;
    const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;

    blockerOutput = y - blockerInput + blockerPole * blockerOutput;
    blockerInput = y;
    return (float) blockerOutput;
}
} // namespace emberlode_render
