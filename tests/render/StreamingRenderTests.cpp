// A render streams from file to file yet comes out sample for sample as the whole take run
// through the plug-in in memory, with the latency dropped from the start and the tail after the
// end: across block boundaries, for a short and a long oversampling latency.
#include "PluginSession.h"
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
// The session is prepared for this many frames, and no call to process passes more.
constexpr int block = 512;

/** The take through a freshly prepared plug-in, whole, in memory: the reference. */
emberlode_host::AudioClip renderInMemory (const emberlode_host::AudioClip& input, const std::string& filterMode)
{
    emberlode_render::PluginSession session (EMBERLODE_VST3_BUNDLE, rate, block);
    session.assign ({ "os_factor", "8x" });
    session.assign ({ "os_mode", filterMode });
    // Latency and tail are read only after the settings are assigned and the plug-in is prepared,
    // because the oversampling filter mode changes the latency.
    session.prepare ((int) input.channels.size(), 2);
    auto& plugin = session.plugin();

    const auto latency = plugin.latencySamples();
    const auto inputFrames = input.numFrames();
    const auto outputFrames = inputFrames + (int) std::lround (plugin.tailSeconds() * rate);
    emberlode_host::AudioClip output;
    output.sampleRate = rate;
    output.channels.assign (2, std::vector<float> ((size_t) outputFrames));
    std::vector<std::vector<float>> buffer (2, std::vector<float> (block));
    float* const pointers[] = { buffer[0].data(), buffer[1].data() };

    // Runs latency frames past the wanted output, since the last output frame leaves the plug-in
    // that much late. The final block may be shorter than the rest.
    for (int start = 0; start < latency + outputFrames; start += block)
    {
        const auto count = std::min (block, latency + outputFrames - start);

        // process works in place, so the buffer still holds the previous output and every frame
        // must be refilled. Zeros stand in for a channel the input lacks and for the frames after
        // its end, which let the tail ring out.
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < count; ++frame)
                buffer[(size_t) channel][(size_t) frame] = channel < (int) input.channels.size() && start + frame < inputFrames
                                                               ? input.channels[(size_t) channel][(size_t) (start + frame)]
                                                               : 0.0f;

        plugin.process (pointers, 2, count);

        // With a latency of 600, the block at 0 stores nothing, and the block at 512 stores from
        // its frame 88 on, which becomes output frame 0.
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < count; ++frame)
                if (start + frame >= latency)
                    output.channels[(size_t) channel][(size_t) (start + frame - latency)] = buffer[(size_t) channel][(size_t) frame];
    }

    return output;
}

// The parameter is the os_mode text, given alike to the tool's command line and to the in-memory
// session.
class StreamingRender : public ::testing::TestWithParam<const char*>
{
};

TEST_P (StreamingRender, ALongTakeComesOutSampleForSampleAsTheWholeTakeInMemory)
{
    const emberlode_host::HostRuntime runtime;
    const render_test::ScratchFolder folder;
    constexpr int seconds = 20;
    // 960123 frames are 1875 blocks of 512 and 123 more, so the input ends inside a block.
    auto take = render_test::tone (rate, 2, seconds * (int) rate + 123, 196.0, 0.25f);

    // The factor swings slowly between 0 and 1, so swapped or duplicated channels would fail the
    // comparison.
    for (size_t frame = 0; frame < take.channels[1].size(); ++frame)
        take.channels[1][frame] *= (float) (0.5 + 0.5 * std::sin ((double) frame * 1e-4)); // the channels differ

    render_test::writeClip (folder.file ("take.wav"), take);

    const auto run = render_test::runOnBundle ({ folder.file ("take.wav"), folder.file ("out.wav"), "--float", "--set", "os_factor=8x",
                                                 "--set", std::string ("os_mode=") + GetParam() });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    const auto streamed = render_test::readClip (folder.file ("out.wav"));
    const auto reference = renderInMemory (take, GetParam());
    ASSERT_EQ (streamed.numFrames(), reference.numFrames());
    // Exact equality, without tolerance: float output keeps integer rounding out of the file.
    EXPECT_TRUE (streamed.channels == reference.channels);
}

INSTANTIATE_TEST_SUITE_P (ShortAndLongLatency, StreamingRender, ::testing::Values ("IIR (Min-Phase)", "Linear Phase"));
} // namespace
