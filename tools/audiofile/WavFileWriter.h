#pragma once

// WAV files written as the framework's WAV writer writes them: a 104-byte header (a 'JUNK' chunk
// keeps the room that a 'ds64' chunk takes when the data passes 4 GiB and the file becomes RF64),
// then the samples. 16 and 24-bit files are byte for byte those of the framework; 32-bit float
// files carry the extensible format chunk.

#include "OutputFile.h"

#include <memory>

namespace emberlode_audio
{
/** Writes the header with empty lengths at once; finish() completes it. */
std::unique_ptr<AudioFileWriter> createWavFile (OutputFile file, SampleFormat format, double sampleRate, int channels);
} // namespace emberlode_audio
