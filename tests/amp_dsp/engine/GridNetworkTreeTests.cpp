// The valve and power stages' grid networks, written out for speed, follow the trees the stages
// declare, the one description of each circuit: a stage and a twin built alike take the same
// source voltages, from silence through grid conduction on both half-waves, the twin's own tree
// stepped by the kit (its source, its adaptors' scattering, its diode root). Grid voltages and
// capacitor states agree to rounding, for every voicing and at a base and an oversampled rate. A
// written-out step that no longer does what its tree says fails here.
#include "amp_dsp/engine/PowerStage.h"
#include "amp_dsp/engine/ValveStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace amp_dsp
{
/** Steps a stage's declared grid network by the kit's own traversal, and its written-out step. */
struct CircuitTree
{
    struct Step
    {
        double gridVoltage;
        std::vector<double> states; // the network's capacitors
    };

    static Step declared (ValveStage& stage, double sourceVoltage)
    {
        stage.source.setVoltage (sourceVoltage);
        stage.gridDiode.process();
        return { stage.gridJunction.voltage(), { stage.couplingCapacitor.getState(), stage.gridCapacitor.getState() } };
    }

    static Step writtenOut (ValveStage& stage, double sourceVoltage)
    {
        double voltage = 0;
        {
            ValveStage::Run run (stage);
            voltage = run.gridSum (sourceVoltage) / 2;
        }
        return { voltage, { stage.couplingCapacitor.getState(), stage.gridCapacitor.getState() } };
    }

    static Step declared (PowerStage& stage, double sourceVoltage)
    {
        stage.gridSource.setVoltage (sourceVoltage);
        stage.gridDiodes.process();
        return { stage.gridJunction.voltage(), { stage.couplingCapacitor.getState() } };
    }

    static Step writtenOut (PowerStage& stage, double sourceVoltage)
    {
        double voltage = 0;
        {
            PowerStage::Run run (stage);
            const auto waves = run.gridWaves (sourceVoltage);
            voltage = (waves.toDiodes + waves.reflected) / 2;
        }
        return { voltage, { stage.couplingCapacitor.getState() } };
    }
};
} // namespace amp_dsp

namespace
{
using amp_dsp::CircuitTree;

constexpr double rates[] = { 48000.0, 192000.0 };
constexpr int length = 40000;

// Swells of a low and a high tone up to peak volts, with rests of silence between them.
double sourceVoltage (int n, double rate, double peak)
{
    const auto t = n / rate;
    constexpr double twoPi = 6.283185307179586;
    const auto swell = std::max (0.0, std::sin (twoPi * 3 * t));
    return peak * swell * (0.7 * std::sin (twoPi * 110 * t) + 0.3 * std::sin (twoPi * 2500 * t));
}

struct Worst
{
    double gridVoltage = 0, state = 0, peakGridVoltage = 0;
};

template <typename Stage>
Worst compare (Stage& fast, Stage& declared, double rate, double peak)
{
    Worst worst;

    for (int n = 0; n < length; ++n)
    {
        const auto v = sourceVoltage (n, rate, peak);
        const auto a = CircuitTree::writtenOut (fast, v);
        const auto b = CircuitTree::declared (declared, v);
        worst.gridVoltage = std::max (worst.gridVoltage, std::abs (a.gridVoltage - b.gridVoltage));
        worst.peakGridVoltage = std::max (worst.peakGridVoltage, std::abs (b.gridVoltage));

        for (std::size_t k = 0; k < a.states.size(); ++k)
            worst.state = std::max (worst.state, std::abs (a.states[k] - b.states[k]));
    }

    return worst;
}

void expectAgreement (const Worst& worst, const char* what, double rate)
{
    EXPECT_LT (worst.gridVoltage, 1e-11) << what << " at " << rate << " Hz";
    EXPECT_LT (worst.state, 1e-11) << what << " at " << rate << " Hz";
    // The swells drive the grid well into conduction.
    EXPECT_GT (worst.peakGridVoltage, 0.5) << what << " at " << rate << " Hz";
}

TEST (GridNetworkTree, EachValveStageVoicingStepsAsItsTree)
{
    using amp_dsp::ValveStageParams;
    const std::pair<const char*, ValveStageParams> voicings[] = {
        { "pentode", ValveStageParams::pentode() },
        { "first triode", ValveStageParams::firstTriode() },
        { "second triode", ValveStageParams::secondTriode() },
    };

    for (const auto& [name, voicing] : voicings)
        for (const auto rate : rates)
        {
            amp_dsp::ValveStage fast, declared;

            for (auto* stage : { &fast, &declared })
            {
                stage->setParams (voicing);
                stage->prepare (rate);
            }

            expectAgreement (compare (fast, declared, rate, amp_dsp::ValveStage::maximumSourceVoltage), name, rate);
        }
}

TEST (GridNetworkTree, PowerStageStepsAsItsTree)
{
    for (const auto rate : rates)
    {
        amp_dsp::PowerStage fast, declared;

        for (auto* stage : { &fast, &declared })
        {
            stage->setParams (amp_dsp::PowerStageParams::engineVoicing());
            stage->prepare (rate);
        }

        expectAgreement (compare (fast, declared, rate, amp_dsp::PowerStage::maximumDrive), "power stage", rate);
    }
}
} // namespace
