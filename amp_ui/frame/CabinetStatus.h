#pragma once

#include "amp_dsp/cabinet/DualIRLoader.h"

namespace amp_ui
{
/** What a cabinet slot holds now, as its status line tells it. */
struct CabinetStatus
{
    juce::String name; // of the built-in cabinet or user file most recently asked for
    juce::String fileName; // that user file's name with its extension; empty for a built-in cabinet
    amp_dsp::DualIRLoader::FileProblem problem = amp_dsp::DualIRLoader::FileProblem::none;
    bool loading = false; // the loader has not yet installed it, or found it unusable
    int sourceRate = 0; // of the response the slot plays, in Hz
    int playbackRate = 0; // that response is convolved at, in Hz
};
} // namespace amp_ui
