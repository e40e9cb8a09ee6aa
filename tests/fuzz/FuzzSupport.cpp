/*
 * Starts the runtime once per process, turns a broken check into an abort, and builds numbers from
 * the fuzz input; both number readers draw on byte(), so an input that runs out still yields
 * values.
 */
#include "FuzzSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace emberlode_fuzz
{
void initialiseRuntime()
{
    // Never destroyed: libFuzzer ends the process with exit(), and tearing the runtime down
    // underneath a processor that is still alive helps nobody.
    static auto* runtime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (runtime);
}

void fail (const std::string& message)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", message.c_str());
    std::abort();
}

void checkParametersInRange (juce::AudioProcessorValueTreeState& state)
{
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto& id = ranged->getParameterID();
        const auto value = state.getRawParameterValue (id)->load();
        const auto& range = ranged->getNormalisableRange();

        // NaN compares false with both bounds, so only the isfinite test catches it.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("parameter " + id.toStdString() + " left its range: " + std::to_string (value));
    }
}

std::uint32_t InputReader::word()
{
    std::uint32_t value = 0;

    // The first byte read is the lowest on any host: 01 02 at the end of the input gives 0x0201,
    // or 513.
    for (int shift = 0; shift < 32; shift += 8)
        value |= (std::uint32_t) byte() << shift;

    return value;
}

float InputReader::floatBits()
{
    const auto bits = word();
    float value;
    // Copies the bits unconverted, so NaN, infinities and denormals can all come out.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace emberlode_fuzz
