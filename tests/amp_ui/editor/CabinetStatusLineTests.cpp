// What a cabinet slot's status line says for each state of the slot: the name with the rate the
// response plays at (and the rate it was converted from, when it was), "loading..." until it
// plays, and why a user file is not playing; a name too long for the line is cut short with
// "..." so that what follows it still shows, and the whole line then fits.
#include "amp_ui/editor/CabinetStatusLine.h"

#include <gtest/gtest.h>

namespace
{
using amp_ui::CabinetStatus;
using FileProblem = amp_dsp::DualIRLoader::FileProblem;

/** The status line's font, made once the test runtime is up (not at static initialisation). */
juce::Font lineFont() { return juce::Font (11.0f); }
constexpr float roomyWidth = 1000.0f;

CabinetStatus status (const char* name, bool loading, int sourceRate, int playbackRate, FileProblem problem = FileProblem::none,
                      const char* fileName = "")
{
    CabinetStatus result;
    result.name = name;
    result.fileName = fileName;
    result.problem = problem;
    result.loading = loading;
    result.sourceRate = sourceRate;
    result.playbackRate = playbackRate;
    return result;
}

TEST (CabinetStatusLine, SaysWhatPlaysAtWhichRateOrWhyNothingOfTheFileDoes)
{
    const struct
    {
        const char* what;
        CabinetStatus status;
        const char* line;
    } cases[] = {
        { "a built-in cabinet at its own rate", status ("1x12 Open Alnico", false, 48000, 48000), "IR A: 1x12 Open Alnico (48000 Hz)" },
        { "a built-in cabinet converted", status ("1x12 Open Alnico", false, 48000, 44100), "IR A: 1x12 Open Alnico (48 -> 44.1 kHz)" },
        { "a file converted up", status ("Room", false, 44100, 96000), "IR A: Room (44.1 -> 96 kHz)" },
        { "a file at an odd rate", status ("Tape", false, 22050, 48000), "IR A: Tape (22.05 -> 48 kHz)" },
        { "a request not yet installed", status ("Room", true, 48000, 48000), "IR A: Room (loading...)" },
        { "nothing installed yet", status ("1x12 Open Ceramic", false, 48000, 0), "IR A: 1x12 Open Ceramic (loading...)" },
        { "a missing file", status ("my-cab", false, 48000, 48000, FileProblem::missing, "my-cab.wav"), "IR A: missing: my-cab.wav" },
        { "a file that is not audio", status ("notes", false, 48000, 48000, FileProblem::unreadable, "notes.txt"),
          "IR A: could not read: notes.txt" },
    };

    for (const auto& row : cases)
        EXPECT_EQ (amp_ui::cabinetStatusText ("IR A: ", row.status, lineFont(), roomyWidth), row.line) << row.what;
}

TEST (CabinetStatusLine, ALongNameIsCutShortSoThatTheRateOrReasonStillShows)
{
    constexpr float width = 220.0f; // the status label's room inside its border
    const auto longName = "Vintage 4x12 Greenback Cabinet, SM57 off-axis 2 inches from the cone edge";

    const struct
    {
        CabinetStatus status;
        const char* ending;
    } cases[] = {
        { status (longName, false, 44100, 48000), "... (44.1 -> 48 kHz)" },
        { status (longName, true, 44100, 48000), "... (loading...)" },
        { status (longName, false, 44100, 48000, FileProblem::missing, longName), "..." },
    };

    for (const auto& row : cases)
    {
        const auto line = amp_ui::cabinetStatusText ("IR B: ", row.status, lineFont(), width);
        EXPECT_TRUE (line.startsWith ("IR B: ")) << line;
        EXPECT_TRUE (line.endsWith (row.ending)) << line;
        EXPECT_LE (lineFont().getStringWidthFloat (line), width) << line;
        EXPECT_GT (lineFont().getStringWidthFloat (line), width - lineFont().getStringWidthFloat ("WW")) << "no more cut than needed: " << line;
    }

    EXPECT_EQ (amp_ui::cabinetStatusText ("IR B: ", status ("Room", false, 48000, 48000), lineFont(), width), "IR B: Room (48000 Hz)")
        << "a line that fits is left whole";
}
} // namespace
