#pragma once

// The header of an AIFF or AIFF-C file: its COMM chunk and where its SSND samples lie, in either
// order. Every other chunk is stepped over.

#include "PcmFileReader.h"

namespace emberlode_audio
{
/** Parses the chunks that follow the 12-byte file header; throws AudioFileError for a compression
    the readers do not decode or a header that contradicts itself. */
PcmLayout parseAiffHeader (InputFile& file, bool isAiffC);
} // namespace emberlode_audio
