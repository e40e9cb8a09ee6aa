// What a DAW sees through the VST3 interface of the bundle built in this tree: one effect class
// with its identity, the eighteen parameters in order with names and defaults (plus the host
// bypass the wrapper adds), the mono and stereo layouts, the latency of every oversampling
// choice and its update after a change, a state round trip, and finite output for hostile input.
#include "BuiltBundle.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using emberlode_host::HostedPlugin;
using emberlode_host::HostRuntime;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// Message-loop time given to an instance before its latency is read when no target value is known
// yet to wait for. Where the expected figure is known, the test polls for it with
// latencyPatienceMs as the limit instead.
constexpr int latencySettleMs = 150;
/** Far longer than a latency change takes to reach the host on a loaded machine. */
constexpr int latencyPatienceMs = 10000;

// Each call makes an instance of its own, so parameters changed by one test don't reach another. A
// failed load has already been reported by loadBuiltBundle but still gives null here, so callers
// assert on the pointer before using it.
std::unique_ptr<HostedPlugin> loadPlugin() { return emberlode_test::loadBuiltBundle (rate, blockSize); }

// Selects an item by its position, spreading the items evenly over the normalised range 0 to 1:
// item 1 of 3 becomes 1 / 2 = 0.5, item 2 becomes 1. itemCount must be at least 2, or the division
// is by zero. The assertion returns from this helper only; the calling test runs on, with the
// failure recorded.
void setChoice (HostedPlugin& plugin, const char* id, int item, int itemCount)
{
    const auto index = plugin.findParameter (id);
    ASSERT_GE (index, 0) << id;
    plugin.setParameter (index, (float) item / (float) (itemCount - 1));
}

TEST (PluginBoundary, ScanShowsOneEffectClassWithItsIdentity)
{
    std::string error;
    const auto classes = emberlode_host::scanBundle (EMBERLODE_VST3_BUNDLE, error);
    // Asserted rather than expected, because front() below needs an element; an empty scan ends
    // the test here with the scan's error text.
    ASSERT_EQ (classes.size(), 1u) << error;

    const auto& info = classes.front();
    EXPECT_EQ (info.name, "Emberlode");
    EXPECT_EQ (info.vendor, "Ferndusk");
    EXPECT_EQ (info.version, "1.0.0");
    EXPECT_EQ (info.category, "Fx|Distortion");
    EXPECT_EQ (info.format, "VST3");
    EXPECT_FALSE (info.isInstrument);
    EXPECT_EQ (info.numInputChannels, 2);
    EXPECT_EQ (info.numOutputChannels, 2);
}

struct ExpectedParameter
{
    // The key from which the expected VST3 id is computed; it also labels a failing row in the
    // trace.
    const char* id;
    const char* name;
    const char* defaultText;
    const char* label;
};

TEST (PluginBoundary, ParametersInOrderWithNamesAndDefaults)
{
    const ExpectedParameter expected[] = {
        { "tarnel_channel", "Channel", "Dual Triode", "" },
        { "tarnel_gain", "Gain / Volume", "5.50", "" },
        { "tarnel_bass", "Bass", "5.00", "" },
        { "tarnel_treble", "Treble", "6.00", "" },
        { "tarnel_top_cut", "Top Cut", "2.50", "" },
        { "tarnel_master", "Master Volume", "6.20", "" },
        { "input_gain", "Input Gain", "0.0", "dB" },
        { "gate_threshold", "Noise Gate", "-80.0", "dB" },
        { "os_factor", "Oversampling", "4x", "" },
        { "os_mode", "AA Filter", "IIR (Min-Phase)", "" },
        { "cab_bypass", "Cab Bypass", "Off", "" },
        { "ir_blend", "IR Blend", "0.000", "" },
        { "ir_phase_invert", "IR B Phase Invert", "Off", "" },
        { "ir_a_stock", "IR A Stock Cab", "1x12 Open Alnico", "" },
        { "ir_b_stock", "IR B Stock Cab", "1x12 Open Ceramic", "" },
        { "post_hpf", "Post HPF", "80.0", "Hz" },
        { "post_lpf", "Post LPF", "12000", "Hz" },
        { "output_level", "Output", "0.0", "dB" },
    };

    const auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = plugin->parameters();
    // Taken from the table, so a new row raises the expected total by itself. The size assertion
    // that follows also keeps the loop's indexing within the host's list.
    constexpr size_t count = std::size (expected);

    // The framework's wrapper adds the host bypass after the plug-in's own parameters.
    ASSERT_EQ (parameters.size(), count + 1);
    EXPECT_EQ (parameters.back().name, "Bypass");
    // numSteps counts states, not the intervals between them: off and on make 2.
    EXPECT_EQ (parameters.back().numSteps, 2);

    for (size_t index = 0; index < count; ++index)
    {
        SCOPED_TRACE (expected[index].id);
        // Ties the position to the string id itself, so a renamed id fails here even when the
        // displayed name stays the same.
        EXPECT_EQ (parameters[index].vstId, emberlode_host::vstIdForParameter (expected[index].id));
        EXPECT_EQ (parameters[index].name, expected[index].name);
        EXPECT_EQ (parameters[index].defaultText, expected[index].defaultText);
        EXPECT_EQ (parameters[index].label, expected[index].label);
        // The value a fresh instance actually holds, against the default it declares to the host.
        EXPECT_FLOAT_EQ (plugin->getParameter ((int) index), parameters[index].defaultValue);
    }
}

TEST (PluginBoundary, ChoiceParametersStepThroughTheirItems)
{
    // The order of the items matters: an item's position is what setChoice turns into a normalised
    // value, and the text read back must be the one at that position.
    const std::pair<const char*, std::vector<std::string>> choices[] = {
        { "tarnel_channel", { "Pentode", "Dual Triode" } },
        { "os_factor", { "2x", "4x", "8x" } },
        { "os_mode", { "IIR (Min-Phase)", "Linear Phase" } },
        { "ir_a_stock", { "1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy" } },
        { "ir_b_stock", { "1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy" } },
    };

    const auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = plugin->parameters();

    for (const auto& [id, items] : choices)
    {
        const auto index = plugin->findParameter (id);
        ASSERT_GE (index, 0) << id;
        EXPECT_TRUE (parameters[(size_t) index].isDiscrete) << id;
        EXPECT_EQ (parameters[(size_t) index].numSteps, (int) items.size()) << id;

        for (size_t item = 0; item < items.size(); ++item)
        {
            setChoice (*plugin, id, (int) item, (int) items.size());
            EXPECT_EQ (plugin->getParameterText (index), items[item]) << id;
        }
    }
}

TEST (PluginBoundary, MonoAndStereoLayoutsOnly)
{
    // Inputs, outputs and whether the layout is accepted. All rows are tried in turn on one
    // instance, so the refusals are asked for after accepted layouts.
    const std::tuple<int, int, bool> cases[] = {
        { 1, 1, true },
        { 1, 2, true },
        { 2, 1, true },
        { 2, 2, true },
        { 2, 6, false },
        { 6, 2, false },
        { 2, 8, false },
    };

    const auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (const auto& [inputs, outputs, accepted] : cases)
        EXPECT_EQ (plugin->setChannelLayout (inputs, outputs), accepted) << inputs << " in, " << outputs << " out";
}

TEST (PluginBoundary, TailAndLatencyOfEveryOversamplingChoice)
{
    // Each choice's latency as a freshly prepared instance reports it, against the same choice
    // reached by changing the parameter while running.
    int freshLatency[2][3] {};

    for (int mode = 0; mode < 2; ++mode)
    {
        for (int factor = 0; factor < 3; ++factor)
        {
            // A new instance for each choice, set before prepare, so that the figure comes from
            // preparation and owes nothing to an earlier choice.
            auto plugin = loadPlugin();
            ASSERT_NE (plugin, nullptr);
            setChoice (*plugin, "os_mode", mode, 2);
            setChoice (*plugin, "os_factor", factor, 3);
            plugin->prepare (rate, blockSize);
            HostRuntime::runMessagesFor (latencySettleMs);
            freshLatency[mode][factor] = plugin->latencySamples();
            std::printf ("latency at %.0f Hz, %s %dx: %d samples\n", rate, mode == 0 ? "IIR" : "linear phase", 2 << factor,
                         freshLatency[mode][factor]);
        }
    }

    // Only relations are checked, as the exact figures are just printed: linear phase grows with
    // the factor, and already at 2x exceeds IIR at 2x.
    EXPECT_GT (freshLatency[0][0], 0);
    EXPECT_GT (freshLatency[1][2], freshLatency[1][1]);
    EXPECT_GT (freshLatency[1][1], freshLatency[1][0]);
    EXPECT_GT (freshLatency[1][0], freshLatency[0][0]);

    auto running = loadPlugin();
    ASSERT_NE (running, nullptr);
    running->prepare (rate, blockSize);
    HostRuntime::runMessagesFor (latencySettleMs);
    // Entry [0][1] is IIR at 4x, the default pair, since nothing has been changed on this instance
    // yet.
    EXPECT_EQ (running->latencySamples(), freshLatency[0][1]);
    EXPECT_DOUBLE_EQ (running->tailSeconds(), 2.5);

    for (int mode = 0; mode < 2; ++mode)
    {
        for (int factor = 0; factor < 3; ++factor)
        {
            // The two parameters change one after the other without another prepare. Going from
            // mode 0 to mode 1, the factor is still 8x from the previous pass when the mode
            // changes, so the wait below looks for the final pair's latency, not for the first
            // change.
            setChoice (*running, "os_mode", mode, 2);
            setChoice (*running, "os_factor", factor, 3);
            HostRuntime::runMessagesUntil ([&] { return running->latencySamples() == freshLatency[mode][factor]; }, latencyPatienceMs);
            EXPECT_EQ (running->latencySamples(), freshLatency[mode][factor]) << mode << " " << factor;
        }
    }
}

TEST (PluginBoundary, StateRoundTripRestoresParameters)
{
    // Normalised values, not user units. For example, 1.0 for os_factor selects 8x where the
    // default is 4x, so a restore that did nothing would show.
    const std::pair<const char*, float> changes[] = {
        { "tarnel_gain", 0.8f },
        { "ir_blend", 0.25f },
        { "os_factor", 1.0f },
        { "cab_bypass", 1.0f },
        { "post_lpf", 0.3f },
    };

    auto original = loadPlugin();
    ASSERT_NE (original, nullptr);

    for (const auto& [id, value] : changes)
        original->setParameter (original->findParameter (id), value);

    const auto state = original->saveState();
    // Two empty states would compare equal at the end and prove nothing.
    ASSERT_FALSE (state.empty());

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->restoreState (state);

    for (const auto& [id, value] : changes)
    {
        const auto index = restored->findParameter (id);
        // The plug-in snaps to each parameter's step, so compare what the user sees.
        EXPECT_EQ (restored->getParameterText (index), original->getParameterText (index)) << id;
    }

    // Comparing the whole state also covers what the list above leaves out, and requires saving to
    // give the same result for the same settings.
    EXPECT_EQ (restored->saveState(), state);
}

TEST (PluginBoundary, OutputIsFiniteForNoiseSilenceAndFullScale)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepare (rate, blockSize);

    // The fixed seed gives the same noise sequence on every run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<std::vector<float>> channels (2, std::vector<float> (blockSize));
    // Taken once for the whole test: the channel vectors are refilled but never resized, so the
    // pointers stay valid.
    float* pointers[] = { channels[0].data(), channels[1].data() };

    // The argument is the sample index since the signal began. Noise ignores it and draws anew on
    // each call, so its two channels differ; the others give both channels the same samples. The
    // square flips every 24 samples, a 48-sample period or 1 kHz at this rate.
    const std::pair<const char*, std::function<float (int)>> signals[] = {
        { "noise", [&] (int) { return noise (random); } },
        { "silence", [] (int) { return 0.0f; } },
        { "full-scale square", [] (int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; } },
        { "full-scale DC", [] (int) { return 1.0f; } },
        { "above full scale", [] (int i) { return 8.0f * std::sin (0.01f * (float) i); } },
    };

    // One instance takes all signals without a reset, so each starts from the state its
    // predecessor left, silence straight after noise for instance.
    for (const auto& [name, signal] : signals)
    {
        float peak = 0.0f;

        // 200 blocks of 512 samples are 102400 samples, about 2.1 seconds of each signal.
        for (int block = 0; block < 200; ++block)
        {
            // Processing overwrites the buffers with output, so every block is filled again. The
            // index runs on across blocks; restarting it would break the waveforms at each
            // boundary, as 512 is no multiple of the square's 48.
            for (auto& channel : channels)
                for (int i = 0; i < blockSize; ++i)
                    channel[(size_t) i] = signal (block * blockSize + i);

            plugin->process (pointers, 2, blockSize);

            for (const auto& channel : channels)
                for (const auto sample : channel)
                {
                    // Must come before the peak update: std::max (peak, NaN) keeps peak, so a NaN
                    // would leave no trace in the final bound.
                    ASSERT_TRUE (std::isfinite (sample)) << name;
                    peak = std::max (peak, std::abs (sample));
                }
        }

        // A bound on runaway gain, not a level target: 16 is twice the largest input peak, the 8.0
        // of the last signal.
        EXPECT_LT (peak, 16.0f) << name;
    }
}
} // namespace
