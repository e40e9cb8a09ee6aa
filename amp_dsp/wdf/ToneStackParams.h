#pragma once

#include "amp_dsp/FieldCount.h"

namespace amp_dsp::wdf
{
/** Component values of the passive bass/mid/treble network. The defaults are the record defaults;
    the engine's values are in engineVoicing(). */
struct ToneStackParams
{
    double sourceResistance = 38000.0; ///< ohm, output resistance of the driving stage
    double slopeResistance = 100000.0; ///< ohm
    double treblePot = 250000.0; ///< ohm, linear
    double bassPot = 250000.0; ///< ohm
    double midResistance = 6800.0; ///< ohm, fixed mid leg or mid pot
    double loadResistance = 1000000.0; ///< ohm, load on the treble wiper
    double trebleCap = 250e-12; ///< F
    double bassCap = 100e-9; ///< F
    double midCap = 47e-9; ///< F
    bool midFixed = true; ///< the mid leg is a fixed resistor rather than a pot
    bool bassLogTaper = true; ///< the bass pot follows the logarithmic law
    double makeupGain = 2.6; ///< gain after the network

    /** This amplifier's tone stack. */
    static constexpr ToneStackParams engineVoicing()
    {
        ToneStackParams voicing;
        voicing.sourceResistance = 1800.0;
        voicing.slopeResistance = 100000.0;
        voicing.treblePot = 1000000.0;
        voicing.bassPot = 1000000.0;
        voicing.midResistance = 10000.0;
        voicing.loadResistance = 1000000.0;
        voicing.trebleCap = 50e-12;
        voicing.bassCap = 22e-9;
        voicing.midCap = 22e-9;
        voicing.midFixed = true;
        voicing.bassLogTaper = true;
        voicing.makeupGain = 2.4;
        return voicing;
    }
};

static_assert (amp_dsp::fieldCount<ToneStackParams>() == 12, "the voicing gives every field its value: a new field needs one there");
} // namespace amp_dsp::wdf
