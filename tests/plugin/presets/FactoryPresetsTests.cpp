// The factory preset table as data: twelve or more presets, each with a name no other has in any
// letter case and a line saying what it is for, and each a full state: every parameter of the
// amplifier exactly once, with a value the parameter can hold as it stands (a choice it offers, on
// or off for a switch, a number in range and on the parameter's grid). Presets are found by name
// without regard to letter case.
#include "plugin/TarnelAmpProcessor.h"
#include "plugin/presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using tarnel_presets::FactoryPreset;

/** Why a preset's text cannot be the parameter's value, or an empty string when it can. */
std::string problemWith (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choice->choices.contains (text) ? "" : "not one of its choices";

    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        return text == "on" || text == "off" ? "" : "not on or off";

    if (! text.containsOnly ("-.0123456789"))
        return "not a number";

    const auto value = text.getFloatValue();
    const auto& range = parameter.getNormalisableRange();

    if (value < range.start || value > range.end)
        return "out of range";

    const auto steps = (value - range.start) / range.interval;
    return std::abs (steps - std::round (steps)) < 1.0e-3f ? "" : "not on the parameter's grid";
}

TEST (FactoryPresets, AreTwelveOrMoreWithTheirOwnNamesAndSayWhatTheyAreFor)
{
    const auto& presets = tarnel_presets::factoryPresets();
    EXPECT_GE (presets.size(), 12u);
    std::set<std::string> names;

    for (const auto& preset : presets)
    {
        EXPECT_TRUE (names.insert (juce::String (preset.name).toLowerCase().toStdString()).second) << preset.name << " twice";
        EXPECT_GT (std::string (preset.comment).size(), 20u) << preset.name;
    }
}

TEST (FactoryPresets, EachSetsEveryParameterOnceToAValueItCanHold)
{
    TarnelAmpProcessor processor;

    for (const auto& preset : tarnel_presets::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        std::set<std::string> ids;

        for (const auto& value : preset.values)
        {
            EXPECT_TRUE (ids.insert (value.parameterId).second) << value.parameterId << " twice";
            auto* parameter = processor.apvts.getParameter (value.parameterId);

            if (parameter == nullptr)
            {
                ADD_FAILURE() << "no parameter " << value.parameterId;
                continue;
            }

            EXPECT_EQ (problemWith (*parameter, value.value), "") << value.parameterId << "=" << value.value;
        }

        EXPECT_EQ (ids.size(), (size_t) processor.getParameters().size()) << "a full state names every parameter";
    }
}

TEST (FactoryPresets, AreFoundByNameInAnyLetterCase)
{
    const auto& presets = tarnel_presets::factoryPresets();
    EXPECT_EQ (tarnel_presets::findFactoryPreset ("Tight Metal (gate)"), &presets.back());
    EXPECT_EQ (tarnel_presets::findFactoryPreset ("tIGHT mETAL (GATE)"), &presets.back());
    EXPECT_EQ (tarnel_presets::findFactoryPreset (presets.front().name), &presets.front());
    EXPECT_EQ (tarnel_presets::findFactoryPreset ("Tight Metal"), nullptr);
    EXPECT_EQ (tarnel_presets::findFactoryPreset (""), nullptr);
}
} // namespace
