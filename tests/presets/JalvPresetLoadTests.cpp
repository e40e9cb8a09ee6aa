// The LV2 presets as a host loads them: jalv (its GTK host with its own controls) loads each
// factory preset from the built bundle by its URI, and the plug-in then reports every parameter
// that the preset moved; with the others at their defaults, they equal the preset's values.
#include "Lv2PresetBundle.h"
#include "PresetExpectations.h"
#include "ShellCommand.h"

#include "PluginHost.h"
#include "PluginSession.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>

namespace
{
// The plug-in reports its values as floats.
constexpr double floatPrecision = 1.0e-6;

class JalvPresetLoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { runtime = std::make_unique<emberlode_host::HostRuntime>(); }
    static void TearDownTestSuite() { runtime.reset(); }

    static std::unique_ptr<emberlode_host::HostRuntime> runtime;
};

std::unique_ptr<emberlode_host::HostRuntime> JalvPresetLoad::runtime;

TEST_F (JalvPresetLoad, EachPresetComesWithThePresetsValues)
{
    const emberlode_render::PluginSession session (EMBERLODE_VST3_BUNDLE, 48000.0, 512);
    const auto& table = session.parameters();
    std::string command = "bash " + render_test::shellQuoted (EMBERLODE_JALV_PRESET_DUMP) + " " + render_test::shellQuoted (EMBERLODE_LV2_BUNDLE)
                          + " " + render_test::shellQuoted (EMBERLODE_LV2_URI);

    for (const auto& preset : tarnel_presets::factoryPresets())
        command += " " + render_test::shellQuoted (emberlode_presets::lv2PresetUri (EMBERLODE_LV2_URI, preset.name));

    const auto dump = preset_test::commandOutput (command);
    const std::regex announced (R"re(patch:property <[^>]*:([a-z_]+)> ;\s*patch:value "([^"]+)"\^\^xsd:float)re");

    for (const auto& preset : tarnel_presets::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto marker = "=== " + emberlode_presets::lv2PresetUri (EMBERLODE_LV2_URI, preset.name) + "\n";
        const auto start = dump.find (marker);
        ASSERT_NE (start, std::string::npos) << dump;
        const auto end = dump.find ("=== ", start + marker.size());
        const auto log = dump.substr (start, end == std::string::npos ? std::string::npos : end - start);
        ASSERT_EQ (log.find ("Failed"), std::string::npos) << log;

        std::map<std::string, double> held;

        for (const auto& entry : table.entries())
            held[entry.id] = preset_test::realValueOf (entry, entry.defaultText);

        size_t reported = 0;

        for (std::sregex_iterator match (log.begin(), log.end(), announced), none; match != none; ++match, ++reported)
            held[(*match)[1]] = std::stod ((*match)[2]);

        EXPECT_GT (reported, 0u) << log;
        EXPECT_EQ (preset_test::mismatches (preset, table, held, floatPrecision), "") << log;
    }
}
} // namespace
