#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ostream>

namespace juce
{
// GoogleTest finds these by argument-dependent lookup: failures then read "30 446 190 26" or
// "FF3D1D16" rather than raw bytes.
inline void PrintTo (const Rectangle<int>& rectangle, std::ostream* stream) { *stream << rectangle.toString(); }
inline void PrintTo (const Colour& colour, std::ostream* stream) { *stream << colour.toDisplayString (true); }
} // namespace juce
