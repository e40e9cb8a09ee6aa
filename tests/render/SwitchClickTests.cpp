// Switching the preamp channel, the oversampling factor or filter mode, or either slot's built-in
// cabinet by host automation in the middle of a sustained tone does not click, through the built
// bundle: the largest step stays within 1.3 times the steady renders' and the energy above 8 kHz
// within 20 dB of theirs. Each switch really happens: the render ends on the steady sound of the
// new setting, far closer to it than the two steady renders are to each other.
#include "SwitchClicks.h"

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (SwitchClicks, NoAutomatedSwitchClicks)
{
    const emberlode_host::HostRuntime runtime;
    const auto clicks = emberlode_render::measureSwitchClicks (EMBERLODE_VST3_BUNDLE);

    std::set<std::string> switched;

    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.parameterId + ": " + click.from + " -> " + click.to);
        switched.insert (click.parameterId);
        EXPECT_LE (click.stepRatio, emberlode_render::clickStepRatioLimit);
        EXPECT_LE (click.highBandRiseDb, emberlode_render::clickHighBandRiseLimitDb);
        EXPECT_LT (click.settledDifference, 0.01 * click.steadyDifference);
    }

    EXPECT_EQ (switched, (std::set<std::string> { "tarnel_channel", "os_factor", "os_mode", "ir_a_stock", "ir_b_stock" }));
    EXPECT_EQ (clicks.size(), 2u + 6u + 2u + 2u + 2u);
}
} // namespace
