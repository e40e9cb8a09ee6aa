// Pins down the R-type tone stack: its response equals the circuit's own (nodal analysis in the
// s-domain under the bilinear map), the pot laws and 100-ohm floors, the 1e-5 rebuild threshold,
// decay of DC, a matrix built for the prepared rate, two runs per sample acting as two samples, and
// a second signal on capacitor states of its own filtered as it would be alone.
#include "amp_dsp/wdf/WdfPassiveToneStack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>

namespace
{
using amp_dsp::wdf::ToneStackParams;
using amp_dsp::wdf::WdfPassiveToneStack;
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// Controls and params are set before prepare, and the mid control is fixed at 0.5, so the callers
// vary bass, treble and rate alone. PotValues reads the network resistances straight from this
// stack, which means they have to be up to date before any sample is processed.
std::unique_ptr<WdfPassiveToneStack> engineStack (double rate, double bass, double treble)
{
    auto stack = std::make_unique<WdfPassiveToneStack>();
    stack->setParams (ToneStackParams::engineVoicing());
    stack->setControls (bass, 0.5, treble);
    stack->prepare (rate);
    return stack;
}

// V(OUT) / V(source) of the circuit with capacitor admittances s C, s = j 2 fs tan (w / 2), from a
// direct complex solve of the node equations (nodes IN, TT, SJ, BT, MT, OUT).
Complex circuitResponse (const ToneStackParams& p, const std::array<double, 6>& r, double f, double rate)
{
    // The tangent gives the analog frequency that the bilinear map assigns to f, so f must stay
    // below half the rate. At 12 kHz and 192 kHz, 2 * rate * tan (pi / 16) is about 76382 rad/s
    // against 75398 for 2 pi f. Without the warp the comparison would be off by 1.3 percent in
    // frequency there.
    const Complex s (0, 2 * rate * std::tan (pi * f / rate));
    // Six node equations, with column 6 holding the injected source current.
    std::array<std::array<Complex, 7>, 6> m {};
    constexpr size_t ground = 99; // not a node of the matrix
    // Adds one branch to the nodal matrix: its admittance joins the diagonal of each end and is
    // subtracted from the two cross terms. A branch to ground touches one diagonal only, because
    // ground is the zero-volt reference and has no row; the index 99 must therefore never reach m.
    const auto add = [&m] (size_t from, size_t to, Complex y) {
        m[from][from] += y;
        if (to != ground)
        {
            m[to][to] += y;
            m[from][to] -= y;
            m[to][from] -= y;
        }
    };
    const auto gSource = 1 / p.sourceResistance;
    add (0, ground, gSource);
    // The source in series with its resistance is replaced by its Norton equivalent: a current of
    // 1 V times gSource into node IN, with gSource from IN to ground.
    m[0][6] = gSource; // the source voltage of 1 V behind its resistance
    add (0, 1, s * p.trebleCap);
    // The r indices follow the order slope, treble upper, treble lower, bass, mid, load, the same
    // as getNetworkResistances. A changed order there would silently wire a different circuit
    // here.
    add (0, 2, 1 / r[0]);
    add (2, 3, s * p.bassCap);
    add (2, 4, s * p.midCap);
    add (1, 5, 1 / r[1]);
    add (5, 3, 1 / r[2]);
    add (3, 4, 1 / r[3]);
    add (4, ground, 1 / r[4]);
    add (5, ground, 1 / r[5]);

    // Gauss-Jordan elimination: each column is cleared above and below its diagonal, which leaves
    // a diagonal matrix, so OUT can be read from row 5 alone without back-substitution. Rows are
    // not exchanged, so every pivot has to be nonzero.
    for (size_t c = 0; c < 6; ++c)
        for (size_t row = 0; row < 6; ++row)
            if (row != c)
            {
                // The factor is taken before the inner loop, since that loop's first pass, k = c,
                // sets m[row][c] to zero. Starting at c is enough because the pivot row is already
                // zero to its left.
                const auto factor = m[row][c] / m[c][c];
                for (size_t k = c; k < 7; ++k)
                    m[row][k] -= factor * m[c][k];
            }

    return m[5][6] / m[5][5];
}

Complex measuredResponse (WdfPassiveToneStack& stack, double f, double rate)
{
    // Correlates the output with a rotating phasor, so the result carries phase as well as
    // magnitude. It advances the stack's state by one and a half seconds of signal.
    const auto w = 2 * pi * f / rate;
    // One second lets the start-up transient die away before half a second is measured. In that
    // half second the mirror term at 2f turns exactly f times, so it sums to zero for a whole
    // number of hertz.
    const int settle = static_cast<int> (rate), measure = static_cast<int> (rate / 2);
    Complex sum = 0;

    for (int n = 0; n < settle + measure; ++n)
    {
        const auto y = stack.process (std::cos (w * n));
        if (n >= settle)
            sum += y * std::exp (Complex (0, -w * n));
    }

    // A cosine splits evenly between +f and -f, so the average holds half the response and is
    // doubled.
    return 2.0 * sum / double (measure);
}

struct ResponseCase
{
    double bass, treble, frequency, rate;
};

class ToneStackResponse : public ::testing::TestWithParam<ResponseCase>
{
};
} // namespace

TEST_P (ToneStackResponse, MatchesTheCircuitsNodalSolution)
{
    const auto c = GetParam();
    auto stack = engineStack (c.rate, c.bass, c.treble);
    // The expected value uses the stack's own leg resistances, so this test isolates the
    // scattering and the capacitors from the pot laws, which PotValues checks. The nodal solution
    // has no gain stage, hence the separate make-up gain.
    const auto expected = circuitResponse (ToneStackParams::engineVoicing(), stack->getNetworkResistances(), c.frequency, c.rate)
                          * ToneStackParams::engineVoicing().makeupGain;
    const auto measured = measuredResponse (*stack, c.frequency, c.rate);
    // The complex difference is bounded, so a phase error fails even when the magnitude is right.
    // The 1e-5 term keeps the limit usable where the response is strongly attenuated.
    EXPECT_NEAR (std::abs (measured - expected), 0, 2e-3 * std::abs (expected) + 1e-5)
        << "measured " << measured << " expected " << expected;
}

INSTANTIATE_TEST_SUITE_P (ControlsAndFrequencies, ToneStackResponse,
                          ::testing::Values (ResponseCase { 0.5, 0.6, 100, 96000 }, ResponseCase { 0.5, 0.6, 1000, 96000 },
                                             ResponseCase { 0.5, 0.6, 6000, 96000 }, ResponseCase { 0.0, 1.0, 300, 48000 },
                                             ResponseCase { 1.0, 0.0, 80, 192000 }, ResponseCase { 1.0, 0.0, 12000, 192000 }));

TEST (ToneStack, BassAndTrebleShapeTheResponse)
{
    // Each level comes from a new stack, so no capacitor charge carries over between settings.
    const auto level = [] (double bass, double treble, double f) {
        auto stack = engineStack (48000, bass, treble);
        return std::abs (measuredResponse (*stack, f, 48000));
    };

    EXPECT_GT (level (1.0, 0.5, 80), 2 * level (0.0, 0.5, 80));
    EXPECT_GT (level (0.5, 1.0, 6000), 2 * level (0.5, 0.0, 6000));
}

struct PotCase
{
    double bass, treble;
    std::array<double, 6> resistances; // slope, treble upper, treble lower, bass, mid, load
};

class PotValues : public ::testing::TestWithParam<PotCase>
{
};

TEST_P (PotValues, LegsFollowTheLawsWithTheir100OhmFloor)
{
    const auto c = GetParam();
    auto stack = engineStack (48000, c.bass, c.treble);

    // The tolerance is relative: 1e-4 ohm on a 100 ohm leg, about 1 ohm on a 1 Mohm leg.
    for (std::size_t k = 0; k < c.resistances.size(); ++k)
        EXPECT_NEAR (stack->getNetworkResistances()[k], c.resistances[k], 1e-6 * c.resistances[k]) << "leg " << k;
}

// The 100 ohms are added to each pot leg, not applied as a clamp: half of the 1 Mohm treble pot
// gives 500100. At half travel the logarithmic bass law gives about 0.1585 of 1 Mohm, so that leg
// is about 158608 ohms.
INSTANTIATE_TEST_SUITE_P (Positions, PotValues,
                          ::testing::Values (PotCase { 0.0, 1.0, { 100000, 100, 1000100, 100, 10000, 1000000 } },
                                             PotCase { 0.5, 0.5, { 100000, 500100, 500100, (std::pow (10.0, 0.725) - 1) / (std::pow (10.0, 1.45) - 1) * 1e6 + 100, 10000, 1000000 } },
                                             PotCase { 1.0, 0.0, { 100000, 1000100, 100, 1000100, 10000, 1000000 } }));

TEST (ToneStack, BassLawIsLogarithmicOrLinear)
{
    EXPECT_NEAR (WdfPassiveToneStack::bassLaw (0.5, true), 0.1585, 1e-4);
    EXPECT_EQ (WdfPassiveToneStack::bassLaw (0.0, true), 0.0);
    EXPECT_NEAR (WdfPassiveToneStack::bassLaw (1.0, true), 1.0, 1e-15);
    // A position beyond 1 is limited to 1 before or by the law.
    EXPECT_NEAR (WdfPassiveToneStack::bassLaw (2.0, true), 1.0, 1e-15);
    EXPECT_EQ (WdfPassiveToneStack::bassLaw (0.3, false), 0.3);
}

TEST (ToneStack, RebuildsOnlyWhenAControlMovesByMoreThan1e5)
{
    auto stack = engineStack (48000, 0.5, 0.5);
    // The first sample carries out any pending rebuild, so the count taken next is a steady
    // baseline.
    stack->process (0.1);
    const auto rebuilds = stack->getRebuildCount();

    // A move of 5e-6 is below the threshold: it causes no rebuild and is not stored either, so the
    // reported position stays at 0.5.
    stack->setControls (0.5 + 5e-6, 0.5, 0.5);
    stack->process (0.1);
    EXPECT_EQ (stack->getRebuildCount(), rebuilds);
    EXPECT_EQ (stack->getBassPosition(), 0.5);

    // An accepted move is only marked as pending; the rebuild happens in the next process call.
    stack->setControls (0.5 + 2e-5, 0.5, 0.5);
    EXPECT_TRUE (stack->isUpdatePending());
    stack->process (0.1);
    EXPECT_EQ (stack->getRebuildCount(), rebuilds + 1);
    EXPECT_EQ (stack->getBassPosition(), 0.5 + 2e-5);

    // Bass repeats its accepted value, so the single extra rebuild comes from treble alone.
    stack->setControls (0.5 + 2e-5, 0.5, 0.5 - 2e-5);
    stack->process (0.1);
    EXPECT_EQ (stack->getRebuildCount(), rebuilds + 2);
}

TEST (ToneStack, ConstantInputDecaysToZero)
{
    auto stack = engineStack (96000, 0.5, 0.6);
    double peak = 0, last = 0;

    // Every path from the source to the output crosses a capacitor, so a constant input must fade
    // out; three seconds cover the slowest decay.
    for (int n = 0; n < 96000 * 3; ++n)
    {
        last = stack->process (1.0);
        peak = std::max (peak, std::abs (last));
    }

    // The peak check keeps a stack that is silent throughout from passing.
    EXPECT_GT (peak, 0.1);
    EXPECT_LT (std::abs (last), 1e-6);
}

TEST (ToneStack, FirstSampleAfterPrepareUsesTheNewRate)
{
    auto stack = engineStack (48000, 0.3, 0.7);

    // Leaves charges and a 48 kHz matrix behind, so the exact match below requires prepare to
    // clear the first and replace the second.
    for (int n = 0; n < 100; ++n)
        stack->process (std::sin (0.1 * n));

    stack->prepare (192000);
    auto fresh = engineStack (192000, 0.3, 0.7);

    for (int n = 0; n < 100; ++n)
        EXPECT_EQ (stack->process (std::sin (0.05 * n)), fresh->process (std::sin (0.05 * n)));
}

TEST (ToneStack, TwoRunsInOneSampleActAsTwoSamples)
{
    auto a = engineStack (96000, 0.5, 0.6);
    auto b = engineStack (96000, 0.5, 0.6);

    for (int n = 0; n < 200; ++n)
    {
        // Stack a takes both inputs before b sees either, and b then takes them in the same order;
        // exact equality shows that only the order of calls matters.
        const auto first = a->process (std::sin (0.07 * n));
        const auto second = a->process (0.5 * std::cos (0.05 * n));
        EXPECT_EQ (first, b->process (std::sin (0.07 * n)));
        EXPECT_EQ (second, b->process (0.5 * std::cos (0.05 * n)));
    }
}

TEST (ToneStack, ASecondSignalOnStatesOfItsOwnIsFilteredAsAlone)
{
    // The stack and a copy of its states filter two signals side by side, as two stacks would:
    // each result is bit for bit that of a stack that saw only its own signal.
    auto both = engineStack (96000, 0.3, 0.7);
    auto first = engineStack (96000, 0.3, 0.7);
    auto second = engineStack (96000, 0.3, 0.7);
    const auto firstSignal = [] (int n) { return std::sin (0.07 * n); };
    const auto secondSignal = [] (int n) { return -0.8 * std::sin (0.05 * n + 1); };

    // Builds up nonzero charges, so the copy taken next starts from a state that matters.
    for (int n = 0; n < 300; ++n)
        EXPECT_EQ (both->process (firstSignal (n)), first->process (firstSignal (n)));

    // From here the second signal lives in this local copy, which the two-argument process
    // advances in place. The comparison stack starts from the same charges.
    auto charges = both->getCharges();
    second->setCharges (charges);

    // The calls alternate on one stack, so a leak of either signal's charges into the other would
    // break the exact match.
    for (int n = 300; n < 900; ++n)
    {
        EXPECT_EQ (both->process (firstSignal (n)), first->process (firstSignal (n))) << n;
        EXPECT_EQ (both->process (secondSignal (n), charges), second->process (secondSignal (n))) << n;
    }

    // Handing the second signal's states to the stack continues it without a seam.
    both->setCharges (charges);

    for (int n = 900; n < 1000; ++n)
        EXPECT_EQ (both->process (secondSignal (n)), second->process (secondSignal (n))) << n;
}

TEST (ToneStack, ResetClearsStateAndParamsKeepTheirLimits)
{
    auto stack = engineStack (48000, 0.5, 0.5);

    for (int n = 0; n < 100; ++n)
        stack->process (1.0);

    stack->reset();
    // The network is linear, so any charge left after reset would show as a nonzero output for
    // zero input.
    EXPECT_EQ (stack->process (0.0), 0.0);

    // Slope and mid are raised to 100 ohms and load to 1000. The sample processed after setParams
    // lets a pending rebuild take place before the legs are read.
    ToneStackParams tiny = ToneStackParams::engineVoicing();
    tiny.slopeResistance = 1;
    tiny.loadResistance = 1;
    tiny.midResistance = 0;
    stack->setParams (tiny);
    stack->process (0.0);
    EXPECT_EQ (stack->getNetworkResistances()[0], 100.0);
    EXPECT_EQ (stack->getNetworkResistances()[4], 100.0);
    EXPECT_EQ (stack->getNetworkResistances()[5], 1000.0);
}

TEST (ToneStack, FreshStackHoldsTheRecordDefaultsWithItsOwnMakeupGain)
{
    WdfPassiveToneStack stack;
    EXPECT_EQ (stack.getParams().sourceResistance, 38000.0);
    EXPECT_EQ (stack.getParams().makeupGain, 2.8);
    // A stack that was never prepared has no matrix yet, so its first rebuild must still be
    // pending.
    EXPECT_TRUE (stack.isUpdatePending());
}
