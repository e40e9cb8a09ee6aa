#pragma once

// Running a whole clip through a prepared plug-in, block by block, so that the result lines up
// with the input and carries the plug-in's tail.

#include "WavFile.h"

#include <functional>

namespace emberlode_host
{
class HostedPlugin;
}

namespace emberlode_render
{
/** What a render produced. */
struct RenderedAudio
{
    emberlode_host::AudioClip audio; // stereo, the input's length plus the tail
    int latencyRemoved = 0;          // samples dropped from the start
    double processingSeconds = 0.0;  // wall time spent inside the plug-in's processing
};

/** Renders a mono or stereo clip through a plug-in prepared for it with a stereo output. The
    plug-in's reported latency is rendered past the end and dropped from the start; its reported
    tail follows the input. onProgress receives the finished share, 0 to 1. */
RenderedAudio renderThrough (emberlode_host::HostedPlugin& plugin, const emberlode_host::AudioClip& input, int blockSize,
                             const std::function<void (double)>& onProgress);
} // namespace emberlode_render
