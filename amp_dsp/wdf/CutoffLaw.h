#pragma once

#include <algorithm>

namespace amp_dsp::wdf
{
/** How the first-order filters turn a cutoff and a resistance into element values. */
struct CutoffLaw
{
    /** Highest cutoff, as a fraction of the rate: the bilinear warp stays small below it. */
    static constexpr double maximumCutoffFraction = 0.45;

    /** Smallest resistance written to a filter's resistor. */
    static constexpr double minimumResistance = 10.0;

    /** Smallest capacitance written to a filter's capacitor. */
    static constexpr double minimumCapacitance = 1e-12;

    /** The cutoff limited to [lowest, 0.45 rate]. */
    static double limitCutoff (double cutoffHz, double lowestHz, double rate)
    {
        const auto highest = maximumCutoffFraction * rate;
        return cutoffHz > highest ? highest : std::max (cutoffHz, lowestHz);
    }

    /** C = 1 / (2 pi f R), at least minimumCapacitance. */
    static double capacitanceFor (double cutoffHz, double resistance)
    {
        constexpr double twoPi = 6.283185307179586476925;
        return std::max (1.0 / (twoPi * cutoffHz * resistance), minimumCapacitance);
    }

    /** The resistance actually written, at least minimumResistance. */
    static double limitResistance (double resistance) { return std::max (resistance, minimumResistance); }
};
} // namespace amp_dsp::wdf
