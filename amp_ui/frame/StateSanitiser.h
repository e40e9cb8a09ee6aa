#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** What a saved state must be before the framework reads it: states come from hosts, preset files
    and users' hands, and the framework's XML parser and number conversion trust their input. */
namespace amp_ui::state_sanitiser
{
/** Whether the XML text inside a state blob (magic, length, text) is valid UTF-8 written only in
    the markup every state we write uses: the declaration at its start, elements, attributes, the
    five named entities and numeric character references. The framework's XML parser reads past the
    end of its buffer on some invalid sequences and can loop for ever on processing instructions,
    so a blob with anything else never reaches it. */
bool holdsAcceptableText (const void* data, int sizeInBytes);

/** A damaged or hostile state can hold values that are not numbers, which the framework would
    pass into the parameters as they are; such a parameter keeps its default instead. The others
    are handed on as numbers, so the framework never converts their text. */
void keepOnlyFiniteValues (juce::ValueTree& state);
} // namespace amp_ui::state_sanitiser
