#pragma once

// Helpers for the cabinet-stage tests: WAV fixtures written into a private temporary folder,
// constant-input blocks, and polling with a generous deadline for what the loader's worker does.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace emberlode_test
{
/** Long enough for any load on a loaded test machine, so a miss means the behaviour is wrong. */
static constexpr int pollDeadlineMs = 10000;

/** Asks condition again (about every millisecond) until it holds or the deadline has passed. */
template <typename Condition>
bool eventually (Condition&& condition, int deadlineMs = pollDeadlineMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

/** A temporary folder for WAV fixtures, removed with everything in it at the end of the test. */
class FixtureFolder
{
public:
    FixtureFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (uniqueName(), ""))
    {
        folder.createDirectory();
    }

    ~FixtureFolder() { folder.deleteRecursively(); }

    FixtureFolder (const FixtureFolder&) = delete;
    FixtureFolder& operator= (const FixtureFolder&) = delete;

    /** A path inside the folder (nothing written). */
    juce::File path (const juce::String& fileName) const { return folder.getChildFile (fileName); }

    /** Writes samples as a WAV file (32 bits means IEEE float) and returns it. */
    juce::File wav (const juce::String& fileName, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample = 32) const
    {
        auto file = path (fileName);
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bitsPerSample, {}, 0));

        if (writer != nullptr)
        {
            stream.release(); // the writer owns it now
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        }

        return file;
    }

    /** A one-frame mono response of the given gain: convolving with it scales the input, so the
        output tells which response plays. */
    juce::File gain (const juce::String& fileName, float value, double sampleRate) const
    {
        juce::AudioBuffer<float> samples (1, 1);
        samples.setSample (0, 0, value);
        return wav (fileName, samples, sampleRate);
    }

private:
    /** The process's id keeps test processes run side by side out of each other's folders: two of
        them asking for the same free name at once would share, and one would delete the other's. */
    static juce::String uniqueName()
    {
        static std::atomic<int> counter { 0 };
        return "emberlode-ir-fixtures-" + juce::String (::getpid()) + "-" + juce::String (counter++);
    }

    juce::File folder;
};

/** A buffer of numChannels x numSamples holding value everywhere. */
inline juce::AudioBuffer<float> constantBuffer (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

    return buffer;
}

/** True when every sample of the channel lies within tolerance of expected. */
inline bool channelIs (const juce::AudioBuffer<float>& buffer, int channel, float expected, float tolerance = 1.0e-5f)
{
    const auto* samples = buffer.getReadPointer (channel);

    for (auto i = 0; i < buffer.getNumSamples(); ++i)
        if (! (std::abs (samples[i] - expected) <= tolerance))
            return false;

    return true;
}

/** The samples of one channel, for accumulating a longer render. */
inline std::vector<float> channelSamples (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* samples = buffer.getReadPointer (channel);
    return { samples, samples + buffer.getNumSamples() };
}
/** One RIFF chunk as it lies in a file: the id, the little-endian size (of content unless given),
    the content and the pad byte an odd size takes. */
inline std::string riffChunk (const char* id, const std::string& content, std::optional<juce::uint32> declaredBytes = {})
{
    const auto size = declaredBytes.value_or ((juce::uint32) content.size());
    std::string chunk (id, 4);

    for (auto shift = 0; shift < 32; shift += 8)
        chunk += (char) ((size >> shift) & 0xff);

    chunk += content;

    if (content.size() % 2 != 0)
        chunk += '\0';

    return chunk;
}
} // namespace emberlode_test
