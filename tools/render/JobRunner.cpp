/*
 * Renders one job in a fixed sequence: check paths and formats, load and configure a plug-in
 * session, stream the audio through it into a temporary file, then commit that file under its real
 * name. Without normalising, each block is metered and written straight away; with it,
 * renderNormalised makes a first pass into a float file and a second that scales it. Errors from
 * opening or finishing audio files are turned into ToolError with wording for the user. The
 * optional state file is written after rendering and before the first commit, so a failure up to
 * then leaves both outputs uncommitted.
 */
#include "JobRunner.h"

#include "DemoInput.h"
#include "OutputSafety.h"
#include "PendingFile.h"
#include "PluginLocator.h"
#include "PluginSession.h"
#include "StreamingRender.h"
#include "ToolError.h"

#include "PluginHost.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

namespace emberlode_render
{
namespace
{
constexpr int mostInputChannels = 2;
constexpr int stereoOutput = 2;
constexpr double lowestInputRate = 8000.0;
constexpr double highestInputRate = 768000.0;
// Must lie between 0 and 1: the first pass reports progress from 0 to this share, and the second
// continues from it to 1.
constexpr double renderingShareWhenNormalising = 0.8; // the rest is the scaling pass

// Gives a reader whose format the rest of the job can rely on: at most two channels and a rate in
// range. The built-in demo returns early and skips these checks.
std::unique_ptr<emberlode_audio::AudioFileReader> openInput (const RenderJob& job)
{
    if (! job.inputPath)
        return openDemoInput();

    const auto& path = *job.inputPath;
    std::unique_ptr<emberlode_audio::AudioFileReader> reader;

    try
    {
        reader = emberlode_audio::openAudioFile (path);
    }
    catch (const emberlode_audio::AudioFileError& error)
    {
        throw ToolError (std::string ("input ") + error.what());
    }

    const auto& format = reader->format();

    if (format.channels > mostInputChannels)
        throw ToolError ("input " + path + ": " + std::to_string (format.channels) + " channels; only mono and stereo files can be rendered");

    // Both limits are themselves allowed: 8000 Hz and 768000 Hz pass.
    if (format.sampleRate < lowestInputRate || format.sampleRate > highestInputRate)
        throw ToolError ("input " + path + ": sample rate " + std::to_string ((int) format.sampleRate) + " Hz is outside "
                         + std::to_string ((int) lowestInputRate) + " .. " + std::to_string ((int) highestInputRate) + " Hz");

    return reader;
}

// The path decides the container and the options decide the sample format, so the pair has to be
// checked here, before a plug-in is loaded.
emberlode_audio::Container outputContainer (const std::string& path, emberlode_audio::SampleFormat format)
{
    const auto container = emberlode_audio::containerForPath (path);

    if (! container)
        throw ToolError ("cannot write " + path + ": the tool writes .wav and .flac files");

    if (*container == emberlode_audio::Container::flac && format == emberlode_audio::SampleFormat::float32)
        throw ToolError ("cannot write " + path + ": FLAC holds 16 or 24-bit samples, not --float");

    return *container;
}

std::string formatText (emberlode_audio::SampleFormat format, emberlode_audio::Container container)
{
    return sampleFormatText (format) + (container == emberlode_audio::Container::flac ? " FLAC" : " WAV");
}

std::unique_ptr<emberlode_audio::AudioFileWriter> createOutput (const std::string& path, emberlode_audio::Container container,
                                                                emberlode_audio::SampleFormat format, double sampleRate)
{
    try
    {
        return emberlode_audio::createAudioFile (path, container, format, sampleRate, stereoOutput);
    }
    catch (const emberlode_audio::AudioFileError& error)
    {
        throw ToolError (std::string ("cannot write the output: ") + error.what());
    }
}

// The order sets which option wins. The state file comes first, then the preset, then single
// settings, so a setting overrides a value that the preset or state brought.
void configure (PluginSession& session, const RenderJob& job, bool allowMissingIr)
{
    if (job.statePath)
        session.restoreStateFile (*job.statePath);

    if (job.presetName)
        session.applyPreset (*job.presetName);

    for (const auto& setting : job.settings)
        session.assign (setting);

    // An option that was not given stays nullopt rather than being parsed as text.
    const auto choice = [] (const std::optional<std::string>& text) { return text ? std::optional<CabinetChoice> (parseCabinetChoice (*text)) : std::nullopt; };

    // Cabinets follow the state and preset, which may bring their own, and the file check comes
    // last so that it sees the final choice.
    session.setCabinets (choice (job.irA), choice (job.irB));
    session.checkCabinetFiles (allowMissingIr);
}

void writeBytes (PendingFile& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream stream (file.temporaryPath(), std::ios::binary | std::ios::trunc);
    stream.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());

    // One check covers opening, writing and flushing, because a stream stays failed after its
    // first error. Flushing first matters: buffered bytes may not have reached the file yet.
    if (! stream.flush())
        throw ToolError ("cannot write the state file " + file.temporaryPath());
}

/** Renders into a float file beside the output, then scales that to the wanted peak on its way
    into the output: the peak is known only at the end, and memory stays constant. */
RenderedStream renderNormalised (PluginSession& session, emberlode_audio::AudioFileReader& input, const RenderJob& job,
                                 const RenderSettings& settings, emberlode_audio::AudioFileWriter& output, LevelMeter& meter,
                                 const std::function<void (double)>& onProgress)
{
    PendingFile spill (job.outputPath + ".unscaled.wav");
    const auto sampleRate = input.format().sampleRate;
    // Limiting is off here, since a peak above full scale must be known exactly; capped at 1.0, a
    // true peak of 2.0 would get twice the gain it should.
    LevelMeter unscaled (false);
    RenderedStream rendered;

    {
        // The scope closes the writer before the same file is opened for reading below.
        const auto writer = createOutput (spill.temporaryPath(), emberlode_audio::Container::wav,
                                          emberlode_audio::SampleFormat::float32, sampleRate);
        rendered = renderStream (
            session.plugin(), input, settings.blockSize, settings.tail,
            [&] (float* const* channels, int frames) {
                unscaled.measure (channels, stereoOutput, frames);
                writer->write (channels, frames);
            },
            [&] (double share) { onProgress (share * renderingShareWhenNormalising); });
        writer->finish();
    }

    // The meter reports dBFS, so the peak is turned back into a factor first. A peak of -6.02 dBFS
    // is 0.5; for a target of -1 dBFS (0.891) the gain is about 1.78. Silence is minus infinity,
    // which becomes 0 and gives a gain of 1. normalizeDbfs must be set, as runJob ensures.
    const auto gain = (float) gainToPeak (std::pow (10.0, unscaled.report().peakDbfs / 20.0), *settings.normalizeDbfs);
    const auto reader = emberlode_audio::openAudioFile (spill.temporaryPath());
    std::vector<std::vector<float>> block (stereoOutput, std::vector<float> ((size_t) settings.blockSize));
    float* const pointers[stereoOutput] = { block[0].data(), block[1].data() };
    std::int64_t done = 0;

    // A read of 0 frames ends the loop. The last block may be shorter than blockSize; the whole
    // buffer is scaled, but only the frames just read are measured and written.
    for (int got; (got = reader->read (pointers, settings.blockSize)) > 0; done += got)
    {
        for (auto& channel : block)
            for (auto& sample : channel)
                sample *= gain;

        // Must come before the write, because measuring may limit the samples in place.
        meter.measure (pointers, stereoOutput, got);
        output.write (pointers, got);
        // done does not yet include this block, so got is added. Halfway through, this reports 0.8
        // + 0.2 * 0.5 = 0.9.
        onProgress (renderingShareWhenNormalising
                    + (1.0 - renderingShareWhenNormalising) * (double) (done + got) / (double) std::max<std::int64_t> (1, rendered.frames));
    }

    return rendered;
}
} // namespace

double JobResult::realTimeFactor() const
{
    return processingSeconds > 0.0 ? seconds / processingSeconds : std::numeric_limits<double>::infinity();
}

std::string sampleFormatText (emberlode_audio::SampleFormat format)
{
    // There is no default case, so a compiler can warn when a new format is added without its text
    // here.
    switch (format)
    {
        case emberlode_audio::SampleFormat::pcm16: return "16-bit";
        case emberlode_audio::SampleFormat::pcm24: return "24-bit";
        case emberlode_audio::SampleFormat::float32: return "32-bit float";
    }

    return {};
}

JobResult runJob (const RenderJob& job, const RenderSettings& settings, const std::optional<StateToSave>& stateToSave,
                  const std::function<void (double share, double seconds)>& onProgress)
{
    // Runs before any file is opened or created, so a refused job has touched nothing.
    refuseToReplaceInputs (job, stateToSave ? &stateToSave->path : nullptr);

    const auto input = openInput (job);
    const auto container = outputContainer (job.outputPath, settings.sampleFormat);
    const auto bundle = locatePlugin (settings.pluginPath);
    const auto& format = input->format();

    // Declared before the writer, so that when something throws the writer is destroyed first and
    // this file after it.
    PendingFile output (job.outputPath);
    std::unique_ptr<PendingFile> stateOutput;

    if (stateToSave)
        stateOutput = std::make_unique<PendingFile> (stateToSave->path);

    // The session runs at the input's own rate, and the output is written at that rate too;
    // nothing is resampled here.
    PluginSession session (bundle, format.sampleRate, settings.blockSize);
    configure (session, job, settings.allowMissingIr);
    session.prepare (format.channels, stereoOutput);

    const auto writer = createOutput (output.temporaryPath(), container, settings.sampleFormat, format.sampleRate);
    // Integer samples cannot go beyond full scale, so the meter limits them and counts each one;
    // float output keeps its peaks.
    const auto integerSamples = settings.sampleFormat != emberlode_audio::SampleFormat::float32;
    LevelMeter meter (integerSamples);
    // An estimate for the progress display: 96000 frames at 48000 Hz with a tail of 1.5 s give 3.5
    // s. The result below uses the frames really rendered.
    const auto expectedSeconds = (double) format.frames / format.sampleRate + session.plugin().tailSeconds();
    const auto progress = [&] (double share) { onProgress (share, expectedSeconds); };

    // Both branches fill the same meter and writer, so the reported levels are those of the final
    // output, after any scaling.
    const auto rendered = settings.normalizeDbfs
                              ? renderNormalised (session, *input, job, settings, *writer, meter, progress)
                              : renderStream (
                                  session.plugin(), *input, settings.blockSize, settings.tail,
                                  [&] (float* const* channels, int frames) {
                                      meter.measure (channels, stereoOutput, frames);
                                      writer->write (channels, frames);
                                  },
                                  progress);

    try
    {
        // Has to succeed before the commit below, so that an unfinished file does not take the
        // output's name.
        writer->finish();
    }
    catch (const emberlode_audio::AudioFileError& error)
    {
        throw ToolError (std::string ("cannot write the output: ") + error.what());
    }

    // The state is taken after the render, so it is the plug-in's state at the end of the job.
    if (stateOutput != nullptr)
        writeBytes (*stateOutput, session.saveState (stateToSave->format));

    output.commit();

    if (stateOutput != nullptr)
        stateOutput->commit();

    JobResult result;
    result.input = job.inputPath.value_or ("built-in demo");
    result.output = job.outputPath;
    result.format = formatText (settings.sampleFormat, container);
    result.sampleRate = format.sampleRate;
    result.seconds = (double) rendered.frames / format.sampleRate;
    result.processingSeconds = rendered.processingSeconds;
    result.levels = meter.report();
    result.latencyRemoved = rendered.latencyRemoved;
    result.settings = session.parameterValues();
    return result;
}
} // namespace emberlode_render
