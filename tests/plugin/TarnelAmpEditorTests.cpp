// The amplifier's own editor set-up: its title, its subtitle with U+2022 bullets, the eleven
// theme colours, and the six specs, each control bound to its amplifier parameter.
#include "support/JucePrinters.h"
#include "support/TarnelEditorUnderTest.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::TarnelEditorUnderTest;
using Access = amp_ui::AmpEditorBaseTestAccess;

TEST (TarnelAmpEditor, HasItsTitleAndBulletedSubtitle)
{
    TarnelEditorUnderTest underTest;
    // The editor is dereferenced straight after, so a null one has to end the test here instead of
    // crashing it.
    ASSERT_NE (underTest.editor, nullptr);
    EXPECT_EQ (Access::title (*underTest.editor), "EMBERLODE");

    // Built from its code point, so the expected text does not depend on how the compiler reads a
    // non-ASCII character in a literal.
    const auto bullet = juce::String::charToString ((juce::juce_wchar) 0x2022);
    const auto separator = "  " + bullet + "  ";
    // The whole string is compared, so the order of the four phrases and the two spaces on each
    // side of a bullet count too.
    EXPECT_EQ (Access::subtitle (*underTest.editor),
               "EL84 Class-A Crunch" + separator + "Pentode / Dual-Triode Preamp" + separator + "Post-PI High Cut" + separator + "Zero-NFB Breakup");
}

TEST (TarnelAmpEditor, PassesTheThemeColours)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    const auto& theme = Access::theme (*underTest.editor);

    const struct
    {
        const char* field;
        juce::Colour actual;
        // Packed as alpha, red, green, blue: 0xffd4a24c is opaque, with red 0xd4, green 0xa2 and
        // blue 0x4c.
        juce::uint32 expected;
    } colours[] = {
        { "background", theme.background, 0xff171210 },
        { "ampPanel", theme.ampPanel, 0xff3d1d16 },
        { "ampPanelOutline", theme.ampPanelOutline, 0xffd4a24c },
        { "accentLight", theme.accentLight, 0xffe0a84b },
        { "accent", theme.accent, 0xffff7a24 },
        { "knobBody", theme.knobBody, 0xff241512 },
        { "knobRim", theme.knobRim, 0xffd4a24c },
        { "knobPointer", theme.knobPointer, 0xfffef0cc },
        { "ampText", theme.ampText, 0xfff7e8ce },
        { "textMuted", theme.textMuted, 0xffc9b091 },
        { "cabinetPanel", theme.cabinetPanel, 0xff130f0e },
    };

    for (const auto& row : colours)
        EXPECT_EQ (row.actual, juce::Colour (row.expected)) << row.field;
}

TEST (TarnelAmpEditor, EachAmplifierControlFollowsItsParameter)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    // The five knobs and the one choice looked up by index below are all there are; adding or
    // dropping a control fails here.
    EXPECT_EQ (Access::ampControlCounts (*underTest.editor), (std::array<size_t, 3> { 1, 5, 0 }));

    const struct
    {
        const char* control;
        const char* caption;
        const char* paramId;
    } knobs[] = {
        { "ampKnobs[0]", "GAIN", "tarnel_gain" },
        { "ampKnobs[1]", "BASS", "tarnel_bass" },
        { "ampKnobs[2]", "TREBLE", "tarnel_treble" },
        { "ampKnobs[3]", "TOP CUT", "tarnel_top_cut" },
        { "ampKnobs[4]", "MASTER", "tarnel_master" },
    };

    for (const auto& row : knobs)
    {
        SCOPED_TRACE (row.paramId);
        auto* parameter = underTest.processor.apvts.getParameter (row.paramId);
        // Controls are found by member path, here "ampKnobs[0].slider" for the first row, so the
        // row order has to match the order of the editor's knobs.
        auto& slider = underTest.control<juce::Slider> (std::string (row.control) + ".slider");
        EXPECT_EQ (underTest.control<juce::Label> (std::string (row.control) + ".label").getText(), row.caption);

        // The host call takes a normalised value, so 9.25 is converted through the parameter's own
        // range. The slider is then read in plain units, with a tolerance for the rounding on the
        // way there and back.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (9.25f));
        EXPECT_NEAR (slider.getValue(), 9.25, 1e-4);
    }

    auto& preamp = underTest.control<juce::ComboBox> ("ampChoices[0].box");
    EXPECT_EQ (underTest.control<juce::Label> ("ampChoices[0].label").getText(), "PREAMP");
    // Normalised 0 selects the first item, whose displayed name is checked next.
    underTest.processor.apvts.getParameter ("tarnel_channel")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (preamp.getText(), "Pentode");
}
} // namespace
