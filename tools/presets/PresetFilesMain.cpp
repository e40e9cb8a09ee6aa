// emberlode-preset-files: writes the factory presets as the plug-in formats keep them, with each
// preset's state as the built plug-in itself saves it after the preset is applied through its
// VST3 interface.
//   emberlode-preset-files --plugin Emberlode.vst3 --vst3 DIR                  one .vstpreset each
//   emberlode-preset-files --plugin Emberlode.vst3 --lv2 Emberlode.lv2 --lv2-uri URI  into the bundle
#include "Lv2PresetBundle.h"
#include "Vst3PresetFile.h"

#include "PluginHost.h"
#include "PluginSession.h"

#include "plugin/presets/FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace
{
/** A factory preset with the state the plug-in saves for it, in the plug-in's own form. */
struct PresetState
{
    const tarnel_presets::FactoryPreset* preset;
    std::vector<std::uint8_t> state;
};

std::vector<PresetState> presetStates (emberlode_render::PluginSession& session)
{
    std::vector<PresetState> states;

    for (const auto& preset : tarnel_presets::factoryPresets())
    {
        session.applyPreset (preset.name);
        states.push_back ({ &preset, session.saveState (emberlode_host::StateFormat::plugin) });
    }

    return states;
}

void writeVst3Presets (emberlode_render::PluginSession& session, const std::filesystem::path& folder)
{
    emberlode_presets::ClassId classId {};
    std::string error;

    if (! session.plugin().componentClassId (classId, error))
        throw std::runtime_error (error);

    // The folder holds these files only: a preset renamed or removed leaves nothing behind.
    std::filesystem::create_directories (folder);

    for (const auto& entry : std::filesystem::directory_iterator (folder))
        if (entry.path().extension() == ".vstpreset")
            std::filesystem::remove (entry.path());

    for (const auto& [preset, state] : presetStates (session))
    {
        const auto file = emberlode_presets::vst3PresetFile (classId, state);
        const auto path = folder / (std::string (preset->name) + ".vstpreset");
        std::ofstream stream (path, std::ios::binary | std::ios::trunc);
        stream.write (reinterpret_cast<const char*> (file.data()), (std::streamsize) file.size());

        if (! stream.flush())
            throw std::runtime_error ("cannot write " + path.string());
    }
}

void writeLv2Presets (emberlode_render::PluginSession& session, const std::string& bundle, const std::string& pluginUri)
{
    std::vector<emberlode_presets::Lv2Preset> presets;

    // The framework's LV2 wrapper keeps the state as its own base-64 text of the plug-in's blob.
    for (const auto& [preset, state] : presetStates (session))
        presets.push_back ({ preset->name, preset->comment, juce::MemoryBlock (state.data(), state.size()).toBase64Encoding().toStdString() });

    emberlode_presets::writeLv2Presets (bundle, pluginUri, presets);
}

std::map<std::string, std::string> parseArguments (int argc, char** argv)
{
    std::map<std::string, std::string> options;

    for (int index = 1; index < argc; index += 2)
    {
        const std::string name = argv[index];

        if ((name != "--plugin" && name != "--vst3" && name != "--lv2" && name != "--lv2-uri") || index + 1 >= argc)
            throw std::runtime_error ("usage: emberlode-preset-files --plugin BUNDLE [--vst3 DIR] [--lv2 BUNDLE --lv2-uri URI]");

        options[name] = argv[index + 1];
    }

    if (options.count ("--plugin") == 0 || options.count ("--lv2") != options.count ("--lv2-uri"))
        throw std::runtime_error ("usage: emberlode-preset-files --plugin BUNDLE [--vst3 DIR] [--lv2 BUNDLE --lv2-uri URI]");

    return options;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        const auto options = parseArguments (argc, argv);
        const emberlode_host::HostRuntime runtime;

        // The rate and block size only let the plug-in load; its state does not depend on them.
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        emberlode_render::PluginSession session (options.at ("--plugin"), sampleRate, blockSize);

        if (const auto folder = options.find ("--vst3"); folder != options.end())
            writeVst3Presets (session, folder->second);

        if (const auto bundle = options.find ("--lv2"); bundle != options.end())
            writeLv2Presets (session, bundle->second, options.at ("--lv2-uri"));

        return 0;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "emberlode-preset-files: error: %s\n", error.what());
        return 1;
    }
}
