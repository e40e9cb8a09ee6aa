/*
 * Feeds a clip to the plug-in in blocks and collects stereo output that lines up with the input.
 * Each block is filled from the clip, or with silence where the clip has no such channel or has
 * ended, then processed in place and copied to the result shifted back by the latency.
 */
#include "RenderLoop.h"

#include "PluginHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace emberlode_render
{
namespace
{
constexpr int outputChannels = 2;
} // namespace

RenderedAudio renderThrough (emberlode_host::HostedPlugin& plugin, const emberlode_host::AudioClip& input, int blockSize,
                             const std::function<void (double)>& onProgress)
{
    RenderedAudio result;
    // A negative latency counts as none, so the shift below never moves audio later.
    result.latencyRemoved = std::max (0, plugin.latencySamples());

    const auto inputFrames = input.numFrames();
    const auto tailFrames = (int) std::lround (plugin.tailSeconds() * input.sampleRate);
    const auto outputFrames = inputFrames + tailFrames;
    // For 48000 input frames at 48 kHz, a 0.5 s tail and a latency of 100, the output has 72000
    // frames and 72100 are processed.
    const auto framesToProcess = result.latencyRemoved + outputFrames;

    result.audio.sampleRate = input.sampleRate;
    result.audio.channels.assign (outputChannels, std::vector<float> ((size_t) outputFrames, 0.0f));

    // The host processes in place on max(inputs, outputs) channels: here always two. With a mono
    // input the plug-in fills the second channel itself.
    std::vector<std::vector<float>> block (outputChannels, std::vector<float> ((size_t) blockSize));
    float* const pointers[outputChannels] = { block[0].data(), block[1].data() };
    const auto inputChannels = (int) input.channels.size();

    for (int start = 0; start < framesToProcess; start += blockSize)
    {
        // The last block may be shorter: 72100 frames in blocks of 512 end with one of 420.
        const auto count = std::min (blockSize, framesToProcess - start);

        for (int channel = 0; channel < outputChannels; ++channel)
            for (int frame = 0; frame < count; ++frame)
            {
                const auto source = start + frame;
                block[(size_t) channel][(size_t) frame] = channel < inputChannels && source < inputFrames
                                                              ? input.channels[(size_t) channel][(size_t) source]
                                                              : 0.0f;
            }

        const auto began = std::chrono::steady_clock::now();
        plugin.process (pointers, outputChannels, count);
        // The clock covers the process call alone, not the copying around it.
        result.processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();

        for (int channel = 0; channel < outputChannels; ++channel)
            for (int frame = 0; frame < count; ++frame)
            {
                // Negative for the first latencyRemoved frames, which are dropped. The upper end
                // needs no test: the last frame processed lands on outputFrames - 1.
                const auto destination = start + frame - result.latencyRemoved;

                if (destination >= 0)
                    result.audio.channels[(size_t) channel][(size_t) destination] = block[(size_t) channel][(size_t) frame];
            }

        // Reaches exactly 1 after the last block. With nothing to process the loop is skipped and
        // no progress is reported.
        onProgress ((double) (start + count) / (double) framesToProcess);
    }

    return result;
}
} // namespace emberlode_render
