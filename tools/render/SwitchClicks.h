#pragma once

// Switches automated in the middle of a sustained tone, rendered through the bundle and measured
// against steady renders at the settings before and after: the figures by which a switch clicks.

#include <string>
#include <vector>

namespace emberlode_render
{
/** One automated switch and what it does to the tone. */
struct SwitchClick
{
    std::string parameterId;
    std::string from;
    std::string to;
    double stepRatio = 0; // largest step after the switch over the larger steady render's
    double highBandRiseDb = 0; // energy above highBandHz after the switch over the larger steady render's
    double settledDifference = 0; // at the end, the largest difference from the steady render after, relative to its peak
    double steadyDifference = 0; // the same between the two steady renders: what a switch that never happened leaves
};

/** Limits within which a switch is inaudible as a click. */
constexpr double clickStepRatioLimit = 1.3;
constexpr double clickHighBandRiseLimitDb = 20.0;
constexpr double highBandHz = 8000.0;

/** Every change of the preamp channel, of the oversampling factor (each ordered pair) and filter
    mode, and from each slot's default built-in cabinet to the others: a 220.18 Hz sine at -40 dBFS
    into both channels at 48 kHz in blocks of 512, the switch made by host automation at the block
    boundary after 1 s. Throws ToolError when the bundle cannot be run. */
std::vector<SwitchClick> measureSwitchClicks (const std::string& bundlePath);
} // namespace emberlode_render
