#pragma once

#include "wdft/wdft.h"

namespace amp_dsp::wdf
{
/** First-order high-pass: an ideal voltage source over a series capacitor and resistor, read across
    the resistor. Passes its band with gain +1. */
class WdfHighPass
{
public:
    /** Builds the filter from its element values, at 48 kHz. */
    WdfHighPass (double capacitance, double resistance);

    /** Sizes the capacitor for cutoffHz (limited to [1 Hz, 0.45 rate]) with the given resistance,
        which is written at least 10 ohm; unchanged values are not written. */
    void setCutoff (double cutoffHz, double resistance);

    /** Takes the sample rate (untrusted rates mean 48 kHz) and clears the state. */
    void prepare (double sampleRate);

    /** Clears the capacitor state. */
    void reset() { capacitor.reset(); }

    /** One sample: the voltage across the resistor for source voltage v. */
    double process (double v)
    {
        source.setVoltage (v);
        source.process();
        return resistor.voltage();
    }

    /** The capacitor's value in farads. */
    double getCapacitance() const { return capacitor.getCapacitanceValue(); }

    /** The resistor's value in ohms. */
    double getResistance() const { return resistor.getResistanceValue(); }

    /** The rate in use. */
    double getRate() const { return rate; }

private:
    using Capacitor = wdft::CapacitorT<double>;
    using Resistor = wdft::ResistorT<double>;
    using Series = wdft::WDFSeriesT<double, Capacitor, Resistor>;

    static constexpr double lowestCutoffHz = 1.0;

    double rate;
    Capacitor capacitor;
    Resistor resistor;
    Series series { capacitor, resistor };
    wdft::IdealVoltageSourceT<double, Series> source { series };
};
} // namespace amp_dsp::wdf
