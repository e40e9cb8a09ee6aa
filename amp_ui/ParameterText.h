#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace amp_ui
{
/** How the frame's parameters read as text, in the editor and in every host alike: the number with
    its unit ("-6.0 dB", "80.0 Hz", "12000 Hz"), or "Off" for a gate threshold at which the gate does
    nothing. The unit is part of the text and the parameters carry no separate label, so no host
    shows it twice. Typed text reads back with or without the unit and its space ("120 Hz", "120Hz",
    "0.12 kHz", "-6dB", "off"); text with no number reads as 0, as the framework's own does, and the
    parameter then clamps it to its range. */
namespace parameter_text
{
/** A level in dB with the given decimals. */
juce::AudioParameterFloatAttributes decibels (int decimals);

/** A gate threshold in dB that reads "Off" at offAtOrBelowDb and below; "off" typed in reads as
    rangeStartDb. */
juce::AudioParameterFloatAttributes gateThreshold (int decimals, float offAtOrBelowDb, float rangeStartDb);

/** A frequency in Hz with the given decimals; typed kHz are converted. */
juce::AudioParameterFloatAttributes hertz (int decimals);

/** A frequency in kHz to three significant digits ("3.00 kHz", "12.0 kHz"), for value boxes too
    narrow for five digits of Hz. */
juce::String kilohertz (double hz);
} // namespace parameter_text
} // namespace amp_ui
