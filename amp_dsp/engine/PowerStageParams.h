#pragma once

#include "amp_dsp/FieldCount.h"

namespace amp_dsp
{
/** Voicing of the class-A power stage. The defaults are the class defaults; the engine's values are
    in engineVoicing(). */
struct PowerStageParams
{
    double drive = 1.2; ///< gain from the top-cut output into the stage
    double headroom = 1.1; ///< V, output limit at full supply
    double expansion = 0.04; ///< weight of the level-dependent gain term
    double feedback = 0.45; ///< negative-feedback amount
    double sagDepth = 0.3; ///< how far the envelope pulls the supply down
    double sagAttackMs = 10.0; ///< ms, envelope time constant while rising
    double sagReleaseMs = 110.0; ///< ms, envelope time constant while falling
    double lowPassHz = 9500.0; ///< Hz, output low-pass
    double highPassHz = 42.0; ///< Hz, output high-pass
    double outputGain = 1.0; ///< gain after the DC blocker

    /** The EL84 stage of this amplifier, without negative feedback. */
    static constexpr PowerStageParams engineVoicing()
    {
        PowerStageParams voicing;
        voicing.drive = 1.45;
        voicing.headroom = 0.9;
        voicing.expansion = 0.14;
        voicing.feedback = 0.0;
        voicing.sagDepth = 0.34;
        voicing.sagAttackMs = 7.5;
        voicing.sagReleaseMs = 85.0;
        voicing.lowPassHz = 10400.0;
        voicing.highPassHz = 52.0;
        voicing.outputGain = 1.05;
        return voicing;
    }
};

static_assert (fieldCount<PowerStageParams>() == 10, "the voicing gives every field its value: a new field needs one there");
} // namespace amp_dsp
