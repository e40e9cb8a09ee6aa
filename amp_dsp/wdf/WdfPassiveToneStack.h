#pragma once

#include "amp_dsp/wdf/ToneStackParams.h"
#include "wdft/Leaves.h"
#include "wdft/RtypeAdaptor.h"

#include <array>
#include <cmath>

namespace amp_dsp::wdf
{
/** Passive bass/treble tone stack as a four-port R-type wave digital filter: the source and the
    three capacitors are the ports, the six resistive elements are folded into a scattering matrix
    found by nodal analysis whenever a control, a component or the rate changes. T is double, or
    wdft::Double2 for two channels through the same controls. */
template <typename T>
class WdfPassiveToneStackT
{
public:
    /** Port changes need no work of the root: the stack rebuilds its matrix itself. */
    struct NoOpImpedanceCalc
    {
        /** Does nothing. */
        template <typename Root>
        static void calcImpedance (Root&)
        {
        }
    };

    /** Builds the stack with the record defaults (make-up gain 2.8), at 48 kHz. */
    WdfPassiveToneStackT();

    /** Applies a record: element values with their limits (unchanged values not written); the
        matrix is rebuilt before the next sample. */
    void setParams (const ToneStackParams& newParams);

    /** The record last applied. */
    const ToneStackParams& getParams() const { return params; }

    /** Takes the sample rate (untrusted rates mean 48 kHz), rebuilds the matrix, clears states. */
    void prepare (double sampleRate);

    /** Clears the capacitor states and the source voltage. */
    void reset();

    /** Calls visit on every signal state (a T&). */
    template <typename Visit>
    void forEachState (Visit&& visit)
    {
        visit (trebleCapacitor.state());
        visit (bassCapacitor.state());
        visit (midCapacitor.state());
    }

    /** What a signal leaves in the network: the treble, bass and mid capacitor states. */
    using Charges = std::array<T, 3>;

    /** The capacitor states of the signal process runs on. */
    Charges getCharges() const
    {
        return { trebleCapacitor.getState(), bassCapacitor.getState(), midCapacitor.getState() };
    }

    /** Gives the signal process runs on these capacitor states. */
    void setCharges (const Charges& charges)
    {
        trebleCapacitor.state() = charges[0];
        bassCapacitor.state() = charges[1];
        midCapacitor.state() = charges[2];
    }

    /** Stores new control positions when one moved by more than the rebuild threshold. */
    void setControls (double bass, double mid, double treble)
    {
        if (std::abs (bass - bassPosition) > rebuildThreshold || std::abs (mid - midPosition) > rebuildThreshold
            || std::abs (treble - treblePosition) > rebuildThreshold)
        {
            bassPosition = bass;
            midPosition = mid;
            treblePosition = treble;
            needsUpdate = true;
        }
    }

    /** One sample: the treble-wiper voltage times the make-up gain for source voltage vs. */
    T process (T vs) { return step (vs, trebleCapacitor.state(), bassCapacitor.state(), midCapacitor.state()); }

    /** One sample of another signal through the same network, whose capacitor states are held in
        charges: the stack's own states do not move, so each signal is filtered as it would be alone. */
    T process (T vs, Charges& charges) { return step (vs, charges[0], charges[1], charges[2]); }

    /** Rebuilds the scattering matrix and output coefficients from the present values. */
    void recomputeScattering();

    /** Stored bass position, 0..1. */
    double getBassPosition() const { return bassPosition; }

    /** Stored treble position, 0..1. */
    double getTreblePosition() const { return treblePosition; }

    /** True while the matrix is stale. */
    bool isUpdatePending() const { return needsUpdate; }

    /** The six network resistances (slope, treble upper, treble lower, bass, mid, load) the last
        rebuild used. */
    const std::array<double, 6>& getNetworkResistances() const { return networkResistances; }

    /** Counts the matrix rebuilds, to show when they happen. */
    long getRebuildCount() const { return rebuildCount; }

    /** Fraction of the bass pot's track in circuit for a position: the logarithmic law or linear. */
    static double bassLaw (double position, bool logTaper);

    /** Smallest control movement that rebuilds the matrix. */
    static constexpr double rebuildThreshold = 1e-5;

private:
    friend struct CircuitTree; // steps the declared tree by the kit, to check the written-out step

    /** The conductances of the four ports, from lane 0. */
    std::array<double, 4> portConductances() const;

    /** The six network resistances for the present record and control positions, with their limits. */
    std::array<double, 6> legResistances() const;

    T step (T vs, T& trebleState, T& bassState, T& midState)
    {
        if (needsUpdate)
            recomputeScattering();

        // The root's step written out: the source reflects vs and each capacitor its state; the
        // scattered waves go back, the capacitors keep theirs and the source needs none.
        // Each wave is summed in two pairs: two operations after vs or a state instead of four.
        const auto& scattering = root.getSMatrix();
        const std::array<T, 4> a { vs, trebleState, bassState, midState };
        const auto weighted = [&a] (const auto& weights) {
            return (weights[0] * a[0] + weights[1] * a[1]) + (weights[2] * a[2] + weights[3] * a[3]);
        };
        trebleState = weighted (scattering[1]);
        bassState = weighted (scattering[2]);
        midState = weighted (scattering[3]);
        return wdft::lanes::zeroIfNotFinite (weighted (outputCoefficients) * params.makeupGain);
    }

    using Source = wdft::ResistiveVoltageSourceT<T>;
    using Capacitor = wdft::CapacitorT<T>;
    using Root = wdft::RootRtypeAdaptor<T, NoOpImpedanceCalc, Source, Capacitor, Capacitor, Capacitor>;

    ToneStackParams params;
    double rate;
    double bassPosition = 0.5;
    double midPosition = 0.5;
    double treblePosition = 0.5;
    bool needsUpdate = true;

    Source source;
    Capacitor trebleCapacitor; // input to the treble pot's top
    Capacitor bassCapacitor; // slope junction to the bass pot's top
    Capacitor midCapacitor; // slope junction to the mid leg
    Root root { source, trebleCapacitor, bassCapacitor, midCapacitor };

    std::array<T, 4> outputCoefficients {};
    std::array<double, 6> networkResistances {};
    long rebuildCount = 0;
};

/** The tone stack for one channel. */
using WdfPassiveToneStack = WdfPassiveToneStackT<double>;
} // namespace amp_dsp::wdf
