/*
 * Sets the element values and the rate of the capacitor-resistor high-pass, and compiles it for
 * one and for two channels.
 */
#include "amp_dsp/wdf/WdfHighPass.h"

#include "amp_dsp/EngineRate.h"
#include "amp_dsp/wdf/CutoffLaw.h"

namespace amp_dsp::wdf
{
template <typename T>
WdfHighPassT<T>::WdfHighPassT (double capacitance, double resistance)
    : rate (fallbackRate), capacitor (capacitance, fallbackRate), resistor (resistance)
{
}

template <typename T>
void WdfHighPassT<T>::setCutoff (double cutoffHz, double resistance)
{
    // At 48 kHz a request for 30000 Hz becomes 21600 Hz and one for 0 Hz becomes 1 Hz, so the
    // cutoff in the capacitance formula's divisor stays above zero.
    const auto cutoff = CutoffLaw::limitCutoff (cutoffHz, lowestCutoffHz, rate);
    // The capacitor is sized for the resistance asked for, before its floor.
    capacitor.setCapacitanceValue (CutoffLaw::capacitanceFor (cutoff, resistance));
    resistor.setResistanceValue (CutoffLaw::limitResistance (resistance));
}

template <typename T>
void WdfHighPassT<T>::prepare (double sampleRate)
{
    rate = trustedRate (sampleRate);
    capacitor.prepare (rate);
    capacitor.reset();
}

template class WdfHighPassT<double>;
template class WdfHighPassT<wdft::Double2>;
} // namespace amp_dsp::wdf
