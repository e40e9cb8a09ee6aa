#pragma once

// Running an input through a prepared plug-in block by block, straight from the reader to a
// sink, so that memory does not grow with the input's length. The result lines up with the
// input and carries the plug-in's tail.

#include "RenderJob.h"

#include <cstdint>
#include <functional>

namespace emberlode_host
{
class HostedPlugin;
}

namespace emberlode_render
{
/** What a render produced. */
struct RenderedStream
{
    std::int64_t frames = 0; // stereo frames handed to the sink
    int latencyRemoved = 0; // samples dropped from the start
    double processingSeconds = 0.0; // wall time spent inside the plug-in's processing
};

/** Receives rendered stereo frames in order; it may change them in place. */
using FrameSink = std::function<void (float* const* channels, int frames)>;

/** Renders a mono or stereo input through a plug-in prepared for it with a stereo output. The
    plug-in's reported latency is rendered past the end and dropped from the start; the tail
    follows the input. onProgress receives the finished share, 0 to 1. Throws ToolError when the
    input ends early. */
RenderedStream renderStream (emberlode_host::HostedPlugin& plugin, emberlode_audio::AudioFileReader& input, int blockSize,
                             const TailLength& tail, const FrameSink& sink, const std::function<void (double)>& onProgress);
} // namespace emberlode_render
