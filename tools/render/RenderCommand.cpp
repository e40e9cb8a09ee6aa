#include "Commands.h"

#include "GuitarDemo.h"
#include "LevelReport.h"
#include "PendingFile.h"
#include "PluginLocator.h"
#include "PluginSession.h"
#include "ProgressBar.h"
#include "RenderLoop.h"
#include "ToolError.h"

#include "PluginHost.h"
#include "WavFile.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>

namespace emberlode_render
{
namespace
{
constexpr int mostInputChannels = 2;
constexpr double lowestInputRate = 8000.0;
constexpr double highestInputRate = 768000.0;

emberlode_host::AudioClip demoClip()
{
    emberlode_host::AudioClip clip;
    clip.sampleRate = demoSampleRate;
    clip.channels.push_back (renderGuitarDemo());
    return clip;
}

emberlode_host::AudioClip readInput (const std::optional<std::string>& path)
{
    if (! path)
        return demoClip();

    emberlode_host::AudioClip clip;
    std::string error;

    if (! emberlode_host::readWavFile (*path, clip, error))
        throw ToolError ("input " + error);

    if ((int) clip.channels.size() > mostInputChannels)
        throw ToolError ("input " + *path + ": " + std::to_string (clip.channels.size()) + " channels; only mono and stereo files can be rendered");

    if (clip.sampleRate < lowestInputRate || clip.sampleRate > highestInputRate)
        throw ToolError ("input " + *path + ": sample rate " + std::to_string ((int) clip.sampleRate) + " Hz is outside "
                         + std::to_string ((int) lowestInputRate) + " .. " + std::to_string ((int) highestInputRate) + " Hz");

    return clip;
}

emberlode_host::WavSampleFormat formatFor (const Options& options)
{
    return options.floatOutput ? emberlode_host::WavSampleFormat::float32 : emberlode_host::WavSampleFormat::pcm24;
}

void writeAudio (PendingFile& file, const emberlode_host::AudioClip& clip, emberlode_host::WavSampleFormat format)
{
    std::string error;

    if (! emberlode_host::writeWavFile (file.temporaryPath(), clip, format, error))
        throw ToolError ("cannot write the output: " + error);
}

void writeBytes (PendingFile& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream stream (file.temporaryPath(), std::ios::binary | std::ios::trunc);
    stream.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());

    if (! stream.flush())
        throw ToolError ("cannot write the state file " + file.temporaryPath());
}

void printSummary (const Options& options, const RenderedAudio& rendered, const LevelReport& levels)
{
    const auto& audio = rendered.audio;
    const auto seconds = (double) audio.numFrames() / audio.sampleRate;
    const auto realTime = rendered.processingSeconds > 0.0 ? seconds / rendered.processingSeconds : std::numeric_limits<double>::infinity();

    std::printf ("%s: %.2f s, stereo, %.0f Hz, %s | %.1fx real time | peak %s, RMS %s | latency removed: %d samples | clipped: %zu samples\n",
                 options.outputPath.c_str(), seconds, audio.sampleRate, options.floatOutput ? "32-bit float" : "24-bit",
                 realTime, dbfsText (levels.peakDbfs).c_str(), dbfsText (levels.rmsDbfs).c_str(), rendered.latencyRemoved,
                 levels.clippedSamples);
}
} // namespace

void runRender (const Options& options)
{
    const auto input = readInput (options.inputPath);
    const auto bundle = locatePlugin (options.pluginPath);

    PendingFile output (options.outputPath);
    std::unique_ptr<PendingFile> stateOutput;

    if (options.saveStatePath)
        stateOutput = std::make_unique<PendingFile> (*options.saveStatePath);

    PluginSession session (bundle, input.sampleRate, options.blockSize);

    if (options.statePath)
        session.restoreStateFile (*options.statePath);

    for (const auto& setting : options.settings)
        session.assign (setting);

    const auto cabinet = [] (const std::optional<std::string>& text)
    { return text ? std::optional<CabinetChoice> (parseCabinetChoice (*text)) : std::nullopt; };
    session.setCabinets (cabinet (options.irAPath), cabinet (options.irBPath));
    session.checkCabinetFiles (false);
    constexpr int stereoOutput = 2;
    session.prepare ((int) input.channels.size(), stereoOutput);

    auto rendered = [&]
    {
        ProgressBar progress ("rendering");
        return renderThrough (session.plugin(), input, options.blockSize, [&] (double share) { progress.update (share); });
    }();

    const auto levels = limitAndMeasure (rendered.audio, ! options.floatOutput);
    writeAudio (output, rendered.audio, formatFor (options));

    if (stateOutput != nullptr)
        writeBytes (*stateOutput, session.saveState (StateFormat::vst3));

    output.commit();

    if (stateOutput != nullptr)
        stateOutput->commit();

    printSummary (options, rendered, levels);
}

void runWriteDemoDi (const Options& options)
{
    PendingFile output (options.outputPath);
    auto clip = demoClip();
    const auto levels = limitAndMeasure (clip, ! options.floatOutput);
    writeAudio (output, clip, formatFor (options));
    output.commit();
    std::printf ("%s: %.2f s, mono, %.0f Hz, %s | peak %s, RMS %s\n", options.outputPath.c_str(),
                 (double) clip.numFrames() / clip.sampleRate, clip.sampleRate, options.floatOutput ? "32-bit float" : "24-bit",
                 dbfsText (levels.peakDbfs).c_str(), dbfsText (levels.rmsDbfs).c_str());
}
} // namespace emberlode_render
