#include "amp_ui/frame/StateSanitiser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

namespace amp_ui::state_sanitiser
{
namespace
{
/** Whether an ampersand at the start of rest begins one of the references the state's writer
    uses: the five named entities or a numeric character reference. */
bool startsWrittenReference (std::string_view rest)
{
    static constexpr std::string_view namedEntities[] = { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };

    for (const auto entity : namedEntities)
        if (rest.substr (0, entity.size()) == entity)
            return true;

    if (rest.substr (0, 2) != "&#")
        return false;

    auto digits = rest.substr (2);
    const auto hex = ! digits.empty() && (digits.front() == 'x' || digits.front() == 'X');
    digits.remove_prefix (hex ? 1 : 0);
    const auto isDigit = [hex] (char c) { return hex ? std::isxdigit ((unsigned char) c) != 0 : std::isdigit ((unsigned char) c) != 0; };
    const auto end = std::find_if_not (digits.begin(), digits.end(), isDigit);
    return end != digits.begin() && end != digits.end() && *end == ';';
}

/** Whether the text uses only the markup a saved state is written with: the declaration at its
    start, elements, attributes and the references above. The framework's parser also takes
    document type declarations with their entities, comments, character data sections, processing
    instructions and unknown entities (whose names it reads as markup). Fuzzed states of that kind
    kept it busy without end (a processing instruction before text inside an element sends it back
    to the same place for ever): such text never reaches it. */
bool usesOnlyWrittenMarkup (std::string_view text)
{
    const auto declarationStart = text.find_first_not_of (" \t\r\n");
    const auto startsWithDeclaration = declarationStart != std::string_view::npos
                                       && text.substr (declarationStart, 6) == "<?xml ";

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '<' && text.substr (i, 2) == "<!")
            return false;

        if (text[i] == '<' && text.substr (i, 2) == "<?" && ! (startsWithDeclaration && i == declarationStart))
            return false;

        if (text[i] == '&' && ! startsWrittenReference (text.substr (i)))
            return false;
    }

    return true;
}

/** The finite number a value property holds, if any. Text is read here rather than by the
    framework, whose conversion overflows a signed integer on a long run of exponent digits. */
std::optional<float> finiteNumberIn (const juce::var& value)
{
    auto number = (double) 0;

    if (value.isString())
    {
        const auto text = value.toString().trim().toStdString();
        const auto* begin = text.data() + (text.rfind ('+', 0) == 0 ? 1 : 0);
        const auto [end, error] = std::from_chars (begin, text.data() + text.size(), number);

        if (error != std::errc() || end == begin)
            return std::nullopt;
    }
    else
    {
        number = (double) value;
    }

    const auto asStored = (float) number;
    return std::isfinite (asStored) ? std::optional<float> (asStored) : std::nullopt;
}
} // namespace

bool holdsAcceptableText (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8; // magic number and text length
    constexpr int lengthOffset = 4;

    if (data == nullptr || sizeInBytes <= headerSize)
        return false;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, lengthOffset));
    const auto textLength = juce::jmin (sizeInBytes - headerSize, declaredLength);

    if (textLength <= 0)
        return true;

    const auto* text = static_cast<const char*> (data) + headerSize;
    return juce::CharPointer_UTF8::isValidString (text, textLength)
           && usesOnlyWrittenMarkup (std::string_view (text, (std::size_t) textLength));
}

void keepOnlyFiniteValues (juce::ValueTree& state)
{
    static const juce::Identifier valueProperty { "value" };

    for (auto child : state)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        // The framework reads the first of an element's attributes of one name but keeps them all,
        // so a state that names the value twice would hand the unchecked later one on.
        const auto number = finiteNumberIn (child.getProperty (valueProperty));

        while (child.hasProperty (valueProperty))
            child.removeProperty (valueProperty, nullptr);

        if (number)
            child.setProperty (valueProperty, *number, nullptr);
    }
}
} // namespace amp_ui::state_sanitiser
