#pragma once

// Test signals written as WAV files, and the measurements the render tests make on the results.

#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace render_test
{
inline constexpr double twoPi = 6.283185307179586;

/** A sine tone on every channel. */
inline emberlode_host::AudioClip tone (double sampleRate, int channels, int frames, double frequency, float amplitude)
{
    emberlode_host::AudioClip clip;
    clip.sampleRate = sampleRate;
    clip.channels.assign ((size_t) channels, std::vector<float> ((size_t) frames));

    for (auto& channel : clip.channels)
        for (int frame = 0; frame < frames; ++frame)
            channel[(size_t) frame] = amplitude * (float) std::sin (twoPi * frequency * frame / sampleRate);

    return clip;
}

/** Silence with one non-zero sample on every channel. */
inline emberlode_host::AudioClip impulse (double sampleRate, int channels, int frames, int position, float amplitude)
{
    emberlode_host::AudioClip clip;
    clip.sampleRate = sampleRate;
    clip.channels.assign ((size_t) channels, std::vector<float> ((size_t) frames, 0.0f));

    for (auto& channel : clip.channels)
        channel[(size_t) position] = amplitude;

    return clip;
}

/** Writes a clip, failing the test run loudly when it cannot. */
inline void writeClip (const std::string& path, const emberlode_host::AudioClip& clip,
                       emberlode_host::WavSampleFormat format = emberlode_host::WavSampleFormat::float32)
{
    std::string error;

    if (! emberlode_host::writeWavFile (path, clip, format, error))
        throw std::runtime_error (error);
}

/** Reads a WAV file the tool wrote. */
inline emberlode_host::AudioClip readClip (const std::string& path)
{
    emberlode_host::AudioClip clip;
    std::string error;

    if (! emberlode_host::readWavFile (path, clip, error))
        throw std::runtime_error (error);

    return clip;
}

/** The raw bytes of a file. */
inline std::vector<std::uint8_t> fileBytes (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}

/** Writes raw bytes to a file. */
inline void writeBytes (const std::string& path, const std::string& bytes)
{
    std::ofstream (path, std::ios::binary) << bytes;
}

inline void writeBytes (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream (path, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

/** Index of the sample with the largest magnitude. */
inline int peakIndex (const std::vector<float>& samples)
{
    const auto loudest = std::max_element (samples.begin(), samples.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return (int) std::distance (samples.begin(), loudest);
}

/** Largest magnitude over all channels. */
inline double peakOf (const emberlode_host::AudioClip& clip)
{
    double peak = 0.0;

    for (const auto& channel : clip.channels)
        for (const auto sample : channel)
            peak = std::max (peak, (double) std::abs (sample));

    return peak;
}

/** Root mean square over all channels. */
inline double rmsOf (const emberlode_host::AudioClip& clip)
{
    double sum = 0.0;
    std::size_t count = 0;

    for (const auto& channel : clip.channels)
        for (const auto sample : channel)
        {
            sum += (double) sample * sample;
            ++count;
        }

    return count == 0 ? 0.0 : std::sqrt (sum / (double) count);
}

/** Root mean square of the sample-by-sample difference of two clips of the same shape. */
inline double rmsDifference (const emberlode_host::AudioClip& a, const emberlode_host::AudioClip& b)
{
    emberlode_host::AudioClip difference = a;

    for (size_t channel = 0; channel < a.channels.size(); ++channel)
        for (size_t frame = 0; frame < a.channels[channel].size(); ++frame)
            difference.channels[channel][frame] -= b.channels[channel][frame];

    return rmsOf (difference);
}

/** A level ratio in decibels. */
inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

/** Bits per sample written in a WAV file's format chunk, or 0 when there is none. */
inline int wavBitsPerSample (const std::string& path)
{
    const auto bytes = fileBytes (path);
    const auto read32 = [&] (size_t at) { return (std::uint32_t) bytes[at] | (std::uint32_t) bytes[at + 1] << 8 | (std::uint32_t) bytes[at + 2] << 16 | (std::uint32_t) bytes[at + 3] << 24; };
    constexpr size_t firstChunk = 12, chunkHeader = 8, bitsInFormat = 14;

    for (size_t at = firstChunk; at + chunkHeader <= bytes.size(); at += chunkHeader + read32 (at + 4) + (read32 (at + 4) & 1))
        if (std::string (bytes.begin() + (long) at, bytes.begin() + (long) at + 4) == "fmt ")
            return bytes[at + chunkHeader + bitsInFormat] | bytes[at + chunkHeader + bitsInFormat + 1] << 8;

    return 0;
}
} // namespace render_test
