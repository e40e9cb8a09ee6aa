// The editor in a real window, as a DAW shows it: the built bundle's editor opens on the X display
// while another thread processes audio, draws its header band, amplifier panel and (once its
// 50 ms timer has run) its cabinet status lines, can be screenshot, and closes and reopens cleanly
// with audio still running. Needs an X server: CI runs it under xvfb-run.
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

namespace
{
using emberlode_host::HostedPlugin;
using emberlode_host::HostRuntime;
using emberlode_host::WindowCapture;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Feeds the plug-in a loud guitar-like tone block after block until stopped, like a host's
    audio thread. */
class AudioThread
{
public:
    explicit AudioThread (HostedPlugin& pluginToRun) : plugin (pluginToRun), worker ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    /** Ends the thread after its current block. */
    void stop()
    {
        running = false;

        if (worker.joinable())
            worker.join();
    }

    /** Blocks processed so far. */
    long blocks() const { return processed.load(); }

private:
    void run()
    {
        constexpr double toneHz = 110.0, level = 0.8, twoPi = 6.283185307179586;
        std::vector<std::vector<float>> channels (2, std::vector<float> (blockSize));
        float* pointers[] = { channels[0].data(), channels[1].data() };
        double phase = 0.0;

        while (running)
        {
            for (int sample = 0; sample < blockSize; ++sample)
            {
                const auto value = (float) (level * std::sin (phase));
                channels[0][(size_t) sample] = channels[1][(size_t) sample] = value;
                phase += twoPi * toneHz / sampleRate;
            }

            plugin.process (pointers, 2, blockSize);
            ++processed;
            std::this_thread::sleep_for (std::chrono::milliseconds (2)); // about the pace of a real device
        }
    }

    HostedPlugin& plugin;
    std::atomic<bool> running { true };
    std::atomic<long> processed { 0 };
    std::thread worker;
};

bool captureContains (const WindowCapture& capture, int x, int y, int width, int height, bool (*test) (std::uint32_t))
{
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (test (capture.pixelAt (column, row)))
                return true;

    return false;
}

/** Far longer than drawing takes on a loaded machine; reached only when the editor draws wrongly. */
constexpr int drawingDeadlineMs = 20000;

const struct
{
    const char* what;
    int x, y;
    std::uint32_t colour;
} expectedPixels[] = {
    { "header band", 3, 3, 0xff0f1115 },
    { "header band below the oversampling boxes", 640, 58, 0xff0f1115 },
    { "amplifier panel", 100, 150, 0xff3d1d16 },
    { "pilot lamp", 26, 32, 0xffff7a24 },
    { "cabinet panel", 470, 535, 0xff130f0e },
};

bool hasExpectedPixels (const WindowCapture& capture)
{
    return capture.width == 940 && capture.height == 560
           && std::all_of (std::begin (expectedPixels), std::end (expectedPixels), [&] (const auto& row) { return capture.pixelAt (row.x, row.y) == row.colour; });
}

/** The timer has filled slot A's status line: text over the cabinet panel. */
bool hasStatusLineText (const WindowCapture& capture)
{
    return captureContains (capture, 30, 508, 230, 20, [] (std::uint32_t pixel) { return pixel != 0xff130f0e; });
}

TEST (EditorWindow, OpensDrawsAndClosesWhileAudioRuns)
{
    const char* display = std::getenv ("DISPLAY");
    ASSERT_TRUE (display != nullptr && *display != '\0') << "DISPLAY is not set: this test opens a real window; run it under xvfb-run";

    std::string error;
    auto plugin = HostedPlugin::load (EMBERLODE_VST3_BUNDLE, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->setChannelLayout (2, 2));
    plugin->prepare (sampleRate, blockSize);
    AudioThread audio (*plugin);

    ASSERT_TRUE (plugin->openEditorWindow (error)) << error;

    // The window maps, the plug-in paints it and the editor's timer fills the status lines, all on
    // the message loop: how long that takes depends on the machine's load, so the capture is
    // taken again until everything is drawn, and the last one is judged.
    WindowCapture capture;
    auto captured = false;
    HostRuntime::runMessagesUntil (
        [&] {
            // Until the window is mapped, the screenshot itself fails.
            captured = plugin->captureEditorWindow ("EditorWindow.png", capture, error);
            return captured && hasExpectedPixels (capture) && hasStatusLineText (capture);
        },
        drawingDeadlineMs);
    ASSERT_TRUE (captured) << error;

    EXPECT_EQ (capture.width, 940);
    EXPECT_EQ (capture.height, 560);

    for (const auto& row : expectedPixels)
        EXPECT_EQ (capture.pixelAt (row.x, row.y), row.colour) << row.what << " at (" << row.x << ", " << row.y << ")";

    const std::set<std::uint32_t> colours (capture.pixels.begin(), capture.pixels.end());
    EXPECT_GT (colours.size(), 100u) << "the window is not one flat colour";
    EXPECT_TRUE (hasStatusLineText (capture)) << "no status line text";

    plugin->closeEditorWindow();
    EXPECT_FALSE (plugin->isEditorWindowOpen());
    HostRuntime::runMessagesFor (100);

    ASSERT_TRUE (plugin->openEditorWindow (error)) << "reopening: " << error;
    HostRuntime::runMessagesFor (300);
    plugin->closeEditorWindow();
    HostRuntime::runMessagesFor (100);

    const auto blocksWithEditor = audio.blocks();
    audio.stop();
    EXPECT_GT (blocksWithEditor, 100) << "audio kept running while the editor opened and closed";
    plugin->release();
}
} // namespace
