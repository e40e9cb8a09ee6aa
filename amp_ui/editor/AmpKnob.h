#pragma once

#include <juce_core/juce_core.h>

namespace amp_ui
{
/** One of the amplifier's own controls. With neither flag set it becomes a rotary knob; when
    both are set the toggle wins. */
struct AmpKnobSpec
{
    /** The parameter the control attaches to. */
    juce::String paramId;
    /** Caption shown with the control (the button text of a toggle). */
    juce::String label;
    /** Build a text button that toggles its state. */
    bool isToggle = false;
    /** Build a combo box listing the choice parameter's items. */
    bool isChoice = false;
};
} // namespace amp_ui
