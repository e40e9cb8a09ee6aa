#pragma once

// The header of a RIFF or RF64 WAVE file: its format chunk and where its data chunk lies. Only
// 'fmt ', 'ds64' and 'data' are looked at; every other chunk is stepped over.

#include "PcmFileReader.h"

namespace emberlode_audio
{
/** Parses the chunks that follow the 12-byte file header; throws AudioFileError for a format the
    readers do not decode or a header that contradicts itself. */
PcmLayout parseWavHeader (InputFile& file, bool isRf64);
} // namespace emberlode_audio
