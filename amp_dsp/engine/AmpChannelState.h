#pragma once

#include "amp_dsp/engine/PowerStage.h"
#include "amp_dsp/engine/ValveStage.h"
#include "amp_dsp/wdf/WdfHighPass.h"
#include "amp_dsp/wdf/WdfLowPass.h"
#include "amp_dsp/wdf/WdfPassiveToneStack.h"

namespace amp_dsp
{
/** The control values of one engine sample, after the parameter laws; shared by both channels. */
struct AmpControls
{
    double drive = 0; ///< preamp drive
    double master = 0; ///< master gain
    double topCutHz = 0; ///< top-cut frequency before its limits
    double bass = 0; ///< bass position, 0..1
    double treble = 0; ///< treble position, 0..1
    double crossfade = 0; ///< 0 = "Pentode", 1 = "Dual Triode"
    double triodeShare = 0; ///< the dual-triode path's share of the mix; the pentode path has the rest
};

/** The complete amplifier of the audio channels, computed together: lane k of every wave is audio
    channel k. T is wdft::Double2 for two channels, whose lanes are identical and independent
    amplifiers, or double for one. The valve and power stages are open, as the netlist's members,
    for the engine to run them stage by stage over a chunk; the tone stack, top cut and DC blocker
    are reached through the steps below. */
template <typename T>
class AmpChannelStateT
{
public:
    /** One lane per audio channel. */
    using Wave = T;

    /** Builds the stages with their class defaults and the engine's element values for the filters. */
    AmpChannelStateT();

    /** Applies the amplifier's voicing to every stage. */
    void applyVoicing();

    /** Prepares every stage for the engine rate and clears them. */
    void prepare (double sampleRate);

    /** Clears all signal state; parameters and element values stay. */
    void reset();

    /** Calls visit on every signal state (a T&). */
    template <typename Visit>
    void forEachState (Visit&& visit)
    {
        pentodeStage.forEachState (visit);
        triodeStage1.forEachState (visit);
        triodeStage2.forEachState (visit);
        toneStack.forEachState (visit);

        for (auto& charge : triodeFadeCharges)
            visit (charge);

        topCut.forEachState (visit);
        power.forEachState (visit);
        outputHighPass.forEachState (visit);
    }

    /** True when the "Pentode" path runs at this crossfade. */
    static bool pentodeActive (double crossfade) { return crossfade < pentodeFadedOut; }

    /** True when the "Dual Triode" path runs at this crossfade. */
    static bool triodeActive (double crossfade) { return crossfade > triodeFadedOut; }

    /** Gain between the two dual-triode stages. */
    static constexpr double interstageGain = 1.35;

    /** Gives the tone stack and the top cut the sample's control positions; what did not move
        writes nothing. */
    void applyFilterControls (const AmpControls& controls)
    {
        toneStack.setControls (controls.bass, toneStackMidPosition, controls.treble);

        if (controls.topCutHz != appliedTopCutHz)
        {
            // An unchanged frequency would write nothing, so it is not even recomputed.
            topCut.setCutoff (controls.topCutHz, topCutResistance);
            appliedTopCutHz = controls.topCutHz;
        }
    }

    /** True when both paths ran at the last sample: part of what a signal leaves, which a state
        taking over another's signal takes too. */
    bool isCrossfading() const { return crossfading; }
    void setCrossfading (bool bothPathsRan) { crossfading = bothPathsRan; }

    /** Keeps a tone-stack state per path while both run: call it before the mix of every sample
        in which both paths may run, and before a run of samples with one path. */
    void followCrossfade (double crossfade)
    {
        const auto bothPaths = pentodeActive (crossfade) && triodeActive (crossfade);

        if (bothPaths != crossfading)
            changeCrossfade (bothPaths, crossfade);
    }

    /** The mix of the active paths before the master volume, with the filter controls applied;
        the tone stack runs once per active path, pentode first. While both run, each path goes
        through it on states of its own, as it would alone; bothPathsMayRun false leaves that out
        for runs of samples in which one path runs. */
    template <bool bothPathsMayRun>
    T mixPaths (T pentodeOut, T triodeOut, const AmpControls& controls)
    {
        const auto h = controls.crossfade;
        const auto triodeShare = controls.triodeShare;
        T s = 0.0;

        if (pentodeActive (h))
            s = (toneStackShare * toneStack.process (pentodeOut) + bypassShare * pentodeOut) * (1 - triodeShare);

        if (triodeActive (h))
        {
            const auto toned = bothPathsMayRun && crossfading ? toneStack.process (triodeOut, triodeFadeCharges)
                                                              : toneStack.process (triodeOut);
            s = s + toned * triodeShare;
        }

        return s;
    }

    /** Master volume and top cut for the mixed preamp signal s, with the filter controls applied. */
    T applyTopCut (T s, const AmpControls& controls) { return wdft::lanes::zeroIfNotFinite (topCut.process (s * controls.master)); }

    /** The final DC blocker for the power-stage output. */
    T blockDc (T powered) { return outputHighPass.process (wdft::lanes::zeroIfNotFinite (powered)); }

    /** The single stage of the "Pentode" channel. */
    ValveStageT<T> pentodeStage;
    /** First stage of the "Dual Triode" channel. */
    ValveStageT<T> triodeStage1;
    /** Second stage of the "Dual Triode" channel. */
    ValveStageT<T> triodeStage2;
    /** Power amplifier and supply sag. */
    PowerStageT<T> power;

private:
    void changeCrossfade (bool bothPaths, double crossfade);

    // Shared by both channels; while they crossfade its own states are the pentode path's.
    wdf::WdfPassiveToneStackT<T> toneStack;
    // The dual-triode path's tone-stack states while the channels crossfade.
    typename wdf::WdfPassiveToneStackT<T>::Charges triodeFadeCharges {};
    wdf::WdfLowPassT<T> topCut; // the "Top Cut" control
    wdf::WdfHighPassT<T> outputHighPass; // final DC blocker

    static constexpr double toneStackMidPosition = 0.5; // the engine has no mid control
    static constexpr double topCutResistance = 22000.0; // ohm, of the top-cut low-pass

    static constexpr double pentodeFadedOut = 0.999; // the pentode path runs below this crossfade
    static constexpr double triodeFadedOut = 0.001; // the dual-triode path runs above this crossfade
    static constexpr double toneStackShare = 0.55; // of the pentode path through the tone stack
    static constexpr double bypassShare = 0.45; // of the pentode path around it
    double appliedTopCutHz; // the top-cut frequency last written, NaN when none is
    bool crossfading = false; // both paths ran at the last sample
};

/** Both audio channels of a stereo block. */
using AmpChannelState = AmpChannelStateT<wdft::Double2>;

/** The one channel of a mono block: a lane for a silent second channel would cost as much again. */
using MonoChannelState = AmpChannelStateT<double>;
} // namespace amp_dsp
