// The LV2 presets: a preset's URI is the plug-in's with its name in lower-case words joined by
// hyphens; writing the presets into a bundle puts their descriptions in presets.ttl and lists them
// once at the end of the manifest, however often it runs, with the texts quoted as Turtle wants.
// In the built bundle, lv2info shows every factory preset by its label beside the plug-in's own
// program, and jalv loads each one: the plug-in then reports every parameter the preset moves, and
// with the others at their defaults they equal the preset's values.
#include "Lv2PresetBundle.h"
#include "PresetExpectations.h"

#include "PluginHost.h"
#include "PluginSession.h"
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace
{
using render_test::ScratchFolder;

// The plug-in reports its values as floats.
constexpr double floatPrecision = 1.0e-6;

std::string readText (const std::string& path)
{
    const auto bytes = render_test::fileBytes (path);
    return { bytes.begin(), bytes.end() };
}

size_t occurrences (const std::string& text, const std::string& part)
{
    size_t count = 0;

    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++count;

    return count;
}

/** What a shell command printed on its standard output and error. */
std::string outputOf (const std::string& command)
{
    std::string output;

    if (auto* pipe = ::popen ((command + " 2>&1").c_str(), "r"))
    {
        char buffer[4096];

        for (size_t got; (got = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
            output.append (buffer, got);

        ::pclose (pipe);
    }

    return output;
}

TEST (Lv2PresetBundle, APresetsUriIsItsNameInHyphenatedWords)
{
    const std::string plugin = "https://maker.example/plugins/amp";

    for (const auto& [name, uri] : std::vector<std::pair<std::string, std::string>> {
             { "Clean Pentode", plugin + "/presets/clean-pentode" },
             { "Tight Metal (gate)", plugin + "/presets/tight-metal-gate" },
             { "Bass-light DI", plugin + "/presets/bass-light-di" },
             { "  Odd -- Name!! ", plugin + "/presets/odd-name" } })
        EXPECT_EQ (emberlode_presets::lv2PresetUri (plugin, name), uri) << name;
}

TEST (Lv2PresetBundle, WritingListsThePresetsOnceInTheManifestAndDescribesThemInTheirOwnFile)
{
    const ScratchFolder bundle;
    const std::string plugin = "https://maker.example/plugins/amp";
    const std::string manifest = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n<" + plugin + ">\n\ta lv2:Plugin .\n";
    render_test::writeBytes (bundle.file ("manifest.ttl"), manifest);
    const std::vector<emberlode_presets::Lv2Preset> presets { { "Warm", "Say \"warm\" \\ mean it", "12.AbC+" }, { "Bright", "Up", "3.x" } };

    emberlode_presets::writeLv2Presets (bundle.file (""), plugin, presets);
    const auto once = readText (bundle.file ("manifest.ttl"));
    emberlode_presets::writeLv2Presets (bundle.file (""), plugin, presets);
    const auto twice = readText (bundle.file ("manifest.ttl"));

    EXPECT_EQ (twice, once) << "a second run replaces the list";
    EXPECT_EQ (once.rfind (manifest, 0), 0u) << "the manifest keeps what it had";
    EXPECT_EQ (occurrences (once, "<" + plugin + "/presets/warm>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + plugin
                                      + "> ;\n\trdfs:seeAlso <presets.ttl> ."),
               1u);
    EXPECT_EQ (occurrences (once, "<" + plugin + "/presets/bright>"), 1u);

    const auto described = readText (bundle.file ("presets.ttl"));
    EXPECT_NE (described.find ("<" + plugin + "/presets/warm>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + plugin
                               + "> ;\n\trdfs:label \"Warm\" ;\n\trdfs:comment \"Say \\\"warm\\\" \\\\ mean it\" ;\n\tstate:state [\n\t\t<"
                               + plugin + ":StateString> \"12.AbC+\" ;\n\t] ."),
               std::string::npos)
        << described;
    EXPECT_NE (described.find ("rdfs:label \"Bright\""), std::string::npos);
}

class BuiltLv2Bundle : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { runtime = std::make_unique<emberlode_host::HostRuntime>(); }
    static void TearDownTestSuite() { runtime.reset(); }

    static std::unique_ptr<emberlode_host::HostRuntime> runtime;
};

std::unique_ptr<emberlode_host::HostRuntime> BuiltLv2Bundle::runtime;

TEST_F (BuiltLv2Bundle, Lv2infoShowsEveryPresetBesideTheProgram)
{
    const auto bundleFolder = std::filesystem::path (EMBERLODE_LV2_BUNDLE).parent_path().string();
    const auto info = outputOf ("LV2_PATH=" + render_test::shellQuoted (bundleFolder) + " lv2info " + render_test::shellQuoted (EMBERLODE_LV2_URI));
    const auto presetsAt = info.find ("Presets:");
    ASSERT_NE (presetsAt, std::string::npos) << info;
    const auto first = presetsAt + std::string ("Presets:").size();
    std::istringstream lines (info.substr (first, info.find ("Port 0:") - first));
    std::multiset<std::string> labels;

    for (std::string line; std::getline (lines, line);)
        if (const auto label = emberlode_render::trimmed (line); ! label.empty())
            labels.insert (label);

    std::multiset<std::string> expected { "Default" }; // the plug-in's own program

    for (const auto& preset : tarnel_presets::factoryPresets())
        expected.insert (preset.name);

    EXPECT_EQ (labels, expected) << info;
}

TEST_F (BuiltLv2Bundle, JalvLoadsEachPresetWithThePresetsValues)
{
    const emberlode_render::PluginSession session (EMBERLODE_VST3_BUNDLE, 48000.0, 512);
    const auto& table = session.parameters();
    std::string command = "bash " + render_test::shellQuoted (EMBERLODE_JALV_PRESET_DUMP) + " " + render_test::shellQuoted (EMBERLODE_LV2_BUNDLE)
                          + " " + render_test::shellQuoted (EMBERLODE_LV2_URI);

    for (const auto& preset : tarnel_presets::factoryPresets())
        command += " " + render_test::shellQuoted (emberlode_presets::lv2PresetUri (EMBERLODE_LV2_URI, preset.name));

    const auto dump = outputOf (command);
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
