#pragma once

// The built-in demo phrase as an input to render, read like a file.

#include "AudioFiles.h"

#include <memory>

namespace emberlode_render
{
/** A reader that delivers the demo phrase (48 kHz mono) as if it came from a file. */
std::unique_ptr<emberlode_audio::AudioFileReader> openDemoInput();
} // namespace emberlode_render
