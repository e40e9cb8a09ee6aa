/*
 * Pairs a value-to-text function with a text-to-value function for each kind of parameter. Writing
 * goes through withUnit, while parsing goes through splitNumberAndUnit, whose leftover text only
 * the frequency reader looks at. The lambdas capture their settings by value, so the returned
 * attributes stay usable after the factory call ends.
 */
#include "amp_ui/ParameterText.h"

namespace amp_ui::parameter_text
{
namespace
{
constexpr double hertzPerKilohertz = 1000.0;
constexpr double fewestKilohertzForOneDecimal = 9.995; // rounds to "10.0", not "10.00"

/** The number and what follows it in typed text; no number reads as 0. The framework's reader
    takes a dot as the decimal point whatever the host's locale. */
std::pair<double, juce::String> splitNumberAndUnit (const juce::String& text)
{
    auto cursor = text.trim().getCharPointer();
    // Reading moves the cursor past the number, so what is left at the cursor is the unit.
    const auto number = juce::CharacterFunctions::readDoubleValue (cursor);
    return { std::isfinite (number) ? number : 0.0, juce::String (cursor).trim() };
}

juce::String withUnit (float value, int decimals, const char* unit, int maximumLength)
{
    // -0.0 would read "-0.0 dB".
    const auto text = juce::String (value == 0.0f ? 0.0f : value, decimals) + " " + unit;
    // A maximumLength of 0 or less means no limit; otherwise the end is cut, so "-12.5 dB" at 5
    // keeps "-12.5".
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

float readDecibels (const juce::String& text) { return (float) splitNumberAndUnit (text).first; }

float readHertz (const juce::String& text)
{
    const auto [number, unit] = splitNumberAndUnit (text);
    // A leading "k" is enough: "0.12 kHz" and "0.12k" both give 0.12 * 1000 = 120.
    return (float) (unit.startsWithIgnoreCase ("k") ? number * hertzPerKilohertz : number);
}
} // namespace

juce::AudioParameterFloatAttributes decibels (int decimals)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([decimals] (float dB, int maximumLength) { return withUnit (dB, decimals, "dB", maximumLength); })
        .withValueFromStringFunction (readDecibels);
}

// Keep rangeStartDb at or below offAtOrBelowDb, or a typed "off" would read back as a number
// instead of "Off".
juce::AudioParameterFloatAttributes gateThreshold (int decimals, float offAtOrBelowDb, float rangeStartDb)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction (
            [decimals, offAtOrBelowDb] (float dB, int maximumLength)
            { return dB <= offAtOrBelowDb ? juce::String ("Off") : withUnit (dB, decimals, "dB", maximumLength); })
        .withValueFromStringFunction ([rangeStartDb] (const juce::String& text)
                                      { return text.trim().equalsIgnoreCase ("off") ? rangeStartDb : readDecibels (text); });
}

juce::AudioParameterFloatAttributes hertz (int decimals)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([decimals] (float hz, int maximumLength) { return withUnit (hz, decimals, "Hz", maximumLength); })
        .withValueFromStringFunction (readHertz);
}

juce::String kilohertz (double hz)
{
    const auto kHz = hz / hertzPerKilohertz;
    // 9990 Hz gives "9.99 kHz" and 9995 Hz gives "10.0 kHz"; below 1 kHz fewer digits are
    // significant, as 80 Hz gives "0.08 kHz".
    return juce::String (kHz, kHz < fewestKilohertzForOneDecimal ? 2 : 1) + " kHz";
}
} // namespace amp_ui::parameter_text
