#pragma once

// The tool's jobs, one function each; every one throws ToolError on bad input.

#include "CommandLine.h"

#include <string>

namespace emberlode_render
{
/** Renders the input file, or the built-in demo, through the plug-in into the output file. */
void runRender (const Options& options);

/** Writes the built-in demo phrase itself, dry, to the output file. */
void runWriteDemoDi (const Options& options);

/** Prints every parameter with its range or choices and its default. */
void runListParameters (const Options& options);

/** Prints every factory preset's name and what it is for; needs no plug-in. */
void runListPresets();

/** Measures the plug-in's real-time factor for every oversampling choice, mono and stereo. */
void runBenchmark (const Options& options);

/** Prints how much each automated switch of channel, oversampling and cabinet clicks. */
void runSwitchClicks (const Options& options);

/** Prints what a saved state file of either form holds (its form, IR paths and saved parameter
    values) without loading the plug-in. */
void runShowState (const std::string& statePath);
} // namespace emberlode_render
