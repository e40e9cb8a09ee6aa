#pragma once

#include "amp_dsp/engine/CurveMath.h"
#include "amp_dsp/engine/SkewedSteps.h"
#include "amp_dsp/engine/ValveStageParams.h"
#include "amp_dsp/wdf/WdfHighPass.h"
#include "wdft/wdft.h"

#include <algorithm>
#include <cmath>

namespace amp_dsp
{
/** One valve gain stage: a wave-digital grid network with grid conduction, then a bias-compensated
    asymmetric transfer curve with a bright lift and an output coupling high-pass. It inverts.
    T is double, or wdft::Double2 for two channels' stages with the same record. */
template <typename T>
class ValveStageT
{
public:
    /** Builds the stage with the class defaults applied, at 48 kHz. */
    ValveStageT();

    /** Applies a record: element values (with their lower limits) and both filters' cutoffs;
        unchanged values are not written. */
    void setParams (const ValveStageParams& newParams);

    /** The record last applied, unchanged. */
    const ValveStageParams& getParams() const { return params; }

    /** Takes the sample rate (untrusted rates mean 48 kHz), re-applies the record, clears states. */
    void prepare (double sampleRate);

    /** Clears the four capacitor states and the grid voltage reading. */
    void reset();

    /** Calls visit on every signal state (a T&). */
    template <typename Visit>
    void forEachState (Visit&& visit)
    {
        visit (couplingCapacitor.state());
        visit (gridCapacitor.state());
        brightFilter.forEachState (visit);
        outputFilter.forEachState (visit);
        visit (gridVoltage);
    }

    /** One sample: the stage output for input voltage x (non-finite input counts as 0). */
    T process (T x)
    {
        process (&x, 1);
        return x;
    }

    /** The stage's two steps on values held for a run of consecutive samples: settle solves the
        grid network for the next sample and gives the curve's input, shape turns that into the
        output. The run hands its states back to the stage when it ends. */
    class Run
    {
    public:
        explicit Run (ValveStageT& stageToRun)
            : stage (stageToRun),
              inputShare (stage.gridJunction.getPort1Share()),
              gridStateShare (stage.gridJunction.getPort2Share() * stage.gridNode.getPort2Share()),
              sumToCoupling (1 - stage.inputBranch.getPort1Share()),
              inputToCoupling (2 * stage.inputBranch.getPort1Share() - 1),
              couplingState (stage.couplingCapacitor.state()),
              gridState (stage.gridCapacitor.state()),
              voltage (stage.gridVoltage)
        {
        }

        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        ~Run()
        {
            stage.couplingCapacitor.state() = couplingState;
            stage.gridCapacitor.state() = gridState;
            stage.gridVoltage = voltage;
        }

        /** The grid network's step for a source wave, written out: the waves rise from the
            source and the capacitors through the adaptors to the diode, and its reflection
            returns. Gives twice the grid voltage. */
        T gridSum (T sourceWave)
        {
            const auto fromInput = sourceWave + couplingState; // the series branch adds its children's waves
            // The grid node sends its capacitor's share of the state: the grid leak reflects nothing.
            const auto toDiode = inputShare * fromInput + gridStateShare * gridState;
            // The parallel junction sends each child (diode wave + its own wave) minus the child's:
            // with toInput = sum - fromInput, the coupling capacitor gets toInput - (sourceWave -
            // sourceShare (fromInput - toInput)), which is one multiply-add after sum.
            const auto sum = stage.gridDiode.reflect (toDiode) + toDiode;
            couplingState = sumToCoupling * sum + (inputToCoupling * fromInput - sourceWave);
            gridState = sum - gridState;
            return sum;
        }

        /** The network's step for input x, and the curve's input from the grid voltage. */
        T settle (T x)
        {
            voltage = gridSum (stage.sourceVoltage (x)) / 2;
            return stage.params.bias + voltage + stage.params.brightAmount * stage.brightFilter.process (voltage);
        }

        /** The output for a curve input from settle, in the order settle gave them. */
        T shape (T curveInput) { return stage.shape (curveInput); }

    private:
        ValveStageT& stage;
        const T inputShare;
        const T gridStateShare; // the junction's share of the grid node times the node's of its capacitor
        const T sumToCoupling, inputToCoupling; // 1 - sourceShare and 2 sourceShare - 1
        T couplingState, gridState, voltage;
    };

    /** Consecutive samples in place, with the same results as process for each in turn. */
    void process (T* samples, std::size_t count)
    {
        // The grid network runs one sample ahead of the curve: the processor then overlaps each
        // sample's curve with the next sample's diode solution, the recursion that sets the pace,
        // instead of holding that back behind it.
        Run run (*this);
        T curveInputs[2]; // of the sample being shaped and of the one just settled
        runSkewed (
            count, [&] (std::size_t i) { curveInputs[i % 2] = run.settle (samples[i]); },
            [&] (std::size_t i) { samples[i] = run.shape (curveInputs[i % 2]); });
    }

    /** The grid voltage of the last sample. */
    T getGridVoltage() const { return gridVoltage; }

    /** Series resistance of the grid source in ohms, as written. */
    T getSourceResistance() const { return source.getResistanceValue(); }

    /** Coupling capacitance in farads, as written. */
    T getCouplingCapacitance() const { return couplingCapacitor.getCapacitanceValue(); }

    /** Grid-leak resistance in ohms, as written. */
    T getGridResistance() const { return gridResistor.getResistanceValue(); }

    /** Grid capacitance in farads, as written. */
    T getGridCapacitance() const { return gridCapacitor.getCapacitanceValue(); }

    /** The rate in use. */
    double getRate() const { return rate; }

    /** Static curve, inverting: tanh saturation above u = 0, a softer knee into the cutoff below.
        Lanes on different sides compute both halves and select. */
    T transferCurve (T u) const
    {
        const auto positive = u >= T (0);

        if (wdft::lanes::allOf (positive))
            return saturatingHalf (u);

        if (! wdft::lanes::anyOf (positive))
            return cutoffHalf (u);

        return wdft::lanes::select (positive, saturatingHalf (u), cutoffHalf (u));
    }

    /** Limit of the grid source voltage. */
    static constexpr double maximumSourceVoltage = 24.0;

private:
    friend struct CircuitTree; // steps the declared grid network by the kit, to check gridSum

    using Source = wdft::ResistiveVoltageSourceT<T>;
    using Capacitor = wdft::CapacitorT<T>;
    using Resistor = wdft::ResistorT<T>;
    using InputBranch = wdft::WDFSeriesT<T, Source, Capacitor>;
    using GridNode = wdft::WDFParallelT<T, Resistor, Capacitor>;
    using GridJunction = wdft::WDFParallelT<T, InputBranch, GridNode>;

    void updateCurveConstants();

    /** The grid source's voltage for input x: non-finite input counts as 0, the result is limited. */
    T sourceVoltage (T x) const
    {
        return wdft::lanes::clamp (wdft::lanes::zeroIfNotFinite (x) * params.inputGain, T (-maximumSourceVoltage),
                                   T (maximumSourceVoltage));
    }

    /** The curve, its rest compensation and the output coupling. */
    T shape (T u) { return wdft::lanes::zeroIfNotFinite (outputFilter.process (transferCurve (u) + restOutputCompensation)); }

    /** The curve for u >= 0. */
    T saturatingHalf (T u) const { return -params.saturationLimit * curve_math::tanh (u * slopeOverSaturation); }

    /** The curve for u < 0. */
    T cutoffHalf (T u) const { return params.cutoffLimit * curve_math::knee (-u * kneeScale); }

    static constexpr double negativeSwingSlope = 0.85; // the curve's slope below u = 0, relative to above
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

    wdf::WdfHighPassT<T> brightFilter;
    wdf::WdfHighPassT<T> outputFilter;

    double slopeOverSaturation = 1;
    double kneeScale = 1; // from -u to the knee's argument: 0.85 slope / cutoff limit
    double restOutputCompensation = 0; // cancels the curve's output at the bias point
    T gridVoltage = 0; // of the last sample
};

/** The valve stage for one channel. */
using ValveStage = ValveStageT<double>;
} // namespace amp_dsp
