/*
 * Converts between a parameter's value and the text in its box, without changing the parameter.
 * textFor tries the off text first, then the parameter's own text, and turns to kHz only when a
 * text in Hz is too wide. valueFor reads both special forms back: the off word gives the range
 * start, and a k after a number in Hz multiplies it.
 */
#include "amp_ui/editor/ValueBoxText.h"

#include <cmath>

namespace amp_ui
{
namespace
{
const juce::String hertzLabel { "Hz" };
const juce::String offText { "Off" };
constexpr double hertzPerKilohertz = 1000.0;
constexpr double fewestKilohertzForOneDecimal = 9.995; // rounds to "10.0", not "10.00"

/** Three digits of kHz ("3.00 kHz", "12.0 kHz") up to 100 kHz. */
juce::String kilohertzText (double hz)
{
    const auto kHz = hz / hertzPerKilohertz;
    // 9994 Hz gives "9.99 kHz"; 9996 Hz takes one decimal and gives "10.0 kHz".
    return juce::String (kHz, kHz < fewestKilohertzForOneDecimal ? 2 : 1) + " kHz";
}
} // namespace

// The parameter is held by reference, so it must outlive this object.
ValueBoxText::ValueBoxText (const juce::RangedAudioParameter& parameterToShow,
                            juce::Font boxFont,
                            float roomForText,
                            std::optional<float> offAtOrBelowValue)
    : parameter (parameterToShow), font (std::move (boxFont)), room (roomForText), offAtOrBelow (offAtOrBelowValue)
{
}

juce::String ValueBoxText::textFor (double value) const
{
    // Compared as the audio thread reads it, a float.
    if (offAtOrBelow.has_value() && (float) value <= *offAtOrBelow)
        return offText;

    const auto label = parameter.getLabel();
    const auto shown = parameter.getText (parameter.convertTo0to1 ((float) value), 0);
    const auto withLabel = label.isEmpty() ? shown : shown + " " + label;

    return label == hertzLabel && ! fits (withLabel) ? kilohertzText (value) : withLabel;
}

double ValueBoxText::valueFor (const juce::String& typed, double current) const
{
    const auto text = typed.trim();
    const auto& range = parameter.getNormalisableRange();

    if (offAtOrBelow.has_value() && text.equalsIgnoreCase (offText))
        return range.start;

    // The framework's reader takes a dot as the decimal point whatever the locale.
    const auto numberStart = text.getCharPointer();
    // The reader moves this pointer past the number, leaving the unit: for "6k" it stops at the k,
    // and 6 becomes 6000.
    auto numberEnd = numberStart;
    auto number = juce::CharacterFunctions::readDoubleValue (numberEnd);

    // Without the digit test, a word such as "abc" would read as zero and move the parameter.
    if (! juce::String (numberStart, numberEnd).containsAnyOf ("0123456789") || ! std::isfinite (number))
        return current;

    if (parameter.getLabel() == hertzLabel && juce::String (numberEnd).trim().startsWithIgnoreCase ("k"))
        number *= hertzPerKilohertz;

    return range.snapToLegalValue ((float) number);
}

bool ValueBoxText::fits (const juce::String& text) const { return font.getStringWidthFloat (text) <= room; }
} // namespace amp_ui
