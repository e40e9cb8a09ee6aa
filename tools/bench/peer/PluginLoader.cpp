/*
 * Loads VST3 and LV2 plug-ins through one shared path: ask the format which plug-ins it finds,
 * create the first, and throw with the reason if either step fails. The instances come back
 * unprepared, so requestLayout can still change their main buses before playback is set up.
 */
#include "PluginLoader.h"

#include <stdexcept>

namespace emberlode_peer_bench
{
PluginLoader::PluginLoader (const std::vector<juce::String>& extraLv2Folders)
{
    juce::FileSearchPath folders;

    for (const auto& folder : extraLv2Folders)
        folders.add (juce::File (folder));

    // The list returned is dropped: the search is run so that this same lv2 object can find
    // plug-ins from the extra folders in loadLv2. The flag makes it look into subfolders.
    if (folders.getNumPaths() > 0)
        lv2.searchPathsForPlugins (folders, true);
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::loadVst3 (const juce::String& bundlePath, double sampleRate, int blockSize)
{
    return load (vst3, juce::File (bundlePath).getFullPathName(), sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::loadLv2 (const juce::String& uri, double sampleRate, int blockSize)
{
    return load (lv2, uri, sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                               double sampleRate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, fileOrIdentifier);

    if (types.isEmpty())
        throw std::runtime_error (("no " + format.getName() + " plug-in found at " + fileOrIdentifier).toStdString());

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        throw std::runtime_error ((format.getName() + " plug-in " + fileOrIdentifier + " did not load: " + error).toStdString());

    return instance;
}

bool requestLayout (juce::AudioPluginInstance& plugin, int inputs, int outputs)
{
    auto layout = plugin.getBusesLayout();

    // Without a main bus on both sides there is no bus 0 to change below.
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    // Only the main buses change; any further buses keep the layout they had.
    layout.getChannelSet (true, 0) = juce::AudioChannelSet::canonicalChannelSet (inputs);
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (outputs);
    return plugin.setBusesLayout (layout);
}

juce::String layoutText (const juce::AudioPluginInstance& plugin)
{
    // Read from the plug-in itself, so it stays true after a refused request.
    return juce::String (plugin.getMainBusNumInputChannels()) + " in / " + juce::String (plugin.getMainBusNumOutputChannels()) + " out";
}
} // namespace emberlode_peer_bench
