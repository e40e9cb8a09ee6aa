/*
 * Pulls the input through the plug-in in blocks and pushes the result to the sink, holding one
 * block at a time. After the input, zeros are fed in to bring out the delayed end and the tail.
 * Frame positions are kept on two scales: start counts processed frames, firstOutputFrame the same
 * less the latency, so that output frame 0 matches input frame 0.
 */
#include "StreamingRender.h"

#include "ToolError.h"

#include "PluginHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace emberlode_render
{
namespace
{
constexpr int outputChannels = 2;
constexpr double silenceDbfs = -90.0;
constexpr double silentStretchSeconds = 0.1;

/** Counts how long the output has stayed below the silence threshold since the input ended. */
class SilenceWatch
{
public:
    SilenceWatch (double sampleRate, bool enabled)
        : threshold ((float) std::pow (10.0, silenceDbfs / 20.0)), // dBFS to amplitude
          needed ((std::int64_t) std::lround (silentStretchSeconds * sampleRate)), active (enabled)
    {
    }

    /** The number of the block's frames to keep: all of them, or up to the end of the first
        silent stretch long enough. Frames before tailStart are input, not tail. */
    int framesToKeep (const float* const* channels, int frames, std::int64_t firstFrame, std::int64_t tailStart)
    {
        if (! active)
            return frames;

        for (int frame = 0; frame < frames; ++frame)
        {
            if (firstFrame + frame < tailStart)
                continue;

            const auto level = std::max (std::abs (channels[0][frame]), std::abs (channels[1][frame]));
            // One loud frame on either channel restarts the count, which carries over from block
            // to block. At 48000 Hz a stretch is 4800 frames, so it usually spans several blocks.
            quietFrames = level < threshold ? quietFrames + 1 : 0;

            if (quietFrames >= needed)
                return frame + 1;
        }

        return frames;
    }

private:
    float threshold;
    std::int64_t needed;
    std::int64_t quietFrames = 0;
    bool active;
};

// Unless the length is fixed, the plug-in's own tail applies; for untilSilent it is the upper
// limit. Negative lengths count as zero.
std::int64_t tailFrames (const TailLength& tail, double pluginTailSeconds, double sampleRate)
{
    const auto seconds = tail.kind == TailLength::Kind::fixed ? tail.seconds : pluginTailSeconds;
    return (std::int64_t) std::llround (std::max (0.0, seconds) * sampleRate);
}
} // namespace

RenderedStream renderStream (emberlode_host::HostedPlugin& plugin, emberlode_audio::AudioFileReader& input, int blockSize,
                             const TailLength& tail, const FrameSink& sink, const std::function<void (double)>& onProgress)
{
    const auto& format = input.format();
    RenderedStream result;
    result.latencyRemoved = std::max (0, plugin.latencySamples());

    const auto inputFrames = format.frames;
    const auto outputFrames = inputFrames + tailFrames (tail, plugin.tailSeconds(), format.sampleRate);
    // For example, 48000 input frames, a 24000-frame tail and a latency of 64 make 72064 frames to
    // process.
    const auto framesToProcess = result.latencyRemoved + outputFrames;
    SilenceWatch silence (format.sampleRate, tail.kind == TailLength::Kind::untilSilent);

    // The host processes in place on max(inputs, outputs) channels: here always two. With a mono
    // input the plug-in fills the second channel itself.
    std::vector<std::vector<float>> block (outputChannels, std::vector<float> ((size_t) blockSize));
    float* const pointers[outputChannels] = { block[0].data(), block[1].data() };

    for (std::int64_t start = 0; start < framesToProcess; start += blockSize)
    {
        const auto count = (int) std::min<std::int64_t> (blockSize, framesToProcess - start);
        // With 1000 input frames and blocks of 512 this gives 512, 488, then 0 once the input is
        // used up.
        const auto fromInput = (int) std::clamp<std::int64_t> (inputFrames - start, 0, count);

        // The block still holds the previous output, which would otherwise be fed back in after
        // the input's end.
        for (auto& channel : block)
            std::fill (channel.begin(), channel.end(), 0.0f);

        if (fromInput > 0 && input.read (pointers, fromInput) != fromInput)
            throw ToolError ("the input ended before its header says");

        const auto began = std::chrono::steady_clock::now();
        plugin.process (pointers, outputChannels, count);
        result.processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();

        // With a latency of 700 and blocks of 512, the first block is skipped whole and the second
        // loses 188 frames, so its first kept frame is output frame 0.
        const auto skip = (int) std::clamp<std::int64_t> (result.latencyRemoved - start, 0, count);
        float* const kept[outputChannels] = { block[0].data() + skip, block[1].data() + skip };
        const auto firstOutputFrame = start + skip - result.latencyRemoved;
        const auto keep = silence.framesToKeep (kept, count - skip, firstOutputFrame, inputFrames);

        if (keep > 0)
            sink (kept, keep);

        result.frames += keep;
        onProgress ((double) (start + count) / (double) framesToProcess);

        // Fewer frames kept than offered means that the silent stretch is complete.
        if (keep < count - skip)
            break;
    }

    return result;
}
} // namespace emberlode_render
