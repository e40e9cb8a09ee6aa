#pragma once

// FLAC files encoded by the system's libFLAC at compression level 5, block by block; the
// STREAMINFO block gets its length and checksum when the file is finished.

#include "OutputFile.h"

#include <memory>

namespace emberlode_audio
{
/** Why FLAC cannot hold a sample format, rate or channel count, or nothing when it can. */
std::string flacFormatProblem (SampleFormat format, double sampleRate, int channels);

/** Starts the stream (its first bytes are written at once); the format must be one FLAC holds. */
std::unique_ptr<AudioFileWriter> createFlacFile (OutputFile file, SampleFormat format, double sampleRate, int channels);
} // namespace emberlode_audio
