// What a saved state must be before the framework reads it: text only in the markup our states
// are written with, valid UTF-8, within the blob; and parameter values that are finite numbers,
// each given once.
#include "amp_ui/frame/StateSanitiser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using amp_ui::state_sanitiser::holdsAcceptableText;
using amp_ui::state_sanitiser::keepOnlyFiniteValues;

/** A blob of the saved layout (magic number, text length, text, terminator) around text; the
    length field says declaredLength when given. */
juce::MemoryBlock blobAround (const std::string& text, std::optional<juce::uint32> declaredLength = std::nullopt)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream stream (blob, false);
    stream.writeInt (0x21324356);
    stream.writeInt ((int) declaredLength.value_or ((juce::uint32) text.size()));
    stream.write (text.data(), text.size());
    stream.writeByte (0);
    return blob;
}

bool accepts (const juce::MemoryBlock& blob)
{
    return holdsAcceptableText (blob.getData(), (int) blob.getSize());
}

TEST (StateSanitiser, TakesTheMarkupStatesAreWrittenWith)
{
    const char* const written[] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        "\n"
        R"(<STATE irAPath="/a &amp; b/&lt;c&gt;.wav"><PARAM id="x" value="1"/></STATE>)",
        R"(  <?xml version="1.0"?><STATE name="&quot;&apos;&#65;&#x42;&#X43;"/>)",
        "<STATE path=\"/caf\xc3\xa9/\xe2\x82\xac.wav\"/>",
        "<STATE/>",
    };

    for (const auto* text : written)
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (accepts (blobAround (text)));
    }
}

TEST (StateSanitiser, RefusesEverythingElseBeforeTheParserSeesIt)
{
    const std::pair<const char*, std::string> refused[] = {
        { "document type with entities", R"(<!DOCTYPE S [<!ENTITY e "&e;&e;">]><S>&e;</S>)" },
        { "comment", "<S><!-- note --></S>" },
        { "character data", "<S><![CDATA[x]]></S>" },
        { "processing instruction after the start", "<S><?pi x?>text</S>" },
        { "a second declaration", R"(<?xml version="1.0"?><?xml version="1.0"?><S/>)" },
        { "unknown entity", "<S a=\"&nbsp;\"/>" },
        { "ampersand alone", "<S a=\"R&B\"/>" },
        { "numeric reference without digits", "<S a=\"&#;\"/>" },
        { "numeric reference without its end", "<S a=\"&#65\"/>" },
        { "hexadecimal digits in a decimal reference", "<S a=\"&#6A;\"/>" },
        { "invalid UTF-8 in an attribute", "<S a=\"\xc3\x28\"/>" },
        { "a truncated UTF-8 sequence", "<S a=\"\xe2\x82\"/>" },
    };

    for (const auto& [what, text] : refused)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (accepts (blobAround (text)));
    }
}

TEST (StateSanitiser, ReadsNoFurtherThanTheBlob)
{
    // Markup the check refuses lies beyond the declared length, or beyond the blob itself when the
    // length field claims more than the blob holds: only the text inside both bounds counts.
    const std::string goodThenBad = "<S/><!-- beyond -->";
    EXPECT_TRUE (accepts (blobAround (goodThenBad, 4)));
    EXPECT_FALSE (accepts (blobAround (goodThenBad)));

    auto truncated = blobAround ("<S/><!--", 1000);
    truncated.setSize (8 + 4);
    EXPECT_TRUE (accepts (truncated));

    EXPECT_FALSE (holdsAcceptableText (nullptr, 100));
    EXPECT_FALSE (accepts (juce::MemoryBlock (8)));
}

juce::ValueTree stateWithValue (const juce::var& value)
{
    juce::ValueTree state ("STATE");
    juce::ValueTree parameter ("PARAM");
    parameter.setProperty ("id", "gain", nullptr);
    parameter.setProperty ("value", value, nullptr);
    state.appendChild (parameter, nullptr);
    return state;
}

TEST (StateSanitiser, KeepsFiniteNumbersAsNumbersAndDropsTheRest)
{
    const std::pair<juce::var, std::optional<double>> cases[] = {
        { "2.5", 2.5 },
        { " 2.5 ", 2.5 },
        { "+2.5", 2.5 },
        { "25e-1", 2.5 },
        { "-7dB", -7.0 },
        { 3.0, 3.0 },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { "-inf", std::nullopt },
        { "1e39", std::nullopt },
        { "1e99999999999", std::nullopt },
        { "loud", std::nullopt },
        { "", std::nullopt },
        { "++1", std::nullopt },
    };

    for (const auto& [value, expected] : cases)
    {
        SCOPED_TRACE (value.toString());
        auto state = stateWithValue (value);
        keepOnlyFiniteValues (state);
        const auto parameter = state.getChild (0);

        ASSERT_EQ (parameter.hasProperty ("value"), expected.has_value());
        EXPECT_EQ (parameter.getProperty ("id").toString(), "gain");

        if (expected)
        {
            EXPECT_TRUE (parameter.getProperty ("value").isDouble());
            EXPECT_DOUBLE_EQ ((double) parameter.getProperty ("value"), *expected);
        }
    }
}

TEST (StateSanitiser, AValueGivenTwiceKeepsOnlyTheFirst)
{
    // The framework keeps both attributes of one name in the tree and may hand either on.
    const auto fromXml = [] (const char* text) { return juce::ValueTree::fromXml (text); };
    const std::pair<const char*, std::optional<double>> cases[] = {
        { R"(<STATE><PARAM id="gain" value="4" value="nan"/></STATE>)", 4.0 },
        { R"(<STATE><PARAM id="gain" value="nan" value="4"/></STATE>)", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        auto state = fromXml (text);
        ASSERT_TRUE (state.isValid());
        keepOnlyFiniteValues (state);
        const auto parameter = state.getChild (0);

        EXPECT_EQ (parameter.hasProperty ("value"), expected.has_value());

        if (expected)
        {
            EXPECT_DOUBLE_EQ ((double) parameter.getProperty ("value"), *expected);
        }

        const auto xml = parameter.createXml();
        EXPECT_EQ (xml->getNumAttributes(), expected ? 2 : 1) << xml->toString().toStdString();
    }
}
} // namespace
