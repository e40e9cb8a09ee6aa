/*
 * Loads a whole WAV file into one float vector per channel, and writes such a clip back as 24-bit
 * PCM or 32-bit float. For reading, the JUCE reader pulls its bytes through a watcher stream laid
 * over the file's streams, so that a data chunk that ends early is noticed after decoding. Both
 * directions resolve the path the same way and report failure by returning false with a message
 * that starts with the path as given.
 */
#include "WavFile.h"

#include "amp_dsp/cabinet/WavReaderLimits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace emberlode_host
{
namespace
{
/** Passes reads through and remembers when one delivered fewer bytes than asked: the WAV reader
    pads a data chunk that ends early with silence, which would hide a truncated file. */
class ShortReadWatcher final : public juce::InputStream
{
public:
    explicit ShortReadWatcher (std::unique_ptr<juce::InputStream> sourceToWatch) : source (std::move (sourceToWatch)) {}

    bool cameUpShort() const { return shortRead; }
    void forgetShortReads() { shortRead = false; }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destination, int maxBytesToRead) override
    {
        const auto bytesRead = source->read (destination, maxBytesToRead);
        // Sticky: a later full read does not clear the flag, so one check after decoding covers
        // every read since the last reset.
        shortRead = shortRead || bytesRead < maxBytesToRead;
        return bytesRead;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    bool shortRead = false;
};

juce::File fileFor (const std::string& path)
{
    // getChildFile takes a relative path from the working directory and returns an absolute one as
    // it is, while juce::File's own constructor expects an absolute path.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

constexpr int pcmBits = 24;
constexpr int floatBits = 32; // the WAV writer stores 32-bit samples as IEEE floats
} // namespace

bool readWavFile (const std::string& path, AudioClip& clip, std::string& error)
{
    const auto file = fileFor (path);

    if (! file.existsAsFile())
    {
        error = path + ": no such file";
        return false;
    }

    auto fileStream = std::make_unique<juce::FileInputStream> (file);

    if (! fileStream->openedOk())
    {
        error = path + ": cannot be opened";
        return false;
    }

    // A raw pointer, because the reader takes ownership of the stream but the watcher must still
    // be asked about short reads later. When no reader can be made, the `true` below has the
    // stream deleted, so the watcher may be used only once the reader is known to exist.
    auto* watcher = new ShortReadWatcher (std::make_unique<amp_dsp::MetadataHidingStream> (std::move (fileStream)));
    juce::WavAudioFormat format;
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (watcher, true));

    if (reader == nullptr || ! amp_dsp::hasDecodableFormat (*reader))
    {
        error = path + ": not a WAV file that can be read";
        return false;
    }

    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 1)
    {
        error = path + ": holds no audio";
        return false;
    }

    // The frame count is cast to int below, for the buffers and the read call.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = path + ": too long";
        return false;
    }

    const auto frames = (int) reader->lengthInSamples;
    const auto channelCount = (int) reader->numChannels;
    clip.sampleRate = reader->sampleRate;
    clip.channels.assign ((size_t) channelCount, std::vector<float> ((size_t) frames));

    std::vector<float*> destinations;

    for (auto& channel : clip.channels)
        destinations.push_back (channel.data());

    // Parsing the header may itself run into the end of an intact file, so only short reads during
    // decoding count.
    watcher->forgetShortReads();

    if (! reader->read (destinations.data(), channelCount, 0, frames) || watcher->cameUpShort())
    {
        error = path + ": truncated, the file holds less audio than its header says";
        return false;
    }

    return true;
}

bool writeWavFile (const std::string& path, const AudioClip& clip, WavSampleFormat format, std::string& error)
{
    const auto file = fileFor (path);
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    // JUCE opens an existing file positioned at its end, and truncate cuts at the current
    // position, so the seek to 0 must come first.
    if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
    {
        error = path + ": cannot be written";
        return false;
    }

    const auto bits = format == WavSampleFormat::pcm24 ? pcmBits : floatBits;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), clip.sampleRate, (unsigned int) clip.channels.size(), bits, {}, 0));

    if (writer == nullptr)
    {
        error = path + ": no WAV writer for this rate and channel count";
        return false;
    }

    stream.release(); // the writer owns it now

    std::vector<const float*> sources;

    for (const auto& channel : clip.channels)
        sources.push_back (channel.data());

    // Flushing here lets a late write error be returned, which the writer's destructor could not
    // do.
    if (! writer->writeFromFloatArrays (sources.data(), (int) sources.size(), clip.numFrames()) || ! writer->flush())
    {
        error = path + ": write failed (disk full?)";
        return false;
    }

    return true;
}
} // namespace emberlode_host
