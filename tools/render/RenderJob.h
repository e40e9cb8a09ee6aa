#pragma once

// One render as the tool runs it: what goes in, what comes out and how the plug-in is set up for
// it, and the settings shared by every job of a run.

#include "AudioFiles.h"

#include <optional>
#include <string>
#include <vector>

namespace emberlode_render
{
/** One --set ID=VALUE, as typed. */
struct ParameterSetting
{
    std::string id;
    std::string value;
};

/** How much audio follows the end of the input. */
struct TailLength
{
    enum class Kind
    {
        pluginTail, // as long as the plug-in reports
        fixed, // a given number of seconds
        untilSilent // until the output stays quiet, at most the plug-in's tail
    };

    Kind kind = Kind::pluginTail;
    double seconds = 0.0; // for fixed
};

/** What one job renders, with the paths as they are to be opened. */
struct RenderJob
{
    std::optional<std::string> inputPath; // none: the built-in demo phrase
    std::string outputPath;
    std::vector<ParameterSetting> settings;
    std::optional<std::string> irA; // a WAV path or "stock:NAME"
    std::optional<std::string> irB;
    std::optional<std::string> statePath;
    std::optional<std::string> presetName;
};

/** The settings every job of a run shares. */
struct RenderSettings
{
    int blockSize = 512;
    emberlode_audio::SampleFormat sampleFormat = emberlode_audio::SampleFormat::pcm24;
    TailLength tail;
    std::optional<double> normalizeDbfs;
    bool allowMissingIr = false;
    std::optional<std::string> pluginPath;
};

/** The text of a sample format for people: "16-bit", "24-bit", "32-bit float". */
std::string sampleFormatText (emberlode_audio::SampleFormat format);
} // namespace emberlode_render
