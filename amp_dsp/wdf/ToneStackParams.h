#pragma once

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
    static ToneStackParams engineVoicing()
    {
        return { 1800.0, 100000.0, 1000000.0, 1000000.0, 10000.0, 1000000.0, 50e-12, 22e-9, 22e-9, true, true, 2.4 };
    }
};
} // namespace amp_dsp::wdf
