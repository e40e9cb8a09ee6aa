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
    level follows a simulated supply sag, band limiting and a DC blocker. */
class PowerStage
{
public:
    /** Builds the stage with the class defaults, at 48 kHz. */
    PowerStage();

    /** The voicing; write it, then call updateCoefficients. */
    PowerStageParams params;

    /** Sets the three filters' cutoffs and the envelope coefficients from params and the rate. */
    void updateCoefficients();

    /** Takes the sample rate (untrusted rates mean 48 kHz), updates the coefficients, clears states. */
    void prepare (double sampleRate);

    /** Clears the capacitor and filter states, the envelope, the feedback memory and the sag reading. */
    void reset();

    /** One sample: the stage output (including outputGain) for the top-cut output v. */
    double process (double v) { return finish (gridDiodes.reflect (driveGrid (v))); }

    /** One sample of two independent stages, phase by phase, so that their diode solutions overlap. */
    static void processPair (PowerStage& first, double& v0, PowerStage& second, double& v1)
    {
        const auto a0 = first.driveGrid (v0);
        const auto a1 = second.driveGrid (v1);
        const auto b0 = first.gridDiodes.reflect (a0);
        const auto b1 = second.gridDiodes.reflect (a1);
        v0 = first.finish (b0);
        v1 = second.finish (b1);
    }

    /** Supply sag of the last sample in dB: 0 with no sag, never below 20 log10 (0.55). */
    float getSagLevelDb() const;

    /** The sag envelope after the last sample. */
    double getEnvelope() const { return envelope; }

    /** Envelope coefficient while rising. */
    double getAttackCoef() const { return attackCoef; }

    /** Envelope coefficient while falling. */
    double getReleaseCoef() const { return releaseCoef; }

    /** The grid source voltage for a top-cut output v with the present supply factor. */
    double sourceVoltage (double v) const
    {
        const auto driven = ((1.0 + feedbackDriveBoost * params.feedback) * params.drive * v
                             - feedbackShare * params.feedback * previousOutput)
                            / supplyFactor;
        const auto q = std::clamp (driven, -maximumDrive, maximumDrive);
        const auto magnitude = std::abs (q);
        return q + expansionScale * params.expansion * q * magnitude / (1.0 + magnitude);
    }

    /** Limit of the drive voltage before shaping. */
    static constexpr double maximumDrive = 16.0;

private:
    /** Supply factor from the envelope of earlier samples, the grid source from v; returns the wave
        the network sends to the diodes. */
    double driveGrid (double v)
    {
        if (! std::isfinite (v))
            v = 0;

        supplyFactor = std::clamp (1.0 - params.sagDepth * envelope, minimumSupplyFactor, 1.0);
        gridSource.setVoltage (sourceVoltage (v));
        return gridJunction.reflected();
    }

    /** Sends the diodes' wave down, then limit, band limit, envelope, feedback memory, DC blocker. */
    double finish (double diodeWave)
    {
        gridJunction.incident (diodeWave);
        const auto limit = supplyFactor * params.headroom;
        // The gain depends only on the supply, so it is ready before the grid voltage is.
        const auto limiterScale = limiterGain / std::max (limit, minimumLimitDivisor);
        const auto y = limit * curve_math::tanh (gridResistor.voltage() * limiterScale);
        const auto bandLimited = lowPass.process (highPass.process (y));

        const auto level = std::min (envelopeGain * std::abs (y), maximumEnvelopeInput);
        const auto c = level > envelope ? attackCoef : releaseCoef;
        envelope = (1.0 - c) * level + c * envelope;
        previousOutput = std::clamp (bandLimited, -maximumFeedbackSignal, maximumFeedbackSignal);

        const auto r = dcBlock.process (bandLimited) * params.outputGain;
        return std::isfinite (r) ? r : 0.0;
    }

    using Source = wdft::ResistiveVoltageSourceT<double>;
    using Capacitor = wdft::CapacitorT<double>;
    using Resistor = wdft::ResistorT<double>;
    using InputBranch = wdft::WDFSeriesT<double, Source, Capacitor>;
    using GridJunction = wdft::WDFParallelT<double, InputBranch, Resistor>;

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

    wdf::WdfHighPass highPass;
    wdf::WdfLowPass lowPass;
    wdf::WdfHighPass dcBlock;

    double attackCoef;
    double releaseCoef;
    double envelope = 0;
    double previousOutput = 0;
    double supplyFactor = 1; // the sag reading is 20 log10 of it, formed only when read
};
} // namespace amp_dsp
