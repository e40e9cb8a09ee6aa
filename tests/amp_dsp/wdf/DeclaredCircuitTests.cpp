// The filters' written-out steps follow the trees they declare, the one description of each
// circuit: a filter and a twin built alike run side by side on a loud, broad signal, the twin's
// own tree stepped by the kit (its root, its adaptors' scattering, its elements' reflections).
// Outputs and capacitor states agree to rounding, with the controls moving for the tone stack. A
// step that no longer does what its tree says fails here.
#include "amp_dsp/wdf/FirstOrderCascade.h"
#include "amp_dsp/wdf/WdfHighPass.h"
#include "amp_dsp/wdf/WdfLowPass.h"
#include "amp_dsp/wdf/WdfPassiveToneStack.h"
#include "wdft/Roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace amp_dsp::wdf
{
/** Steps a filter's declared tree by the kit's own traversal. */
struct CircuitTree
{
    /** A first-order filter's series pair under an ideal voltage source. */
    template <typename Filter>
    class FirstOrder
    {
    public:
        explicit FirstOrder (Filter& filterToStep) : filter (filterToStep), root (filterToStep.series) {}

        /** The voltage across the resistor for the high-pass, across the capacitor for the low-pass. */
        double step (double v)
        {
            root.setVoltage (v);
            root.process();

            if constexpr (std::is_same_v<Filter, WdfHighPass>)
                return filter.resistor.voltage();
            else
                return filter.capacitor.voltage();
        }

        double state() const { return filter.capacitor.getState(); }

    private:
        Filter& filter;
        wdft::IdealVoltageSourceT<double, typename Filter::Series> root;
    };

    /** The tone stack's source and capacitors around its R-type root; the output is the wiper
        voltage that the solved network gives for the ports' waves, times the make-up gain. */
    static double toneStackStep (WdfPassiveToneStack& stack, double v)
    {
        if (stack.needsUpdate)
            stack.recomputeScattering();

        stack.source.setVoltage (v);
        stack.root.process();
        double out = 0;

        for (std::size_t k = 0; k < stack.outputCoefficients.size(); ++k)
            out += stack.outputCoefficients[k] * stack.root.getPortWaves()[k];

        return out * stack.params.makeupGain;
    }
};
} // namespace amp_dsp::wdf

namespace
{
using amp_dsp::wdf::CircuitTree;

constexpr double rates[] = { 44100.0, 192000.0 };
constexpr int length = 20000;

// Chords of tones from 40 Hz to 12 kHz with steps, up to about 3 V.
double testSignal (int n, double rate)
{
    const auto t = n / rate;
    constexpr double twoPi = 6.283185307179586;
    return 1.2 * std::sin (twoPi * 40 * t) + 0.8 * std::sin (twoPi * 1100 * t) + 0.5 * std::sin (twoPi * 12000 * t)
           + ((n / 3000) % 2 == 0 ? 0.6 : -0.6);
}

/** The only capacitor state of a first-order filter. */
template <typename Filter>
double stateOf (Filter& filter)
{
    double state = 0;
    filter.forEachState ([&state] (double& s) { state = s; });
    return state;
}

/** A filter and its twin built by make, prepared at each rate and tuned to cutoff, agree sample by sample. */
template <typename Filter, typename Make>
void expectTheTreesSteps (Make&& make, double cutoff, double resistance)
{
    for (const auto rate : rates)
    {
        auto fast = make(), declared = make();

        for (auto* filter : { &fast, &declared })
        {
            filter->prepare (rate);
            filter->setCutoff (cutoff, resistance);
        }

        CircuitTree::FirstOrder<Filter> tree (declared);
        double worstOutput = 0, worstState = 0;

        for (int n = 0; n < length; ++n)
        {
            const auto v = testSignal (n, rate);
            worstOutput = std::max (worstOutput, std::abs (fast.process (v) - tree.step (v)));
            worstState = std::max (worstState, std::abs (stateOf (fast) - tree.state()));
        }

        EXPECT_LT (worstOutput, 1e-12) << "at " << rate << " Hz";
        EXPECT_LT (worstState, 1e-12) << "at " << rate << " Hz";
    }
}

TEST (DeclaredCircuit, HighPassStepsAsItsTree)
{
    expectTheTreesSteps<amp_dsp::wdf::WdfHighPass> ([] { return amp_dsp::wdf::WdfHighPass (22e-9, 1e6); }, 700.0, 100000.0);
}

TEST (DeclaredCircuit, LowPassStepsAsItsTree)
{
    expectTheTreesSteps<amp_dsp::wdf::WdfLowPass> ([] { return amp_dsp::wdf::WdfLowPass (22000.0, 1e-9); }, 5000.0, 22000.0);
}

TEST (DeclaredCircuit, AHighPassIntoALowPassStepsAsBothTreesInTurn)
{
    using amp_dsp::wdf::WdfHighPass;
    using amp_dsp::wdf::WdfLowPass;

    for (const auto rate : rates)
    {
        WdfHighPass fastHighPass (22e-9, 1e6), declaredHighPass (22e-9, 1e6);
        WdfLowPass fastLowPass (22000.0, 1e-9), declaredLowPass (22000.0, 1e-9);

        for (auto* filter : { &fastHighPass, &declaredHighPass })
        {
            filter->prepare (rate);
            filter->setCutoff (700.0, 100000.0);
        }

        for (auto* filter : { &fastLowPass, &declaredLowPass })
        {
            filter->prepare (rate);
            filter->setCutoff (5000.0, 22000.0);
        }

        CircuitTree::FirstOrder<WdfHighPass> highPassTree (declaredHighPass);
        CircuitTree::FirstOrder<WdfLowPass> lowPassTree (declaredLowPass);
        double worstOutput = 0, worstState = 0;

        for (int n = 0; n < length; ++n)
        {
            const auto v = testSignal (n, rate);
            const auto out = amp_dsp::wdf::throughBoth (fastHighPass, fastLowPass, v);
            worstOutput = std::max (worstOutput, std::abs (out - lowPassTree.step (highPassTree.step (v))));
            worstState = std::max ({ worstState, std::abs (stateOf (fastHighPass) - highPassTree.state()),
                                     std::abs (stateOf (fastLowPass) - lowPassTree.state()) });
        }

        EXPECT_LT (worstOutput, 1e-12) << "at " << rate << " Hz";
        EXPECT_LT (worstState, 1e-12) << "at " << rate << " Hz";
    }
}

TEST (DeclaredCircuit, ToneStackStepsAsItsTreeWhileItsControlsMove)
{
    using amp_dsp::wdf::WdfPassiveToneStack;

    for (const auto rate : rates)
    {
        WdfPassiveToneStack fast, declared;

        for (auto* stack : { &fast, &declared })
        {
            stack->setParams (amp_dsp::wdf::ToneStackParams::engineVoicing());
            stack->prepare (rate);
        }

        double worstOutput = 0, worstState = 0;

        for (int n = 0; n < length; ++n)
        {
            // Bass and treble sweep against each other, so the matrix is rebuilt as they move.
            const auto sweep = 0.5 + 0.5 * std::sin (n * 0.0007);

            for (auto* stack : { &fast, &declared })
                stack->setControls (sweep, 0.5, 1 - sweep);

            const auto v = testSignal (n, rate);
            worstOutput = std::max (worstOutput, std::abs (fast.process (v) - CircuitTree::toneStackStep (declared, v)));
            const auto fastCharges = fast.getCharges(), declaredCharges = declared.getCharges();

            for (std::size_t k = 0; k < fastCharges.size(); ++k)
                worstState = std::max (worstState, std::abs (fastCharges[k] - declaredCharges[k]));
        }

        EXPECT_GT (fast.getRebuildCount(), 1000);
        EXPECT_LT (worstOutput, 1e-12) << "at " << rate << " Hz";
        EXPECT_LT (worstState, 1e-12) << "at " << rate << " Hz";
    }
}
} // namespace
