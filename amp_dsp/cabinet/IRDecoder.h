#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace amp_dsp
{
/** What a slot asks the worker to load: a built-in cabinet or a user WAV file. */
struct IRRequest
{
    /** True for a user file, false for a built-in cabinet. */
    bool isFile = false;

    /** The built-in cabinet; any index outside the table means entry 0. For a user file, the
        built-in cabinet the slot plays when the file cannot be used. */
    int stockIndex = 0;

    /** The user file; only read when isFile is true. */
    juce::File file;

    /** For a user file: true has its built-in cabinet replace even a response the slot plays when
        the file cannot be used (a restored project's choice); false only fills a slot that has none. */
    bool stockReplacesHeard = false;
};

/** A decoded response at the rate it was recorded at. */
struct DecodedImpulseResponse
{
    /** One or two channels, at most two seconds of the source rate, every sample finite. */
    juce::AudioBuffer<float> samples;

    /** The file's own sample rate, above 0. */
    double sampleRate = 0.0;
};

/** Longest stretch of a response that is used, in seconds of its own rate. */
static constexpr double maximumImpulseSeconds = 2.0;

/** Decodes a request as WAV (no other format is tried). Reads at most two seconds of at most the
    first two channels and turns infinite or not-a-number samples into 0. Fails, with no message,
    when the file has gone, is not a regular file (a directory, FIFO or device would block or make
    no sense), cannot be opened, is not a WAV file, has no frame, claims a rate of 0 or less, has
    a sample format or channel count the WAV reader cannot decode, or cannot be read. Metadata
    chunks are never parsed. */
std::optional<DecodedImpulseResponse> decodeImpulseResponse (const IRRequest& request);
} // namespace amp_dsp
