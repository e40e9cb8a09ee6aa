#pragma once

// Reading and writing WAV files for the project's tools, with a standard-library interface so
// that the tools need no JUCE headers.

#include <string>
#include <vector>

namespace emberlode_host
{
/** Audio held as one vector of samples per channel, all of the same length. */
struct AudioClip
{
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels;

    /** Frames in the clip (the length of its channels). */
    int numFrames() const { return channels.empty() ? 0 : (int) channels.front().size(); }
};

/** Sample formats the tools write. */
enum class WavSampleFormat
{
    pcm24,
    float32
};

/** Reads a whole WAV file; false with a one-line reason when it is missing, not a WAV file the
    reader understands, or shorter than its header says. */
bool readWavFile (const std::string& path, AudioClip& clip, std::string& error);

/** Writes a clip as a WAV file, replacing any file of that name; false with a reason on failure.
    PCM samples beyond full scale are limited to it. */
bool writeWavFile (const std::string& path, const AudioClip& clip, WavSampleFormat format, std::string& error);
} // namespace emberlode_host
