#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace emberlode_test
{
/** Largest difference of the four channels of two colours, 0 to 255. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getAlpha() - b.getAlpha()),
                       std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

/** Text for a failed pixel check: where, what was found and what was wanted. */
inline std::string describePixel (int x, int y, juce::Colour found, juce::Colour wanted)
{
    return "pixel (" + std::to_string (x) + ", " + std::to_string (y) + ") is " + found.toDisplayString (true).toStdString()
           + ", wanted " + wanted.toDisplayString (true).toStdString();
}
} // namespace emberlode_test
