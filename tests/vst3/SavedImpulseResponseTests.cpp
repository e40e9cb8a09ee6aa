// A user impulse response travels with the host's saved state: a state whose irBPath names a WAV
// file (a delayed impulse) restored into a new instance, with cabinet B heard alone (blend 1),
// delays the rendered output by the impulse's delay; saving again writes the same path.
#include "BuiltBundle.h"
#include "PluginHost.h"
#include "SavedStateEditor.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
using emberlode_host::HostedPlugin;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int impulseDelay = 300;

std::unique_ptr<HostedPlugin> loadPlugin() { return emberlode_test::loadBuiltBundle (rate, blockSize); }

/** Index of the largest magnitude in the first channel after rendering an impulse at sample 0. */
int renderedPeakIndex (HostedPlugin& plugin)
{
    std::vector<std::vector<float>> channels (2, std::vector<float> (blockSize));
    float* pointers[] = { channels[0].data(), channels[1].data() };
    std::vector<float> output;

    for (int block = 0; block < 8; ++block)
    {
        for (auto& channel : channels)
            std::fill (channel.begin(), channel.end(), 0.0f);

        if (block == 0)
            channels[0][0] = channels[1][0] = 0.5f;

        plugin.process (pointers, 2, blockSize);
        output.insert (output.end(), channels[0].begin(), channels[0].end());
    }

    const auto peak = std::max_element (output.begin(), output.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return (int) std::distance (output.begin(), peak);
}

void setValue (HostedPlugin& plugin, const char* id, float normalised)
{
    const auto index = plugin.findParameter (id);
    ASSERT_GE (index, 0) << id;
    plugin.setParameter (index, normalised);
}

TEST (SavedImpulseResponse, RestoredPathIsLoadedHeardAndSavedAgain)
{
    const auto folder = std::filesystem::temp_directory_path() / ("emberlode-saved-ir-" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder);
    const auto irPath = (folder / "delayed-impulse.wav").string();

    emberlode_host::AudioClip impulse;
    impulse.sampleRate = rate;
    impulse.channels.assign (1, std::vector<float> (1024, 0.0f));
    impulse.channels[0][impulseDelay] = 1.0f;
    std::string error;
    ASSERT_TRUE (emberlode_host::writeWavFile (irPath, impulse, emberlode_host::WavSampleFormat::float32, error)) << error;

    // A state as a host would hold it: blend 1 (cabinet B only), the amplifier at its lowest gain,
    // and irBPath naming the file.
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    setValue (*source, "ir_blend", 1.0f);
    setValue (*source, "tarnel_gain", 0.0f);
    const auto edited = emberlode_host::withIrPaths (source->saveState(), std::nullopt, irPath, error);
    ASSERT_TRUE (edited.has_value()) << error;

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->restoreState (*edited);
    restored->prepare (rate, blockSize);

    // The worker loads the file in the background; the impulse's delay shows once it is heard.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    const auto latency = restored->latencySamples();
    int peak = -1;

    while (std::chrono::steady_clock::now() < deadline)
    {
        restored->prepare (rate, blockSize); // clears the history between attempts
        peak = renderedPeakIndex (*restored);

        if (peak >= impulseDelay)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    // The amplifier and its oversampler smear the impulse over a few samples and add their latency.
    EXPECT_GE (peak, impulseDelay + latency);
    EXPECT_LE (peak, impulseDelay + latency + 24);

    const auto saved = emberlode_host::readSavedState (restored->saveState(), error);
    ASSERT_TRUE (saved.has_value()) << error;
    EXPECT_EQ (saved->irBPath, irPath);
    EXPECT_EQ (saved->irAPath, "");

    std::filesystem::remove_all (folder);
}
} // namespace
