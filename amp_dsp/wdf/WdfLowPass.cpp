/*
 * Sets the element values and the rate of the resistor-capacitor low-pass, and compiles it for one
 * and for two channels.
 */
#include "amp_dsp/wdf/WdfLowPass.h"

#include "amp_dsp/EngineRate.h"
#include "amp_dsp/wdf/CutoffLaw.h"

namespace amp_dsp::wdf
{
template <typename T>
WdfLowPassT<T>::WdfLowPassT (double resistance, double capacitance)
    : rate (fallbackRate), resistor (resistance), capacitor (capacitance, fallbackRate)
{
}

template <typename T>
void WdfLowPassT<T>::setCutoff (double cutoffHz, double resistance)
{
    const auto cutoff = CutoffLaw::limitCutoff (cutoffHz, lowestCutoffHz, rate);
    resistor.setResistanceValue (CutoffLaw::limitResistance (resistance));
    // The capacitor is sized for the resistance asked for, before its floor.
    capacitor.setCapacitanceValue (CutoffLaw::capacitanceFor (cutoff, resistance));
}

template <typename T>
void WdfLowPassT<T>::prepare (double sampleRate)
{
    // The capacitance keeps the value found under the previous rate, so call setCutoff after a
    // rate change to apply the 0.45 limit of the new one.
    rate = trustedRate (sampleRate);
    capacitor.prepare (rate);
    capacitor.reset();
}

template class WdfLowPassT<double>;
template class WdfLowPassT<wdft::Double2>;
} // namespace amp_dsp::wdf
