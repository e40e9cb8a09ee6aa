#pragma once

#include "amp_dsp/CurveMath.h"
#include "amp_dsp/PowerStageParams.h"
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

    /** The voicing; write it, then call updateCoefficients. */
    PowerStageParams params;

    /** Sets the three filters' cutoffs and the envelope coefficients from params and the rate. */
    void updateCoefficients();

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
    T process (T v) { return finish (gridDiodes.reflect (driveGrid (v))); }

    /** Supply sag of the last sample in dB, of one lane: 0 with no sag, never below 20 log10 (0.55). */
    float getSagLevelDb (std::size_t lane = 0) const;

    /** The sag envelope of one lane after the last sample. */
    double getEnvelope (std::size_t lane = 0) const { return wdft::lanes::lane (envelope, lane); }

    /** Envelope coefficient while rising. */
    double getAttackCoef() const { return attackCoef; }

    /** Envelope coefficient while falling. */
    double getReleaseCoef() const { return releaseCoef; }

    /** The grid source voltage for a top-cut output v with the present supply factor. */
    T sourceVoltage (T v) const
    {
        const auto driven = ((1.0 + feedbackDriveBoost * params.feedback) * params.drive * v
                             - feedbackShare * params.feedback * previousOutput)
                            / supplyFactor;
        const auto q = wdft::lanes::clamp (driven, T (-maximumDrive), T (maximumDrive));
        const auto magnitude = wdft::lanes::abs (q);
        return q + expansionScale * params.expansion * q * magnitude / (1.0 + magnitude);
    }

    /** Limit of the drive voltage before shaping. */
    static constexpr double maximumDrive = 16.0;

private:
    /** Supply factor from the envelope of earlier samples, the grid source from v; returns the wave
        the network sends to the diodes. */
    T driveGrid (T v)
    {
        v = wdft::lanes::zeroIfNotFinite (v);
        supplyFactor = wdft::lanes::clamp (1.0 - params.sagDepth * envelope, T (minimumSupplyFactor), T (1.0));
        gridSource.setVoltage (sourceVoltage (v));
        return gridJunction.reflected();
    }

    /** Sends the diodes' wave down, then limit, band limit, envelope, feedback memory, DC blocker. */
    T finish (T diodeWave)
    {
        gridJunction.incident (diodeWave);
        const auto limit = supplyFactor * params.headroom;
        // The gain depends only on the supply, so it is ready before the grid voltage is.
        const auto limiterScale = limiterGain / wdft::lanes::max (limit, T (minimumLimitDivisor));
        const auto y = limit * curve_math::tanh (gridResistor.voltage() * limiterScale);
        const auto bandLimited = lowPass.process (highPass.process (y));

        const auto level = wdft::lanes::min (envelopeGain * wdft::lanes::abs (y), T (maximumEnvelopeInput));
        const auto c = wdft::lanes::select (level > envelope, T (attackCoef), T (releaseCoef));
        envelope = (1.0 - c) * level + c * envelope;
        previousOutput = wdft::lanes::clamp (bandLimited, T (-maximumFeedbackSignal), T (maximumFeedbackSignal));
        return wdft::lanes::zeroIfNotFinite (dcBlock.process (bandLimited) * params.outputGain);
    }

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
    T envelope = 0;
    T previousOutput = 0;
    T supplyFactor = 1; // the sag reading is 20 log10 of it, formed only when read
};

/** The power stage for one channel. */
using PowerStage = PowerStageT<double>;
} // namespace amp_dsp
