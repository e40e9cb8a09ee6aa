#pragma once

// Our VST3 bundle and a peer's LV2 plug-in, loaded by the same host code of the framework, so that
// a difference between them is the plug-ins' own.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace emberlode_peer_bench
{
class PluginLoader
{
public:
    /** The LV2 plug-ins are found in the standard LV2 folders and in the folders given. */
    explicit PluginLoader (const std::vector<juce::String>& extraLv2Folders);

    /** The first class of a VST3 bundle; throws std::runtime_error when it cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundlePath, double sampleRate, int blockSize);

    /** The LV2 plug-in with this URI; throws std::runtime_error when it cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& uri, double sampleRate, int blockSize);

private:
    static std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                            double sampleRate, int blockSize);

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};

/** Asks for a main-bus layout of so many input and output channels; false when refused. */
bool requestLayout (juce::AudioPluginInstance& plugin, int inputs, int outputs);

/** "2 in / 2 out" for the plug-in's current main buses. */
juce::String layoutText (const juce::AudioPluginInstance& plugin);
} // namespace emberlode_peer_bench
