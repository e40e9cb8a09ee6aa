#pragma once

#include "BenchOptions.h"
#include "PluginLoader.h"

namespace emberlode_peer_bench
{
/** Prints the real-time factors of ours and of the peer, row by row: every layout, every chosen
    oversampling choice of ours, the two plug-ins' runs interleaved. */
void printComparison (PluginLoader& loader, const BenchOptions& options);

/** Prints our slowest blocks at a small block size with every continuous parameter automated, as
    shares of the block's real-time budget. */
void printWorstBlocks (PluginLoader& loader, const BenchOptions& options);
} // namespace emberlode_peer_bench
