// Pins down that every leaf and root of the kit obeys its element law: for a sweep of incident
// waves, the voltage (a + b) / 2 and current (a - b) / (2 R) seen at its port satisfy the element's
// equation.
#include "wdft/wdft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Source = wdft::ResistiveVoltageSourceT<double>;

std::vector<double> incidentSweep()
{
    std::vector<double> waves;

    for (double magnitude = 1e-4; magnitude < 40; magnitude *= 1.05)
    {
        waves.push_back (magnitude);
        waves.push_back (-magnitude);
    }

    waves.push_back (0);
    return waves;
}
} // namespace

TEST (Leaves, ResistorReflectsNothingSoVoltageIsRTimesCurrent)
{
    wdft::ResistorT<double> resistor (4700);

    for (const auto a : incidentSweep())
    {
        resistor.reflected();
        resistor.incident (a);
        EXPECT_NEAR (resistor.voltage(), 4700 * resistor.current(), 1e-12 * std::abs (a));
    }
}

TEST (Leaves, ResistiveSourceHoldsVoltageMinusDropAcrossItsResistance)
{
    Source source (1200);
    source.setVoltage (0.75);

    for (const auto a : incidentSweep())
    {
        source.reflected();
        source.incident (a);
        // Current flows into the element: v = V + R i.
        EXPECT_NEAR (source.voltage() - 1200 * source.current(), 0.75, 1e-12 * (1 + std::abs (a)));
    }
}

TEST (Leaves, CapacitorFollowsTheBilinearIntegrator)
{
    constexpr double capacitance = 33e-9, rate = 96000;
    wdft::CapacitorT<double> capacitor (capacitance, rate);
    EXPECT_DOUBLE_EQ (capacitor.getPortResistance(), 1 / (2 * capacitance * rate));

    double previousVoltage = 0, previousCurrent = 0;
    double a = 0.3;

    for (int n = 0; n < 200; ++n)
    {
        a = std::sin (1.7 * n) + 0.2 * a; // an arbitrary wave sequence
        capacitor.reflected();
        capacitor.incident (a);
        // (i[n] + i[n-1]) / 2 = C (v[n] - v[n-1]) * 2 fs / 2: the trapezoidal rule.
        EXPECT_NEAR (capacitor.current() + previousCurrent, 2 * capacitance * rate * (capacitor.voltage() - previousVoltage), 1e-15);
        previousVoltage = capacitor.voltage();
        previousCurrent = capacitor.current();
    }
}

TEST (Roots, IdealSourceHoldsItsPortAtTheSetVoltage)
{
    Source drive (680);
    wdft::IdealVoltageSourceT<double, Source> root (drive);

    for (const auto a : incidentSweep())
    {
        drive.setVoltage (a);
        root.setVoltage (0.42);
        root.process();
        EXPECT_NEAR (drive.voltage(), 0.42, 1e-15 * (1 + std::abs (a)));
    }
}

struct DiodeCase
{
    double portResistance, saturationCurrent, thermalVoltage;
};

class DiodeRootLaw : public ::testing::TestWithParam<DiodeCase>
{
};

TEST_P (DiodeRootLaw, DiodeCurrentFollowsShockley)
{
    const auto c = GetParam();
    Source drive (c.portResistance);
    wdft::DiodeT<Source> diode (drive, c.saturationCurrent, c.thermalVoltage);

    for (const auto a : incidentSweep())
    {
        drive.setVoltage (a); // the source reflects its voltage, so the diode receives a
        diode.process();
        const auto diodeCurrent = -drive.current();
        const auto law = c.saturationCurrent * std::expm1 (drive.voltage() / c.thermalVoltage);
        // Reading the current from two waves of size a costs a rounding of about 1e-16 a / R.
        const auto readingRounding = 4e-16 * std::abs (a) / c.portResistance;
        EXPECT_NEAR (diodeCurrent, law, 1e-9 * (std::abs (law) + c.saturationCurrent) + readingRounding) << "a = " << a;
    }
}

TEST_P (DiodeRootLaw, DiodePairCurrentFollowsSinhWithinItsStatedError)
{
    const auto c = GetParam();
    Source drive (c.portResistance);
    wdft::DiodePairT<Source> pair (drive, c.saturationCurrent, c.thermalVoltage);
    const auto smallSignalError = 0.5 * std::pow (c.portResistance * c.saturationCurrent / c.thermalVoltage, 2);

    for (const auto a : incidentSweep())
    {
        drive.setVoltage (a);
        pair.process();
        const auto pairCurrent = -drive.current();
        const auto law = 2 * c.saturationCurrent * std::sinh (drive.voltage() / c.thermalVoltage);
        const auto readingRounding = 4e-16 * std::abs (a) / c.portResistance;
        EXPECT_NEAR (pairCurrent, law, (6e-7 + 2 * smallSignalError) * std::abs (law) + readingRounding) << "a = " << a;
        if (a != 0)
        {
            EXPECT_EQ (pairCurrent > 0, a > 0) << "a = " << a;
        }
    }
}

// The valve grid and power-stage grid networks, and a stiffer case.
INSTANTIATE_TEST_SUITE_P (Networks, DiodeRootLaw,
                          ::testing::Values (DiodeCase { 2.0e4, 1e-9, 0.11 },
                                             DiodeCase { 1.2e4, 2.5e-8, 0.27 },
                                             DiodeCase { 500.0, 1e-12, 0.025 }));

TEST (Roots, DiodePairIsOddAndSilentAtZero)
{
    Source drive (1.2e4);
    wdft::DiodePairT<Source> pair (drive, 2.5e-8, 0.27);

    drive.setVoltage (0);
    pair.process();
    EXPECT_EQ (drive.getIncidentWave(), 0.0);

    for (const auto a : incidentSweep())
    {
        drive.setVoltage (a);
        pair.process();
        const auto up = drive.getIncidentWave();
        drive.setVoltage (-a);
        pair.process();
        EXPECT_EQ (drive.getIncidentWave(), -up);
    }
}
