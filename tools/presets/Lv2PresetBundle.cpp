/*
 * Turns a list of presets into Turtle text and installs it in an LV2 bundle. Full descriptions,
 * state included, go to one file, while the manifest gets a short list that points there. Both
 * texts take each preset's URI from the same function, which is what ties an entry in the manifest
 * to its description. The manifest is read, cut back to what precedes the marker and written anew,
 * so that repeated runs do not pile up lists.
 */
#include "Lv2PresetBundle.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace emberlode_presets
{
namespace
{
// Where the list of presets begins in the manifest, so that a second run replaces it.
constexpr char manifestMarker[] = "# Factory presets, described in presets.ttl";
constexpr char presetsFile[] = "presets.ttl";

constexpr char prefixes[] = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                            "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

/** A Turtle string literal. */
std::string literal (const std::string& text)
{
    // Quotes and backslashes get a backslash and a line break becomes \n, since a short Turtle
    // literal may not hold them raw. For example, say "hi" becomes "say \"hi\"".
    std::string quoted = "\"";

    for (const auto character : text)
    {
        if (character == '"' || character == '\\')
            quoted += '\\';

        quoted += character == '\n' ? std::string ("\\n") : std::string (1, character);
    }

    return quoted + "\"";
}

std::string readFile (const std::filesystem::path& path)
{
    std::ifstream stream (path, std::ios::binary);

    if (! stream)
        throw std::runtime_error ("cannot read " + path.string());

    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void writeFile (const std::filesystem::path& path, const std::string& text)
{
    std::ofstream stream (path, std::ios::binary | std::ios::trunc);
    stream << text;

    // The stream buffers its output, so a full disk may show only at the flush.
    if (! stream.flush())
        throw std::runtime_error ("cannot write " + path.string());
}

std::string presetDescriptions (const std::string& pluginUri, const std::vector<Lv2Preset>& presets)
{
    // The key under which the framework's LV2 wrapper stores and restores the whole state.
    const auto stateKey = pluginUri + ":StateString";
    std::string text = prefixes;

    for (const auto& preset : presets)
        text += "\n<" + lv2PresetUri (pluginUri, preset.name) + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri
                + "> ;\n\trdfs:label " + literal (preset.name) + " ;\n\trdfs:comment " + literal (preset.comment)
                + " ;\n\tstate:state [\n\t\t<" + stateKey + "> " + literal (preset.state) + " ;\n\t] .\n";

    return text;
}

std::string manifestList (const std::string& pluginUri, const std::vector<Lv2Preset>& presets)
{
    // The marker has to come first, because the next run deletes from it to the end. The prefixes
    // are part of the list, which therefore needs no declarations from the rest of the manifest;
    // Turtle allows a prefix to be declared again.
    std::string text = std::string (manifestMarker) + "\n" + prefixes;

    for (const auto& preset : presets)
        text += "\n<" + lv2PresetUri (pluginUri, preset.name) + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri
                + "> ;\n\trdfs:seeAlso <" + presetsFile + "> .\n";

    return text;
}
} // namespace

std::string lv2PresetUri (const std::string& pluginUri, const std::string& presetName)
{
    std::string word;

    // A run of other characters becomes one hyphen, and none is put at the start: "Warm & Low!"
    // gives "warm-low-", and the loop below drops the last hyphen. "Lead" and "lead!" give the
    // same URI.
    for (const auto character : presetName)
    {
        // The casts matter: the character functions are undefined for negative char values, which
        // bytes outside ASCII can have.
        if (std::isalnum ((unsigned char) character))
            word += (char) std::tolower ((unsigned char) character);
        else if (! word.empty() && word.back() != '-')
            word += '-';
    }

    while (! word.empty() && word.back() == '-')
        word.pop_back();

    return pluginUri + "/presets/" + word;
}

void writeLv2Presets (const std::string& bundlePath, const std::string& pluginUri, const std::vector<Lv2Preset>& presets)
{
    const std::filesystem::path bundle (bundlePath);
    const auto manifestPath = bundle / "manifest.ttl";
    auto manifest = readFile (manifestPath);

    // Everything from the marker to the end goes, so other statements must stand before it.
    if (const auto earlier = manifest.find (manifestMarker); earlier != std::string::npos)
        manifest.erase (earlier);

    while (! manifest.empty() && manifest.back() == '\n')
        manifest.pop_back();

    // The manifest is written last, so a failure to write the descriptions leaves it as it was.
    writeFile (bundle / presetsFile, presetDescriptions (pluginUri, presets));
    writeFile (manifestPath, manifest + "\n\n" + manifestList (pluginUri, presets));
}
} // namespace emberlode_presets
