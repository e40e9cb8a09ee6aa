#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace amp_ui
{
/** What an editor's value box shows for a parameter, and what it reads from text typed into it.
    The box shows the parameter's own text followed by its label ("-6.0 dB", "80.0 Hz"); a
    frequency whose text is wider than the box reads in kHz to three digits ("12.0 kHz"), and a
    value at which the stage it sets does nothing reads "Off". Only the box changes: the parameter
    keeps the texts and the label that hosts show. */
class ValueBoxText
{
public:
    /** For a box that has `room` px for its text in `font`; at `offAtOrBelow` and below, if given,
        the box reads "Off". */
    ValueBoxText (const juce::RangedAudioParameter& parameter, juce::Font font, float room, std::optional<float> offAtOrBelow);

    /** The box's text for a value of the parameter. */
    juce::String textFor (double value) const;

    /** The value meant by typed text, with or without its unit and the space before it ("120Hz",
        "0.12 kHz", "6k", "-6 dB"), or "off" where the box shows it; snapped into the parameter's
        range. Text with no number in it leaves the value at `current`. */
    double valueFor (const juce::String& typed, double current) const;

private:
    bool fits (const juce::String& text) const;

    const juce::RangedAudioParameter& parameter;
    juce::Font font;
    float room;
    std::optional<float> offAtOrBelow;
};
} // namespace amp_ui
