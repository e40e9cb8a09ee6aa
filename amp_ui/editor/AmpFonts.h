#pragma once

#include <juce_graphics/juce_graphics.h>

namespace amp_ui
{
/** The default typeface at a height and style (juce::Font::plain, bold...). Every text of the
    editor is made here, so that the move to juce::FontOptions on a later JUCE is one line. */
inline juce::Font ampFont (float height, int styleFlags = juce::Font::plain)
{
    return juce::Font (height, styleFlags);
}
} // namespace amp_ui
