#pragma once

#include "amp_dsp/FieldCount.h"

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
    static constexpr ValveStageParams pentode()
    {
        ValveStageParams voicing;
        voicing.sourceResistance = 68000.0;
        voicing.couplingCap = 47e-9;
        voicing.gridResistance = 1000000.0;
        voicing.gridCap = 55e-12;
        voicing.outputHighPassHz = 22.0;
        voicing.inputGain = 5.6;
        voicing.saturationLimit = 1.05;
        voicing.cutoffLimit = 1.32;
        voicing.bias = 0.16;
        voicing.slope = 1.45;
        voicing.brightHighPassHz = 160.0;
        voicing.brightAmount = 0.32;
        return voicing;
    }

    /** The first stage of the "Dual Triode" channel. */
    static constexpr ValveStageParams firstTriode()
    {
        ValveStageParams voicing;
        voicing.sourceResistance = 68000.0;
        voicing.couplingCap = 22e-9;
        voicing.gridResistance = 1000000.0;
        voicing.gridCap = 120e-12;
        voicing.outputHighPassHz = 28.0;
        voicing.inputGain = 3.2;
        voicing.saturationLimit = 1.2;
        voicing.cutoffLimit = 1.48;
        voicing.bias = 0.13;
        voicing.slope = 1.05;
        voicing.brightHighPassHz = 220.0;
        voicing.brightAmount = 0.36;
        return voicing;
    }

    /** The second stage of the "Dual Triode" channel. */
    static constexpr ValveStageParams secondTriode()
    {
        ValveStageParams voicing;
        voicing.sourceResistance = 100000.0;
        voicing.couplingCap = 22e-9;
        voicing.gridResistance = 470000.0;
        voicing.gridCap = 130e-12;
        voicing.outputHighPassHz = 24.0;
        voicing.inputGain = 2.1;
        voicing.saturationLimit = 1.15;
        voicing.cutoffLimit = 1.42;
        voicing.bias = 0.14;
        voicing.slope = 1.05;
        voicing.brightHighPassHz = 180.0;
        voicing.brightAmount = 0.25;
        return voicing;
    }
};

static_assert (fieldCount<ValveStageParams>() == 12, "each voicing gives every field its value: a new field needs one in each");
} // namespace amp_dsp
