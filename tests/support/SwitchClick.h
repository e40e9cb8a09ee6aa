#pragma once

// What a listener hears of a switch in a sustained tone: a click shows as a sample-to-sample step
// larger than the tone's own, and as a burst of energy high above the tone's partials. Both are
// measured on a switched render against steady renders at the setting before and after.
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace emberlode_test
{
/** The largest |x[n] - x[n - 1]| for n in [first, end). */
inline double largestStep (const std::vector<float>& signal, std::size_t first, std::size_t end)
{
    double largest = 0;

    for (auto n = std::max<std::size_t> (first, 1); n < end; ++n)
        largest = std::max (largest, (double) std::abs (signal[n] - signal[n - 1]));

    return largest;
}

/** Energy of the signal above cutoffHz over [first, end): an eighth-order Butterworth high-pass
    runs over the whole signal, so its own start has settled long before first. */
inline double highBandEnergy (const std::vector<float>& signal, double rate, double cutoffHz, std::size_t first,
                              std::size_t end)
{
    constexpr int order = 8; // 250 dB below a 220 Hz tone at 8 kHz
    auto sections = juce::dsp::FilterDesign<double>::designIIRHighpassHighOrderButterworthMethod (cutoffHz, rate, order);
    std::vector<juce::dsp::IIR::Filter<double>> cascade;

    for (auto* coefficients : sections)
        cascade.emplace_back (coefficients);

    double energy = 0;

    for (std::size_t n = 0; n < end; ++n)
    {
        double y = signal[n];

        for (auto& section : cascade)
            y = section.processSample (y);

        if (n >= first)
            energy += y * y;
    }

    return energy;
}

/** A switch as heard over [first, end): its largest step relative to the larger of the steady
    renders' largest steps, and its energy above highBandHz in dB over the larger steady one's. */
struct SwitchClick
{
    double stepRatio;
    double highBandRiseDb;
};

inline SwitchClick measureSwitch (const std::vector<float>& switched, const std::vector<float>& steadyBefore,
                                  const std::vector<float>& steadyAfter, double rate, double highBandHz,
                                  std::size_t first, std::size_t end)
{
    const auto steadyStep = std::max (largestStep (steadyBefore, first, end), largestStep (steadyAfter, first, end));
    const auto steadyEnergy = std::max (highBandEnergy (steadyBefore, rate, highBandHz, first, end),
                                        highBandEnergy (steadyAfter, rate, highBandHz, first, end));
    const auto switchedEnergy = highBandEnergy (switched, rate, highBandHz, first, end);
    return { largestStep (switched, first, end) / steadyStep, 10 * std::log10 (switchedEnergy / steadyEnergy) };
}
} // namespace emberlode_test
