/*
 * Supplies what is particular to this amplifier's window: its colours, its subtitle and the list
 * of its controls. createEditor() passes them to the shared AmpEditorBase, which gets the
 * processor as well. Controls refer to parameters by the ids in tarnel_parameters, the same
 * records the processor builds its layout from.
 */
#include "amp_ui/editor/AmpEditorBase.h"
#include "plugin/TarnelAmpProcessor.h"
#include "plugin/TarnelParameters.h"

namespace
{
// Colours are matched by position and share one type, so two swapped lines still compile. Each
// value is ARGB, its leading ff meaning opaque.
const amp_ui::AmpTheme tarnelTheme {
    juce::Colour (0xff171210), // background
    juce::Colour (0xff3d1d16), // ampPanel: oxblood tolex
    juce::Colour (0xffd4a24c), // ampPanelOutline: brass piping
    juce::Colour (0xffe0a84b), // accentLight
    juce::Colour (0xffff7a24), // accent: glowing valve orange
    juce::Colour (0xff241512), // knobBody
    juce::Colour (0xffd4a24c), // knobRim
    juce::Colour (0xfffef0cc), // knobPointer
    juce::Colour (0xfff7e8ce), // ampText
    juce::Colour (0xffc9b091), // textMuted
    juce::Colour (0xff130f0e), // cabinetPanel
};

// Bullet separators (U+2022) with two spaces on either side.
const char* const subtitle = "EL84 Class-A Crunch  \xe2\x80\xa2  Pentode / Dual-Triode Preamp  \xe2\x80\xa2  "
                             "Post-PI High Cut  \xe2\x80\xa2  Zero-NFB Breakup";
} // namespace

// JUCE takes ownership of the returned editor and deletes it, hence the plain new.
juce::AudioProcessorEditor* TarnelAmpProcessor::createEditor()
{
    const std::vector<amp_ui::AmpKnobSpec> specs {
        { tarnel_parameters::channel.id, "PREAMP", false, true },
        { tarnel_parameters::gain.id, "GAIN", false, false },
        { tarnel_parameters::bass.id, "BASS", false, false },
        { tarnel_parameters::treble.id, "TREBLE", false, false },
        { tarnel_parameters::topCut.id, "TOP CUT", false, false },
        { tarnel_parameters::master.id, "MASTER", false, false },
    };

    // The subtitle holds bytes above 127, which a juce::String made from a plain char pointer does
    // not accept as UTF-8; CharPointer_UTF8 names the encoding.
    return new amp_ui::AmpEditorBase (*this, "EMBERLODE", juce::String (juce::CharPointer_UTF8 (subtitle)), tarnelTheme, specs);
}
