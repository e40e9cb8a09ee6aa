#pragma once

#include "amp_dsp/engine/CurveMath.h"
#include "amp_dsp/engine/PowerStageParams.h"
#include "amp_dsp/wdf/FirstOrderCascade.h"
#include "amp_dsp/wdf/WdfHighPass.h"
#include "amp_dsp/wdf/WdfLowPass.h"
#include "wdft/wdft.h"

#include <algorithm>
#include <cmath>

namespace amp_dsp
{
/** Class-A EL84 output stage: grid coupling with conduction on both half-waves, a soft limit whose
    level follows a simulated supply sag, band limiting and a DC blocker. T is double, or
    wdft::Double2 for two channels' stages with the same voicing. */
template <typename T>
class PowerStageT
{
public:
    /** Builds the stage with the class defaults, at 48 kHz. */
    PowerStageT();

    /** Applies a voicing: the three filters' cutoffs and the envelope coefficients follow it. */
    void setParams (const PowerStageParams& newParams);

    /** The voicing last applied, unchanged. */
    const PowerStageParams& getParams() const { return params; }

    /** Takes the sample rate (untrusted rates mean 48 kHz), updates the coefficients, clears states. */
    void prepare (double sampleRate);

    /** Clears the capacitor and filter states, the envelope, the feedback memory and the sag reading. */
    void reset();

    /** Calls visit on every signal state (a T&). */
    template <typename Visit>
    void forEachState (Visit&& visit)
    {
        visit (couplingCapacitor.state());
        highPass.forEachState (visit);
        lowPass.forEachState (visit);
        dcBlock.forEachState (visit);
        visit (envelope);
        visit (previousOutput);
        visit (supplyFactor);
    }

    /** One sample: the stage output (including outputGain) for the top-cut output v. */
    T process (T v)
    {
        process (&v, 1);
        return v;
    }

    /** The stage's step on values held for a run of consecutive samples; the run hands its
        states back to the stage when it ends. */
    class Run
    {
    public:
        explicit Run (PowerStageT& stageToRun)
            : stage (stageToRun),
              inputShare (stage.gridJunction.getPort1Share()),
              sumToCoupling (1 - stage.inputBranch.getPort1Share()),
              inputToCoupling (2 * stage.inputBranch.getPort1Share() - 1),
              couplingState (stage.couplingCapacitor.state()),
              supply (stage.supplyFactor),
              previous (stage.previousOutput),
              sag (stage.envelope)
        {
        }

        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        ~Run()
        {
            stage.couplingCapacitor.state() = couplingState;
            stage.supplyFactor = supply;
            stage.previousOutput = previous;
            stage.envelope = sag;
        }

        /** The diode pair's incident and reflected waves: their sum is twice the grid voltage. */
        struct GridWaves
        {
            T toDiodes, reflected;
        };

        /** The grid network's step for a source wave, written out: the source and the coupling
            capacitor's waves rise to the diode pair, its reflection returns. */
        GridWaves gridWaves (T sourceWave)
        {
            const auto fromInput = sourceWave + couplingState; // the series branch adds its children's waves
            const auto toDiodes = inputShare * fromInput; // the grid leak reflects nothing
            // The parallel junction sends each child (diode wave + its own wave) minus the child's:
            // with sum = reflected + toDiodes and toInput = sum - fromInput, the capacitor gets
            // toInput - (sourceWave - sourceShare (fromInput - toInput)), which is one
            // multiply-add after sum.
            const auto reflected = stage.gridDiodes.reflect (toDiodes);
            couplingState = sumToCoupling * (reflected + toDiodes) + (inputToCoupling * fromInput - sourceWave);
            return { toDiodes, reflected };
        }

        /** One sample: the output for the top-cut output v. */
        T step (T v)
        {
            const auto& voicing = stage.params;
            // The supply factor from the envelope of earlier samples drives the grid and sets the limit.
            supply = wdft::lanes::clamp (1.0 - voicing.sagDepth * sag, T (minimumSupplyFactor), T (1.0));
            const auto grid = gridWaves (stage.sourceVoltage (wdft::lanes::zeroIfNotFinite (v), supply, previous));

            // The grid voltage is sum / 2; the limiter's gain takes the half and depends on the
            // supply only, so it is ready before the grid voltage is, and so is its product with
            // toDiodes.
            const auto limit = supply * voicing.headroom;
            const auto halfLimiterScale = (limiterGain / 2) / wdft::lanes::max (limit, T (minimumLimitDivisor));
            const auto y = limit * curve_math::tanh (grid.reflected * halfLimiterScale + grid.toDiodes * halfLimiterScale);
            const auto bandLimited = wdf::throughBoth (stage.highPass, stage.lowPass, y);

            const auto level = wdft::lanes::min (envelopeGain * wdft::lanes::abs (y), T (maximumEnvelopeInput));
            const auto c = wdft::lanes::select (level > sag, T (stage.attackCoef), T (stage.releaseCoef));
            sag = level + c * (sag - level);
            previous = wdft::lanes::clamp (bandLimited, T (-maximumFeedbackSignal), T (maximumFeedbackSignal));
            return wdft::lanes::zeroIfNotFinite (stage.dcBlock.process (bandLimited) * voicing.outputGain);
        }

    private:
        PowerStageT& stage;
        const T inputShare;
        const T sumToCoupling, inputToCoupling; // 1 - sourceShare and 2 sourceShare - 1
        T couplingState, supply, previous, sag;
    };

    /** Consecutive samples in place, with the same results as process for each in turn. */
    void process (T* samples, std::size_t count)
    {
        Run run (*this);

        for (std::size_t i = 0; i < count; ++i)
            samples[i] = run.step (samples[i]);
    }

    /** Supply sag of the last sample in dB, of one lane: 0 with no sag, never below 20 log10 (0.55). */
    float getSagLevelDb (std::size_t lane = 0) const;

    /** The sag envelope of one lane after the last sample. */
    double getEnvelope (std::size_t lane = 0) const { return wdft::lanes::lane (envelope, lane); }

    /** Envelope coefficient while rising. */
    double getAttackCoef() const { return attackCoef; }

    /** Envelope coefficient while falling. */
    double getReleaseCoef() const { return releaseCoef; }

    /** The grid source voltage for a top-cut output v with the present supply factor. */
    T sourceVoltage (T v) const { return sourceVoltage (v, supplyFactor, previousOutput); }

    /** Limit of the drive voltage before shaping. */
    static constexpr double maximumDrive = 16.0;

private:
    friend struct CircuitTree; // steps the declared grid network by the kit, to check gridWaves

    /** The grid source voltage for v with supply factor p and the previous limited output. */
    T sourceVoltage (T v, T p, T previous) const
    {
        // Q = D / p limited to 16, then Q + e Q |Q| / (1 + |Q|): within the limit, that is
        // D (p + (1 + e) |D|) / (p (p + |D|)), one division on the sag's path instead of two.
        const auto d = sourceDriveGain * v - sourceFeedbackGain * previous;
        const auto magnitude = wdft::lanes::abs (d);
        return wdft::lanes::select (magnitude > maximumDrive * p, wdft::lanes::copysign (T (limitedSourceVoltage), d),
                                    d * (p + expansionGain * magnitude) / (p * (p + magnitude)));
    }

    /** Sets the three filters' cutoffs, the envelope coefficients and the source voltage's terms
        from params and the rate. */
    void updateCoefficients();

    using Source = wdft::ResistiveVoltageSourceT<T>;
    using Capacitor = wdft::CapacitorT<T>;
    using Resistor = wdft::ResistorT<T>;
    using InputBranch = wdft::WDFSeriesT<T, Source, Capacitor>;
    using GridJunction = wdft::WDFParallelT<T, InputBranch, Resistor>;

    static constexpr double minimumSupplyFactor = 0.55;
    static constexpr double feedbackDriveBoost = 0.65;
    static constexpr double feedbackShare = 0.55;
    static constexpr double expansionScale = 0.15;
    static constexpr double limiterGain = 2.2;
    static constexpr double minimumLimitDivisor = 0.2;
    static constexpr double envelopeGain = 1.15;
    static constexpr double maximumEnvelopeInput = 1.5;
    static constexpr double maximumFeedbackSignal = 3.0;
    static constexpr double driverResistance = 12000.0; // ohm, driving source of the output grids
    static constexpr double couplingCapacitance = 47e-9;
    static constexpr double gridLeakResistance = 100000.0;
    static constexpr double diodeSaturationCurrent = 2.5e-8; // A, grid conduction
    static constexpr double diodeThermalVoltage = 0.27; // V, times the diode count
    static constexpr double dcBlockHz = 12.0;
    static constexpr double highPassResistance = 100000.0;
    static constexpr double lowPassResistance = 10000.0;

    PowerStageParams params;
    double rate;

    // Grid network: the driver through the coupling capacitor, across the grid leak and the two
    // grid-conduction diodes of the push-pull pair.
    Source gridSource { driverResistance };
    Capacitor couplingCapacitor { couplingCapacitance };
    InputBranch inputBranch { gridSource, couplingCapacitor };
    Resistor gridResistor { gridLeakResistance };
    GridJunction gridJunction { inputBranch, gridResistor };
    wdft::DiodePairT<GridJunction> gridDiodes { gridJunction, diodeSaturationCurrent, diodeThermalVoltage };

    wdf::WdfHighPassT<T> highPass;
    wdf::WdfLowPassT<T> lowPass;
    wdf::WdfHighPassT<T> dcBlock;

    double attackCoef;
    double releaseCoef;
    // The source voltage's terms from the voicing, formed once instead of every sample.
    double sourceDriveGain = 0; // on the top-cut output
    double sourceFeedbackGain = 0; // on the previous output
    double expansionGain = 1; // 1 + e
    double limitedSourceVoltage = maximumDrive; // the magnitude above the drive's limit
    T envelope = 0;
    T previousOutput = 0;
    T supplyFactor = 1; // the sag reading is 20 log10 of it, formed only when read
};

/** The power stage for one channel. */
using PowerStage = PowerStageT<double>;
} // namespace amp_dsp
