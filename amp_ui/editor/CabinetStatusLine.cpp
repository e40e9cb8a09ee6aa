#include "amp_ui/editor/CabinetStatusLine.h"

namespace amp_ui
{
namespace
{
using FileProblem = amp_dsp::DualIRLoader::FileProblem;

const juce::String ellipsis { "..." };

/** A rate in kHz with no more decimals than it needs: 48000 as "48", 44100 as "44.1". */
juce::String kilohertz (int hz)
{
    constexpr int mostDecimals = 3;
    auto text = juce::String (hz / 1000.0, mostDecimals);

    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);

    return text.trimCharactersAtEnd (".");
}

juce::String rateText (const CabinetStatus& status)
{
    // A conversion takes two rates, and a stock name with both in Hz would not fit the line.
    if (status.sourceRate != status.playbackRate)
        return kilohertz (status.sourceRate) + " -> " + kilohertz (status.playbackRate) + " kHz";

    return juce::String (status.playbackRate) + " Hz";
}

/** head + name + tail, the name shortened until the whole fits. */
juce::String fitted (const juce::String& head, const juce::String& name, const juce::String& tail, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (head + name + tail) <= width)
        return head + name + tail;

    auto shortened = name;

    while (shortened.isNotEmpty() && font.getStringWidthFloat (head + shortened + ellipsis + tail) > width)
        shortened = shortened.dropLastCharacters (1);

    return head + shortened.trimEnd() + ellipsis + tail;
}
} // namespace

juce::String cabinetStatusText (const juce::String& prefix, const CabinetStatus& status, const juce::Font& font, float width)
{
    switch (status.problem)
    {
        case FileProblem::missing: return fitted (prefix + "missing: ", status.fileName, {}, font, width);
        case FileProblem::unreadable: return fitted (prefix + "could not read: ", status.fileName, {}, font, width);
        case FileProblem::none: break;
    }

    // Nothing has been converted for the processing rate before the first install.
    if (status.loading || status.playbackRate <= 0)
        return fitted (prefix, status.name, " (loading...)", font, width);

    return fitted (prefix, status.name, " (" + rateText (status) + ")", font, width);
}
} // namespace amp_ui
