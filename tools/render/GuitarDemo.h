#pragma once

// The built-in demo signal: a synthesised electric-guitar DI phrase, so that the tool can be
// tried and measured without any recording.

#include <vector>

namespace emberlode_render
{
/** Sample rate of the demo phrase. */
inline constexpr double demoSampleRate = 48000.0;

/** Renders the demo phrase as mono DI samples; the same samples on every call. */
std::vector<float> renderGuitarDemo();
} // namespace emberlode_render
