#pragma once

#include "wdft/Adaptors.h"
#include "wdft/Leaves.h"

namespace amp_dsp::wdf
{
/** First-order low-pass: an ideal voltage source over a series resistor and capacitor, read across
    the capacitor. Passes its band with gain +1. T is double, or wdft::Double2 for two channels.
    The source's step is written out on the capacitor's state: the same waves as the tree under
    an ideal voltage source, without storing those of every port. */
template <typename T>
class WdfLowPassT
{
public:
    /** Builds the filter from its element values, at 48 kHz. */
    WdfLowPassT (double resistance, double capacitance);

    /** Writes the resistance (at least 10 ohm) and sizes the capacitor for cutoffHz (limited to
        [20 Hz, 0.45 rate]) with the resistance asked for; unchanged values are not written. */
    void setCutoff (double cutoffHz, double resistance);

    /** Takes the sample rate (untrusted rates mean 48 kHz) and clears the state. */
    void prepare (double sampleRate);

    /** Clears the capacitor state. */
    void reset() { capacitor.reset(); }

    /** Calls visit on every signal state (a T&). */
    template <typename Visit>
    void forEachState (Visit&& visit)
    {
        visit (capacitor.state());
    }

    /** One sample: the voltage across the capacitor for source voltage v. */
    T process (T v)
    {
        // The series pair reflects the capacitor's state z (the resistor reflects 0); the source
        // sends 2 v - z back; the resistor takes -share (z - (2 v - z)), the capacitor the rest.
        // Its voltage reduces to (1 - share) v + share z, one multiply-add after v, and the wave it
        // receives to twice that voltage minus z.
        const auto voltage = gain() * v + offset();
        advance (v, voltage);
        return voltage;
    }

    /** The output for the next input v is gain() v + offset(): a cascade of filters is then one
        multiply-add after its input. */
    T gain() const { return 1 - series.getPort1Share(); }
    T offset() const { return series.getPort1Share() * capacitor.getState(); }

    /** Takes the sample of input v and output out into the state, as process (v) does. */
    void advance ([[maybe_unused]] T v, T out)
    {
        auto& state = capacitor.state();
        state = 2 * out - state;
    }

    /** The capacitor's value in farads. */
    T getCapacitance() const { return capacitor.getCapacitanceValue(); }

    /** The resistor's value in ohms. */
    T getResistance() const { return resistor.getResistanceValue(); }

    /** The rate in use. */
    double getRate() const { return rate; }

private:
    friend struct CircuitTree; // steps the declared tree by the kit, to check the written-out step

    using Capacitor = wdft::CapacitorT<T>;
    using Resistor = wdft::ResistorT<T>;
    using Series = wdft::WDFSeriesT<T, Resistor, Capacitor>;

    static constexpr double lowestCutoffHz = 20.0;

    double rate;
    Resistor resistor;
    Capacitor capacitor;
    Series series { resistor, capacitor };
};

/** The low-pass for one channel. */
using WdfLowPass = WdfLowPassT<double>;
} // namespace amp_dsp::wdf
