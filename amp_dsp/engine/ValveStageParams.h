#pragma once

namespace amp_dsp
{
/** Component values and voicing of one valve gain stage. The defaults are the class defaults; the
    engine's three voicings are below. */
struct ValveStageParams
{
    double sourceResistance = 68000.0; ///< ohm, plate resistance of the stage driving the grid
    double couplingCap = 22e-9; ///< F, coupling capacitor into the grid
    double gridResistance = 1000000.0; ///< ohm, grid leak
    double gridCap = 150e-12; ///< F, grid capacitance (Miller and wiring)
    double outputHighPassHz = 18.0; ///< Hz, output coupling high-pass
    double inputGain = 4.5; ///< gain from the stage input to the grid source
    double saturationLimit = 1.15; ///< V, output limit of the positive grid swing
    double cutoffLimit = 1.45; ///< V, output limit of the negative grid swing
    double bias = 0.14; ///< V, operating point on the curve
    double slope = 1.0; ///< small-signal gain of the curve
    double brightHighPassHz = 140.0; ///< Hz, corner of the bright lift
    double brightAmount = 0.25; ///< share of the high-passed grid voltage added back

    /** The "Pentode" channel's stage. */
    static ValveStageParams pentode() { return { 68000.0, 47e-9, 1000000.0, 55e-12, 22.0, 5.6, 1.05, 1.32, 0.16, 1.45, 160.0, 0.32 }; }

    /** The first stage of the "Dual Triode" channel. */
    static ValveStageParams firstTriode() { return { 68000.0, 22e-9, 1000000.0, 120e-12, 28.0, 3.2, 1.2, 1.48, 0.13, 1.05, 220.0, 0.36 }; }

    /** The second stage of the "Dual Triode" channel. */
    static ValveStageParams secondTriode() { return { 100000.0, 22e-9, 470000.0, 130e-12, 24.0, 2.1, 1.15, 1.42, 0.14, 1.05, 180.0, 0.25 }; }
};
} // namespace amp_dsp
