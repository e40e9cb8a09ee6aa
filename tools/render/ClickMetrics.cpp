/*
 * Puts numbers on the click a switch makes, by comparing a switched render with steady renders
 * over the same samples. One measure is the largest step between neighbouring samples, the other
 * the energy left after a cascade of high-pass sections. The functions keep no state between
 * calls, and callers must pass an end no greater than the length of each signal.
 */
#include "ClickMetrics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace emberlode_render
{
namespace
{
/** One second-order high-pass section of the bilinear transform, in direct form I. */
class HighPassSection
{
public:
    HighPassSection (double sampleRate, double cutoffHz, double q)
    {
        const auto w0 = 2.0 * M_PI * cutoffHz / sampleRate;
        const auto alpha = std::sin (w0) / (2.0 * q);
        const auto cosine = std::cos (w0);
        const auto a0 = 1.0 + alpha;
        // Dividing each coefficient by a0 here spares process that division for every sample.
        b0 = (1.0 + cosine) / 2.0 / a0;
        b1 = -(1.0 + cosine) / a0;
        b2 = b0;
        a1 = -2.0 * cosine / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process (double x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

constexpr int butterworthOrder = 8; // about 250 dB below a 220 Hz tone at 8 kHz
} // namespace

double largestStep (const std::vector<float>& signal, std::size_t first, std::size_t end)
{
    double largest = 0;

    // Starts at 1 at the earliest, because sample 0 has no predecessor and n - 1 would wrap
    // around.
    for (auto n = std::max<std::size_t> (first, 1); n < end; ++n)
        largest = std::max (largest, (double) std::abs (signal[n] - signal[n - 1]));

    return largest;
}

double highBandEnergy (const std::vector<float>& signal, double sampleRate, double cutoffHz, std::size_t first, std::size_t end)
{
    // The Butterworth poles in pairs: section k has Q = 1 / (2 sin((2k + 1) pi / 2N)).
    std::vector<HighPassSection> cascade;

    // Order 8 makes four sections, with Q from about 2.56 at k = 0 down to about 0.51 at k = 3.
    for (int k = 0; k < butterworthOrder / 2; ++k)
        cascade.emplace_back (sampleRate, cutoffHz, 1.0 / (2.0 * std::sin ((2 * k + 1) * M_PI / (2 * butterworthOrder))));

    double energy = 0;

    // Filters from sample 0 but sums from first, which keeps the filter's start-up transient out
    // of the energy.
    for (std::size_t n = 0; n < end; ++n)
    {
        double y = signal[n];

        for (auto& section : cascade)
            y = section.process (y);

        if (n >= first)
            energy += y * y;
    }

    return energy;
}

SwitchFigures compareWithSteady (const std::vector<float>& switched, const std::vector<float>& steadyBefore,
                                 const std::vector<float>& steadyAfter, double sampleRate, double highBandHz, std::size_t first,
                                 std::size_t end)
{
    const auto steadyStep = std::max (largestStep (steadyBefore, first, end), largestStep (steadyAfter, first, end));
    const auto steadyEnergy = std::max (highBandEnergy (steadyBefore, sampleRate, highBandHz, first, end),
                                        highBandEnergy (steadyAfter, sampleRate, highBandHz, first, end));
    // Energies are already squared, hence 10 and not 20 times the logarithm: 100 times the energy
    // is a rise of 20 dB.
    return { largestStep (switched, first, end) / steadyStep,
             10.0 * std::log10 (highBandEnergy (switched, sampleRate, highBandHz, first, end) / steadyEnergy) };
}

double relativeDifference (const std::vector<float>& a, const std::vector<float>& b, std::size_t first, std::size_t end)
{
    double largest = 0, peak = 0;

    for (auto n = first; n < end; ++n)
    {
        largest = std::max (largest, (double) std::abs (a[n] - b[n]));
        peak = std::max (peak, (double) std::abs (b[n]));
    }

    // When b is silent in the range there is no peak to divide by, so the absolute difference is
    // returned.
    return peak > 0 ? largest / peak : largest;
}
} // namespace emberlode_render
