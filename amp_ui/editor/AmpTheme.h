#pragma once

#include <juce_graphics/juce_graphics.h>

namespace amp_ui
{
/** The colours an amplifier gives the shared editor; copied by value wherever it is needed. */
struct AmpTheme
{
    /** Fill of the whole editor behind the panels. */
    juce::Colour background;
    /** Fill of the amplifier panel. */
    juce::Colour ampPanel;
    /** Outline of the amplifier panel. */
    juce::Colour ampPanelOutline;
    /** A lighter accent an amplifier may offer; nothing draws with it yet. */
    juce::Colour accentLight;
    /** Value arcs, the "on" state of text buttons, the pilot lamp and the sag meter. */
    juce::Colour accent;
    /** Base of the knob cap's gradient. */
    juce::Colour knobBody;
    /** Knob track arc and knob rim. */
    juce::Colour knobRim;
    /** Knob pointer bar. */
    juce::Colour knobPointer;
    /** Captions and value text of the amplifier's own controls. */
    juce::Colour ampText;
    /** A muted text colour an amplifier may offer; nothing draws with it yet. */
    juce::Colour textMuted;
    /** Fill of the cabinet panel. */
    juce::Colour cabinetPanel;
};
} // namespace amp_ui
