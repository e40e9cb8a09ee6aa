#pragma once

#include "amp_dsp/cabinet/DualIRLoader.h"

#include <juce_graphics/juce_graphics.h>

namespace amp_ui
{
/** What a cabinet slot's status line tells, read from the loader. */
struct CabinetStatus
{
    juce::String name;     // of the built-in cabinet or user file most recently asked for
    juce::String fileName; // that user file's name with its extension; empty for a built-in cabinet
    amp_dsp::DualIRLoader::FileProblem problem = amp_dsp::DualIRLoader::FileProblem::none;
    bool loading = false;  // the loader has not yet installed it, or found it unusable
    int sourceRate = 0;    // of the response the slot plays, in Hz
    int playbackRate = 0;  // that response is convolved at, in Hz

    /** The slot's status now. */
    static CabinetStatus read (const amp_dsp::DualIRLoader& loader, amp_dsp::DualIRLoader::Slot slot);
};

/** The status line after its prefix ("IR A: "): "1x12 Open Alnico (48000 Hz)", "Room (44.1 -> 48 kHz)"
    for a response converted to the processing rate, "Room (loading...)" until it plays, and
    "missing: Room.wav" or "could not read: Room.wav" for a user file that cannot be used (the slot
    then plays a built-in cabinet or what it played before). A name too long for width in font is
    cut short with "...", so that what follows it stays readable. */
juce::String cabinetStatusText (const juce::String& prefix, const CabinetStatus& status, const juce::Font& font, float width);
} // namespace amp_ui
