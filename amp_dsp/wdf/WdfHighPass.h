#pragma once

#include "wdft/Adaptors.h"
#include "wdft/Leaves.h"

namespace amp_dsp::wdf
{
/** First-order high-pass: an ideal voltage source over a series capacitor and resistor, read across
    the resistor. Passes its band with gain +1. T is double, or wdft::Double2 for two channels.
    The source's step is written out on the capacitor's state: the same waves as the tree under
    an ideal voltage source, without storing those of every port. */
template <typename T>
class WdfHighPassT
{
public:
    /** Builds the filter from its element values, at 48 kHz. */
    WdfHighPassT (double capacitance, double resistance);

    /** Sizes the capacitor for cutoffHz (limited to [1 Hz, 0.45 rate]) with the given resistance,
        which is written at least 10 ohm; unchanged values are not written. */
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

    /** One sample: the voltage across the resistor for source voltage v. */
    T process (T v)
    {
        // The series pair reflects the capacitor's state z (the resistor reflects 0); the source
        // sends 2 v - z back; the capacitor keeps z - share (z - (2 v - z)), the rest crosses R.
        // Both reduce to the difference d = v - z: the capacitor keeps z + 2 share d, R takes
        // (1 - share) d, two operations after v instead of five.
        const auto out = gain() * (v - capacitor.state());
        advance (v, out);
        return out;
    }

    /** The output for the next input v is gain() v + offset(): a cascade of filters is then one
        multiply-add after its input. */
    T gain() const { return 1 - series.getPort1Share(); }
    T offset() const { return -gain() * capacitor.getState(); }

    /** Takes the sample of input v and output out into the state, as process (v) does. */
    void advance (T v, [[maybe_unused]] T out)
    {
        auto& state = capacitor.state();
        state = state + 2 * series.getPort1Share() * (v - state);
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
    using Series = wdft::WDFSeriesT<T, Capacitor, Resistor>;

    static constexpr double lowestCutoffHz = 1.0;

    double rate;
    Capacitor capacitor;
    Resistor resistor;
    Series series { capacitor, resistor };
};

/** The high-pass for one channel. */
using WdfHighPass = WdfHighPassT<double>;
} // namespace amp_dsp::wdf
