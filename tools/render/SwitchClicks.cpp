#include "SwitchClicks.h"

#include "ClickMetrics.h"
#include "PluginSession.h"

#include "PluginHost.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace emberlode_render
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr double toneHz = 220.18;
constexpr double toneDb = -40.0;
constexpr std::size_t switchFrame = 48128; // the first block boundary after 1 s
constexpr std::size_t measuredFrames = 14400; // 0.3 s: fades, crossfades and a cabinet's priming
constexpr std::size_t renderFrames = 72192; // 1.504 s, a whole number of blocks
constexpr std::size_t settledFrames = 2400; // the last 50 ms

/** A setting as the tool's --set takes it. */
using Setting = std::pair<std::string, std::string>;

/** Settings a render starts from, then the one the switch changes. */
using Settings = std::vector<Setting>;

/** The tone through the plug-in with one setting, switched to another at switchFrame when asked.
    The session renders offline, so a cabinet the switch asks for is loaded before the next block:
    every render is the same. */
std::vector<float> renderTone (const std::string& bundle, const Settings& start, const std::optional<Setting>& switchTo)
{
    PluginSession session (bundle, sampleRate, blockSize);

    for (const auto& [id, value] : start)
        session.assign ({ id, value });

    session.prepare (channels, channels);

    std::vector<std::vector<float>> block ((size_t) channels, std::vector<float> ((size_t) blockSize));
    std::vector<float*> pointers;

    for (auto& channel : block)
        pointers.push_back (channel.data());

    const auto amplitude = std::pow (10.0, toneDb / 20.0);
    std::vector<float> left;
    left.reserve (renderFrames);

    for (std::size_t frame = 0; frame < renderFrames; frame += blockSize)
    {
        if (switchTo && frame == switchFrame)
            session.assign ({ switchTo->first, switchTo->second });

        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = (float) (amplitude * std::sin (2.0 * M_PI * toneHz * (double) (frame + (size_t) i) / sampleRate));

            for (auto& channel : block)
                channel[(size_t) i] = sample;
        }

        session.plugin().process (pointers.data(), channels, blockSize);

        left.insert (left.end(), block[0].begin(), block[0].end());
    }

    return left;
}

/** Steady renders, each made once however many switches compare with it. */
class SteadyRenders
{
public:
    explicit SteadyRenders (std::string bundlePath) : bundle (std::move (bundlePath)) {}

    const std::vector<float>& at (const Settings& settings)
    {
        auto found = renders.find (settings);

        if (found == renders.end())
            found = renders.emplace (settings, renderTone (bundle, settings, std::nullopt)).first;

        return found->second;
    }

private:
    std::string bundle;
    std::map<Settings, std::vector<float>> renders;
};

/** One parameter's switches, made with other settings that let them be heard. */
struct SwitchGroup
{
    std::string id;
    Settings heardWith;
    std::vector<std::pair<std::string, std::string>> switches;
};

Settings with (Settings settings, const std::string& id, const std::string& value)
{
    settings.emplace_back (id, value);
    return settings;
}

SwitchClick measure (const std::string& bundle, SteadyRenders& steady, const SwitchGroup& group, const std::string& from,
                     const std::string& to)
{
    const auto& id = group.id;
    const auto switched = renderTone (bundle, with (group.heardWith, id, from), Setting { id, to });
    const auto& before = steady.at (with (group.heardWith, id, from));
    const auto& after = steady.at (with (group.heardWith, id, to));
    const auto end = switchFrame + measuredFrames;

    const auto figures = compareWithSteady (switched, before, after, sampleRate, highBandHz, switchFrame, end);
    SwitchClick click { id, from, to };
    click.stepRatio = figures.stepRatio;
    click.highBandRiseDb = figures.highBandRiseDb;
    click.settledDifference = relativeDifference (switched, after, renderFrames - settledFrames, renderFrames);
    click.steadyDifference = relativeDifference (before, after, renderFrames - settledFrames, renderFrames);
    return click;
}
} // namespace

std::vector<SwitchClick> measureSwitchClicks (const std::string& bundlePath)
{
    std::vector<SwitchGroup> groups;

    {
        PluginSession probe (bundlePath, sampleRate, blockSize);
        const auto& table = probe.parameters();

        const auto everyPair = [&] (const std::string& id) {
            std::vector<std::pair<std::string, std::string>> pairs;

            for (const auto& from : table.find (id).choices)
                for (const auto& to : table.find (id).choices)
                    if (from != to)
                        pairs.emplace_back (from, to);

            return pairs;
        };

        const auto fromDefault = [&] (const std::string& id) {
            const auto& entry = table.find (id);
            std::vector<std::pair<std::string, std::string>> pairs;

            for (const auto& to : entry.choices)
                if (to != entry.defaultText)
                    pairs.emplace_back (entry.defaultText, to);

            return pairs;
        };

        // Each slot's cabinet is heard alone, so a change of either one is heard whole.
        groups = { { "tarnel_channel", {}, everyPair ("tarnel_channel") },
                   { "os_factor", {}, everyPair ("os_factor") },
                   { "os_mode", {}, everyPair ("os_mode") },
                   { "ir_a_stock", { { "ir_blend", "0" } }, fromDefault ("ir_a_stock") },
                   { "ir_b_stock", { { "ir_blend", "1" } }, fromDefault ("ir_b_stock") } };
    }

    SteadyRenders steady (bundlePath);
    std::vector<SwitchClick> clicks;

    for (const auto& group : groups)
        for (const auto& [from, to] : group.switches)
            clicks.push_back (measure (bundlePath, steady, group, from, to));

    return clicks;
}
} // namespace emberlode_render
