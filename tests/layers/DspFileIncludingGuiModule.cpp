// Compiled as a file of the DSP layer: a GUI module is out of its reach, so this must not compile.
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

int probeWidth (const juce::Component& component)
{
    return component.getWidth();
}
