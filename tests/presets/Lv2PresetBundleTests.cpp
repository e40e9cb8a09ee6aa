// The LV2 presets: a preset's URI is the plug-in's with its name in lower-case words joined by
// hyphens; writing the presets into a bundle puts their descriptions in presets.ttl and lists them
// once at the end of the manifest, however often it runs, with the texts quoted as Turtle wants.
// In the built bundle, lv2info shows every factory preset by its label beside the plug-in's own
// program.
#include "Lv2PresetBundle.h"
#include "ShellCommand.h"

#include "ScratchFolder.h"
#include "TestAudio.h"
#include "TextUtilities.h"
#include "ToolProcess.h"

#include "plugin/presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace
{
using render_test::ScratchFolder;

// Tests how presets are named, written and shown in an LV2 bundle. The first test compares preset
// URIs with hand-written ones. The second writes two made-up presets twice into a scratch bundle
// and reads the Turtle files back as text, counting entries with a small helper. The last runs
// lv2info on the built bundle and compares the labels it prints with the factory table.
std::string readText (const std::string& path)
{
    const auto bytes = render_test::fileBytes (path);
    return { bytes.begin(), bytes.end() };
}

// Counts matches that do not overlap, since each search resumes after the previous match. The part
// must not be empty, or the search would never move on.
size_t occurrences (const std::string& text, const std::string& part)
{
    size_t count = 0;

    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++count;

    return count;
}

TEST (Lv2PresetBundle, APresetsUriIsItsNameInHyphenatedWords)
{
    const std::string plugin = "https://maker.example/plugins/amp";

    // The odd names show the rule: a run of spaces and punctuation becomes one hyphen, and none is
    // left at either end, so the closing bracket of "(gate)" leaves no trace.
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
    // The first comment holds quotes and a backslash, the characters that need escaping inside a
    // Turtle string.
    const std::vector<emberlode_presets::Lv2Preset> presets { { "Warm", "Say \"warm\" \\ mean it", "12.AbC+" }, { "Bright", "Up", "3.x" } };

    emberlode_presets::writeLv2Presets (bundle.file (""), plugin, presets);
    const auto once = readText (bundle.file ("manifest.ttl"));
    // The manifest was read before this second run, so the two texts can be compared; an appended
    // list would make them differ.
    emberlode_presets::writeLv2Presets (bundle.file (""), plugin, presets);
    const auto twice = readText (bundle.file ("manifest.ttl"));

    EXPECT_EQ (twice, once) << "a second run replaces the list";
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with".
    EXPECT_EQ (once.rfind (manifest, 0), 0u) << "the manifest keeps what it had";
    EXPECT_EQ (occurrences (once, "<" + plugin + "/presets/warm>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + plugin
                                      + "> ;\n\trdfs:seeAlso <presets.ttl> ."),
               1u);
    EXPECT_EQ (occurrences (once, "<" + plugin + "/presets/bright>"), 1u);

    const auto described = readText (bundle.file ("presets.ttl"));
    // After C++ unescaping, the file must hold a backslash before each quote and two backslashes
    // for the single one in the comment. The state string must appear unchanged.
    EXPECT_NE (described.find ("<" + plugin + "/presets/warm>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + plugin
                               + "> ;\n\trdfs:label \"Warm\" ;\n\trdfs:comment \"Say \\\"warm\\\" \\\\ mean it\" ;\n\tstate:state [\n\t\t<"
                               + plugin + ":StateString> \"12.AbC+\" ;\n\t] ."),
               std::string::npos)
        << described;
    EXPECT_NE (described.find ("rdfs:label \"Bright\""), std::string::npos);
}

TEST (Lv2PresetBundle, Lv2infoShowsEveryBuiltPresetBesideTheProgram)
{
    // LV2_PATH names folders that contain bundles, so the bundle's parent is passed rather than
    // the bundle itself.
    const auto bundleFolder = std::filesystem::path (EMBERLODE_LV2_BUNDLE).parent_path().string();
    const auto info = preset_test::commandOutput ("LV2_PATH=" + render_test::shellQuoted (bundleFolder) + " lv2info " + render_test::shellQuoted (EMBERLODE_LV2_URI));
    const auto presetsAt = info.find ("Presets:");
    // Has to stop here on failure, as adding to npos below would wrap round to a small, wrong
    // offset.
    ASSERT_NE (presetsAt, std::string::npos) << info;
    const auto first = presetsAt + std::string ("Presets:").size();
    // Keeps only the text between the two headings. The second position counts from the start of
    // the output, so the first is subtracted to get a length: 108 and 300 give 192 characters.
    std::istringstream lines (info.substr (first, info.find ("Port 0:") - first));
    // A multiset, so a preset listed twice fails the comparison instead of being merged; the order
    // of printing does not matter.
    std::multiset<std::string> labels;

    for (std::string line; std::getline (lines, line);)
        if (const auto label = emberlode_render::trimmed (line); ! label.empty())
            labels.insert (label);

    std::multiset<std::string> expected { "Default" }; // the plug-in's own program

    for (const auto& preset : tarnel_presets::factoryPresets())
        expected.insert (preset.name);

    EXPECT_EQ (labels, expected) << info;
}

} // namespace
