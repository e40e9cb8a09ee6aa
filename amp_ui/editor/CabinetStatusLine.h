#pragma once

#include "amp_ui/frame/CabinetStatus.h"

#include <juce_graphics/juce_graphics.h>

namespace amp_ui
{
/** The status line after its prefix ("IR A: "): "1x12 Open Alnico (48000 Hz)", "Room (44.1 -> 48 kHz)"
    for a response converted to the processing rate, "Room (loading...)" until it plays, and
    "missing: Room.wav" or "could not read: Room.wav" for a user file that cannot be used (the slot
    then plays a built-in cabinet or what it played before). A name too long for width in font is
    cut short with "...", so that what follows it stays readable. */
juce::String cabinetStatusText (const juce::String& prefix, const CabinetStatus& status, const juce::Font& font, float width);
} // namespace amp_ui
