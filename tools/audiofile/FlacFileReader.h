#pragma once

// FLAC files decoded by the system's libFLAC one frame at a time, so that memory holds at most
// one decoded FLAC frame (65535 samples per channel) whatever the file's length.

#include "InputFile.h"

#include <memory>

namespace emberlode_audio
{
/** Reads the file's STREAMINFO; throws AudioFileError when it is damaged, out of the readers'
    limits or declares no audio. */
std::unique_ptr<AudioFileReader> openFlacFile (InputFile file);
} // namespace emberlode_audio
