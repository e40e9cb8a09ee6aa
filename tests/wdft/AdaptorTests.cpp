// Pins down the kit's adaptors: the series adaptor adds its children's voltages (the orientation the
// filters rely on) and the parallel one shares a voltage, both conserve current, passive trees never
// gain energy, and a port-resistance change deep in a tree reaches the root.
#include "wdft/wdft.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Resistor = wdft::ResistorT<double>;
using Capacitor = wdft::CapacitorT<double>;
using Source = wdft::ResistiveVoltageSourceT<double>;
} // namespace

// The leaves' port resistances are 2200 and 1 / (2 * 10e-9 * 48000) = 1041.67 ohms, so the series
// port must show 3241.67. The test sets and reads the leaves directly, because the adaptor works
// on the very objects passed to it.
TEST (Series, ParentSeesTheSumOfChildVoltagesAndOneCurrent)
{
    Source source (2200);
    Capacitor capacitor (10e-9, 48000);
    wdft::WDFSeriesT<double, Source, Capacitor> series (source, capacitor);
    wdft::IdealVoltageSourceT<double, decltype (series)> root (series);
    EXPECT_DOUBLE_EQ (series.getPortResistance(), 2200 + capacitor.getPortResistance());

    for (int n = 0; n < 100; ++n)
    {
        // Both voltages are set before process(), so the voltages and currents read below belong
        // to the same sample.
        source.setVoltage (std::sin (0.3 * n));
        root.setVoltage (0.5 * std::cos (0.11 * n));
        root.process();
        EXPECT_NEAR (series.voltage(), source.voltage() + capacitor.voltage(), 1e-14);
        // Near 5e-4 A neighbouring doubles lie about 1e-19 apart, so 1e-18 leaves room for a few
        // roundings only.
        EXPECT_NEAR (source.current(), capacitor.current(), 1e-18);
        // The subtree as one element takes the loop current.
        EXPECT_NEAR (series.current(), source.current(), 1e-18);
    }
}

TEST (Parallel, ChildrenShareTheVoltageAndTheirCurrentsAdd)
{
    Source source (2200);
    Capacitor capacitor (10e-9, 48000);
    wdft::WDFParallelT<double, Source, Capacitor> parallel (source, capacitor);
    wdft::IdealVoltageSourceT<double, decltype (parallel)> root (parallel);
    // Conductances add in parallel: 1 / (1 / 2200 + 1 / 1041.67) = 706.9 ohms.
    EXPECT_DOUBLE_EQ (parallel.getPortResistance(), 1 / (1 / 2200.0 + 1 / capacitor.getPortResistance()));

    for (int n = 0; n < 100; ++n)
    {
        source.setVoltage (std::sin (0.3 * n));
        root.setVoltage (0.5 * std::cos (0.11 * n));
        root.process();
        EXPECT_NEAR (source.voltage(), parallel.voltage(), 1e-14);
        EXPECT_NEAR (capacitor.voltage(), parallel.voltage(), 1e-14);
        EXPECT_NEAR (source.current() + capacitor.current(), parallel.current(), 1e-18);
    }
}

TEST (Trees, PassiveNetworkWithoutSourcesNeverGainsEnergy)
{
    // Two charged capacitors discharging into resistors: the stored wave energy can only fall.
    Capacitor c1 (47e-9, 48000), c2 (100e-9, 48000);
    Resistor r1 (10000), r2 (3300);
    wdft::WDFSeriesT<double, Capacitor, Resistor> branch1 (c1, r1);
    wdft::WDFParallelT<double, decltype (branch1), Capacitor> node (branch1, c2);
    wdft::IdealVoltageSourceT<double, decltype (node)> shorted (node);
    wdft::WDFSeriesT<double, decltype (node), Resistor> loop (node, r2);
    // A capacitor keeps its last incident wave as its state, so these calls precharge the network.
    // They must come before the first storedEnergy().
    c1.incident (3.0);
    c2.incident (-1.5);

    const auto storedEnergy = [&] {
        // A wave a at port resistance R counts as a * a / R. Without the division the two
        // capacitors, at 221.6 and 104.2 ohms, could not be summed; the start value is 9 / 221.6 +
        // 2.25 / 104.2 = 0.062.
        return c1.getState() * c1.getState() / c1.getPortResistance() + c2.getState() * c2.getState() / c2.getPortResistance();
    };

    wdft::IdealVoltageSourceT<double, decltype (loop)> root (loop);
    auto previous = storedEnergy();

    for (int n = 0; n < 2000; ++n)
    {
        root.process();
        const auto now = storedEnergy();
        // The factor forgives a few roundings per sample, not a real gain.
        EXPECT_LE (now, previous * (1 + 1e-15));
        previous = now;
    }

    // This fails for a tree that merely keeps its energy. 2000 samples are about 42 ms, against RC
    // products of 0.47 ms (c1, r1) and 0.33 ms (c2, r2).
    EXPECT_LT (previous, 1e-3 * (9.0 / c1.getPortResistance()));
}

TEST (Trees, ValueChangeDeepInTheTreeReachesTheRoot)
{
    // A diode root caches terms of its port resistance; after changing a capacitor two adaptors
    // below it, the tree must behave exactly like one built with the new value.
    const auto render = [] (double couplingCapacitance, bool changeLater) {
        Source source (68000);
        // With changeLater the whole tree, diode included, is first built around 1 nF.
        Capacitor coupling (changeLater ? 1e-9 : couplingCapacitance, 96000);
        wdft::WDFSeriesT<double, Source, Capacitor> input (source, coupling);
        Resistor leak (1e6);
        Capacitor grid (120e-12, 96000);
        wdft::WDFParallelT<double, Resistor, Capacitor> gridNode (leak, grid);
        wdft::WDFParallelT<double, decltype (input), decltype (gridNode)> junction (input, gridNode);
        wdft::DiodeT<decltype (junction)> diode (junction, 1e-9, 0.11);

        // The change must follow the diode's construction, or the diode would cache the new port
        // resistance from the start and nothing would need to travel upwards.
        if (changeLater)
            coupling.setCapacitanceValue (couplingCapacitance);

        double sum = 0;

        for (int n = 0; n < 500; ++n)
        {
            source.setVoltage (5 * std::sin (0.05 * n));
            diode.process();
            // The growing weight makes the sum depend on when each voltage occurs, so errors in
            // different samples are unlikely to cancel.
            sum += gridNode.voltage() * (n + 1);
        }

        return sum;
    };

    // Exact equality is intended: once the change has arrived, both trees run the same arithmetic
    // on the same values.
    EXPECT_EQ (render (22e-9, true), render (22e-9, false));
    // A tree that ignored the change would render like the 1 nF one; this shows that such a result
    // differs audibly enough to fail the line above.
    EXPECT_NE (render (22e-9, false), render (1e-9, false));
}

namespace
{
// The adaptor takes this as a type, not an object, so the count has to be static. It leaves the
// root alone, so the matrix set by the test stays in force.
struct CountingImpedanceCalc
{
    static inline int calls = 0;

    template <typename Root>
    static void calcImpedance (Root&)
    {
        ++calls;
    }
};
} // namespace

TEST (RtypeRoot, ScattersWithTheSuppliedMatrixAndHearsPortChanges)
{
    Source source (1000);
    Capacitor c1 (1e-9, 48000), c2 (2e-9, 48000);
    wdft::RootRtypeAdaptor<double, CountingImpedanceCalc, Source, Capacitor, Capacitor> root (source, c1, c2);

    // Row i holds the weights that turn the three port waves into the wave sent to port i. The
    // matrix is not symmetric, so swapping rows and columns would give other results.
    root.setSMatrixData ({ { { 0.1, 0.2, 0.3 }, { -0.4, 0.5, 0.6 }, { 0.7, -0.8, 0.9 } } });
    c1.incident (2.0);
    c2.incident (-3.0);
    source.setVoltage (1.5);
    root.process();

    EXPECT_DOUBLE_EQ (root.getPortWaves()[0], 1.5);
    EXPECT_DOUBLE_EQ (root.getPortWaves()[1], 2.0);
    EXPECT_DOUBLE_EQ (root.getPortWaves()[2], -3.0);
    // The three results are -0.35, -1.4 and -3.25; a transposed matrix would send -2.75 to the
    // source.
    EXPECT_DOUBLE_EQ (source.getIncidentWave(), 0.1 * 1.5 + 0.2 * 2 - 0.3 * 3);
    EXPECT_DOUBLE_EQ (c1.getState(), -0.4 * 1.5 + 0.5 * 2 - 0.6 * 3);
    EXPECT_DOUBLE_EQ (c2.getState(), 0.7 * 1.5 - 0.8 * 2 - 0.9 * 3);

    // Only the difference counts, since building the root may already have called the calculator.
    const auto before = CountingImpedanceCalc::calls;
    c2.setCapacitanceValue (2e-9); // unchanged: no report
    EXPECT_EQ (CountingImpedanceCalc::calls, before);
    // Doubling the rate halves the port resistance from 5208.3 to 2604.2 ohms, which must be
    // reported exactly once.
    c2.prepare (96000);
    EXPECT_EQ (CountingImpedanceCalc::calls, before + 1);
    EXPECT_DOUBLE_EQ (root.getPortResistance<2>(), 1 / (2 * 2e-9 * 96000));
}
