#pragma once

#include "amp_dsp/CurveMath.h"
#include "amp_dsp/ValveStageParams.h"
#include "amp_dsp/wdf/WdfHighPass.h"
#include "wdft/wdft.h"

#include <algorithm>
#include <cmath>

namespace amp_dsp
{
/** One valve gain stage: a wave-digital grid network with grid conduction, then a bias-compensated
    asymmetric transfer curve with a bright lift and an output coupling high-pass. It inverts. */
class ValveStage
{
public:
    /** Builds the stage with the class defaults applied, at 48 kHz. */
    ValveStage();

    /** Applies a record: element values (with their lower limits) and both filters' cutoffs;
        unchanged values are not written. */
    void setParams (const ValveStageParams& newParams);

    /** The record last applied, unchanged. */
    const ValveStageParams& getParams() const { return params; }

    /** Takes the sample rate (untrusted rates mean 48 kHz), re-applies the record, clears states. */
    void prepare (double sampleRate);

    /** Clears the four capacitor states. */
    void reset();

    /** One sample: the stage output for input voltage x (non-finite input counts as 0). */
    double process (double x) { return shape (settleGrid (gridDiode.reflect (driveGrid (x)))); }

    /** One sample of two independent stages, phase by phase, so that their diode solutions overlap. */
    static void processPair (ValveStage& first, double& x0, ValveStage& second, double& x1)
    {
        const auto a0 = first.driveGrid (x0);
        const auto a1 = second.driveGrid (x1);
        const auto b0 = first.gridDiode.reflect (a0);
        const auto b1 = second.gridDiode.reflect (a1);
        const auto u0 = first.settleGrid (b0);
        const auto u1 = second.settleGrid (b1);
        x0 = first.shape (u0);
        x1 = second.shape (u1);
    }

    /** The grid voltage of the last sample. */
    double getGridVoltage() const { return gridNode.voltage(); }

    /** Series resistance of the grid source in ohms, as written. */
    double getSourceResistance() const { return source.getResistanceValue(); }

    /** Coupling capacitance in farads, as written. */
    double getCouplingCapacitance() const { return couplingCapacitor.getCapacitanceValue(); }

    /** Grid-leak resistance in ohms, as written. */
    double getGridResistance() const { return gridResistor.getResistanceValue(); }

    /** Grid capacitance in farads, as written. */
    double getGridCapacitance() const { return gridCapacitor.getCapacitanceValue(); }

    /** The rate in use. */
    double getRate() const { return rate; }

    /** Static curve, inverting: tanh saturation above u = 0, a softer knee into the cutoff below. */
    double transferCurve (double u) const
    {
        if (u >= 0)
            return -params.saturationLimit * curve_math::tanh (u * slopeOverSaturation);

        const auto z = negativeSwingSlope * params.slope * -u / params.cutoffLimit;
        return params.cutoffLimit * z / curve_math::pow (1.0 + curve_math::pow (z, kneeExponent), inverseKneeExponent);
    }


    /** Limit of the grid source voltage. */
    static constexpr double maximumSourceVoltage = 24.0;

private:
    using Source = wdft::ResistiveVoltageSourceT<double>;
    using Capacitor = wdft::CapacitorT<double>;
    using Resistor = wdft::ResistorT<double>;
    using InputBranch = wdft::WDFSeriesT<double, Source, Capacitor>;
    using GridNode = wdft::WDFParallelT<double, Resistor, Capacitor>;
    using GridJunction = wdft::WDFParallelT<double, InputBranch, GridNode>;

    void updateCurveConstants();

    /** Sets the grid source for input x and returns the wave the network sends to the diode. */
    double driveGrid (double x)
    {
        if (! std::isfinite (x))
            x = 0;

        source.setVoltage (std::clamp (x * params.inputGain, -maximumSourceVoltage, maximumSourceVoltage));
        return gridJunction.reflected();
    }

    /** Sends the diode's wave down the network and returns the curve input u. */
    double settleGrid (double diodeWave)
    {
        gridJunction.incident (diodeWave);
        const auto gridVoltage = gridNode.voltage();
        return params.bias + gridVoltage + params.brightAmount * brightFilter.process (gridVoltage);
    }

    /** The curve, its rest compensation and the output coupling. */
    double shape (double u)
    {
        const auto r = outputFilter.process (transferCurve (u) + restOutputCompensation);
        return std::isfinite (r) ? r : 0.0;
    }

    static constexpr double negativeSwingSlope = 0.85; // the curve's slope below u = 0, relative to above
    static constexpr double kneeExponent = 2.2;
    static constexpr double inverseKneeExponent = 0.45454545454545453; // 1 / 2.2
    static constexpr double diodeSaturationCurrent = 1e-9; // A, grid conduction
    static constexpr double diodeThermalVoltage = 0.11; // V, times the diode count
    static constexpr double minimumSourceResistance = 1000.0;
    static constexpr double minimumCouplingCap = 1e-10;
    static constexpr double minimumGridResistance = 47000.0;
    static constexpr double minimumGridCap = 1e-11;
    static constexpr double filterResistance = 100000.0;

    ValveStageParams params;
    double rate;

    // Grid network: the driving source through the coupling capacitor, in parallel with the grid
    // leak and grid capacitance, all across the grid-conduction diode.
    Source source { minimumSourceResistance };
    Capacitor couplingCapacitor { minimumCouplingCap };
    InputBranch inputBranch { source, couplingCapacitor };
    Resistor gridResistor { minimumGridResistance };
    Capacitor gridCapacitor { minimumGridCap };
    GridNode gridNode { gridResistor, gridCapacitor };
    GridJunction gridJunction { inputBranch, gridNode };
    wdft::DiodeT<GridJunction> gridDiode { gridJunction, diodeSaturationCurrent, diodeThermalVoltage };

    wdf::WdfHighPass brightFilter;
    wdf::WdfHighPass outputFilter;

    double slopeOverSaturation = 1;
    double restOutputCompensation = 0; // cancels the curve's output at the bias point
};
} // namespace amp_dsp
