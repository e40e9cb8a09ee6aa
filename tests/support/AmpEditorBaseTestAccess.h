#pragma once

#include "amp_ui/editor/AmpEditorBase.h"

#include <array>
#include <map>
#include <string>

namespace amp_ui
{
/** Reaches the editor's private controls by their member names ("oversamplingBox",
    "ampKnobs[2].slider", "frameKnobs[0].label"...) and its chooser's completion path. */
struct AmpEditorBaseTestAccess
{
    /** Every control of the editor under its member name. */
    static std::map<std::string, juce::Component*> controls (AmpEditorBase& editor)
    {
        std::map<std::string, juce::Component*> found {
            { "oversamplingLabel", &editor.oversamplingLabel },
            { "oversamplingBox", &editor.oversamplingBox },
            { "aaFilterBox", &editor.aaFilterBox },
            { "irAStockBox", &editor.irAStockBox },
            { "irBStockBox", &editor.irBStockBox },
            { "loadIrAButton", &editor.loadIrAButton },
            { "loadIrBButton", &editor.loadIrBButton },
            { "irAStatusLabel", &editor.irAStatusLabel },
            { "irBStatusLabel", &editor.irBStatusLabel },
            { "blendLabel", &editor.blendLabel },
            { "blendSlider", &editor.blendSlider },
            { "cabBypassButton", &editor.cabBypassButton },
            { "phaseInvertButton", &editor.phaseInvertButton },
        };

        addKnobs (found, "ampKnobs", editor.ampKnobs);
        addKnobs (found, "frameKnobs", editor.frameKnobs);

        for (size_t index = 0; index < editor.ampChoices.size(); ++index)
        {
            found[indexed ("ampChoices", index, "box")] = &editor.ampChoices[index]->box;
            found[indexed ("ampChoices", index, "label")] = &editor.ampChoices[index]->label;
        }

        for (size_t index = 0; index < editor.ampToggles.size(); ++index)
            found[indexed ("ampToggles", index, "button")] = &editor.ampToggles[index]->button;

        return found;
    }

    /** Sizes of the three amplifier control lists: choices, knobs, toggles. */
    static std::array<size_t, 3> ampControlCounts (const AmpEditorBase& editor)
    {
        return { editor.ampChoices.size(), editor.ampKnobs.size(), editor.ampToggles.size() };
    }

    /** The header texts and the theme the editor was built with. */
    static const juce::String& title (const AmpEditorBase& editor) { return editor.titleText; }
    static const juce::String& subtitle (const AmpEditorBase& editor) { return editor.subtitleText; }
    static const AmpTheme& theme (const AmpEditorBase& editor) { return editor.theme; }

    /** What the native chooser's completion handler does with its result. */
    static void completeChooser (AmpEditorBase& editor, amp_dsp::DualIRLoader::Slot slot, const juce::File& result)
    {
        editor.loadChosenFile (slot, result);
    }

private:
    static std::string indexed (const char* list, size_t index, const char* member)
    {
        return std::string (list) + "[" + std::to_string (index) + "]." + member;
    }

    static void addKnobs (std::map<std::string, juce::Component*>& found, const char* list, AmpEditorBase::KnobList& knobs)
    {
        for (size_t index = 0; index < knobs.size(); ++index)
        {
            found[indexed (list, index, "slider")] = &knobs[index]->slider;
            found[indexed (list, index, "label")] = &knobs[index]->label;
        }
    }
};
} // namespace amp_ui
