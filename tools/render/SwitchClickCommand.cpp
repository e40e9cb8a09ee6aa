/*
 * Measures the switches of the plug-in named in the options and prints one table row for each,
 * below a legend of the test signal and limits. Measuring finishes before the first line is
 * printed, so an error there leaves no partial table.
 */
#include "Commands.h"

#include "PluginLocator.h"
#include "SwitchClicks.h"

#include <cstdio>

namespace emberlode_render
{
void runSwitchClicks (const Options& options)
{
    const auto clicks = measureSwitchClicks (locatePlugin (options.render.pluginPath));

    std::printf ("switches automated in a 220.18 Hz sine at -40 dBFS, 48000 Hz, block 512, against steady renders\n");
    std::printf ("a click: a step over %.1fx the steady one's, or energy above %.0f Hz over +%.0f dB; at the end, the\n"
                 "largest difference from the steady render after the switch, and between the two steady renders\n\n",
                 clickStepRatioLimit, highBandHz, clickHighBandRiseLimitDb);
    std::printf ("%-16s %-44s %8s %11s %9s %9s\n", "parameter", "switch", "step", "above 8k", "settled", "unswitched");

    for (const auto& click : clicks)
    {
        // Either figure alone is enough, and a value exactly at its limit passes: 1.1x with +25 dB
        // is marked. The settled and unswitched differences are only shown.
        const auto clicked = click.stepRatio > clickStepRatioLimit || click.highBandRiseDb > clickHighBandRiseLimitDb;
        const auto change = click.from + " -> " + click.to;
        std::printf ("%-16s %-44s %7.2fx %+8.1f dB %9.1e %9.1e%s\n", click.parameterId.c_str(), change.c_str(), click.stepRatio,
                     click.highBandRiseDb, click.settledDifference, click.steadyDifference, clicked ? "  CLICK" : "");
    }
}
} // namespace emberlode_render
