#pragma once

// Our bundle as the benchmark loads it: a main-bus layout and one of its oversampling choices.

#include "BenchOptions.h"
#include "Layouts.h"
#include "PluginLoader.h"

#include <vector>

namespace emberlode_peer_bench
{
/** The texts of an oversampling factor and filter, as the plug-in's parameters show them. */
struct OversamplingChoice
{
    juce::String factor;
    juce::String filter;
};

/** Every oversampling choice, filter by filter, or only the plug-in's default one. */
std::vector<OversamplingChoice> oversamplingChoices (PluginLoader& loader, const BenchOptions& options);

/** Our plug-in in the layout with the oversampling choice set, not yet prepared. */
std::unique_ptr<juce::AudioPluginInstance> loadOurs (PluginLoader& loader, const BenchOptions& options, const Layout& layout,
                                                     const OversamplingChoice& choice, int blockSize);
} // namespace emberlode_peer_bench
