#pragma once

// The header of the WAV files the library writes, as the framework's WAV writer lays it out: 104
// bytes whatever the format, so that it can be written before the samples and rewritten over
// itself once their length is known.

#include "AudioFiles.h"

#include <array>
#include <cstdint>

namespace emberlode_audio
{
constexpr int wavHeaderBytes = 104;
using WavHeader = std::array<unsigned char, wavHeaderBytes>;

/** Bytes of one stored sample: 2, 3 or 4. */
int wavBytesPerSample (SampleFormat format);

/** The header for `dataBytes` bytes of samples. 16 and 24-bit: 'JUNK' (52 bytes), plain 'fmt '
    (16), 'data'. 32-bit float: 'JUNK' (38), float 'fmt ' (18, with its extension size), 'fact'
    (the frame count), 'data'. When the RIFF size no
    longer fits in 32 bits the file becomes RF64: the 'ds64' chunk takes the place of the 'JUNK'
    chunk and, as in the framework, the format chunk is the extensible one for every format. */
WavHeader composeWavHeader (SampleFormat format, double sampleRate, int channels, std::uint64_t dataBytes);
} // namespace emberlode_audio
