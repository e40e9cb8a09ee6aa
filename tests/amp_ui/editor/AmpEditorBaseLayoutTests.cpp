// Where the editor puts every control in its fixed 940 x 560 window: the amplifier's columns for
// the six Tarnel knob records, for none and for one marked both toggle and choice; the frame
// knobs; the header; the cabinet section; and the status lines' justification.
#include "support/JucePrinters.h"
#include "support/TarnelEditorUnderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace
{
using emberlode_test::TarnelEditorUnderTest;

enum class Editor
{
    tarnel, // the six specs of the amplifier's own createEditor
    noSpecs, // an empty spec list
    bothFlags, // one spec marked both toggle and choice
};

const char* nameOf (Editor editor)
{
    return editor == Editor::tarnel ? "tarnel" : editor == Editor::noSpecs ? "no specs"
                                                                           : "both flags";
}

struct BoundsRow
{
    Editor editor;
    const char* control;
    juce::Rectangle<int> bounds;
};

// Shared by every editor: nothing outside the amplifier panel depends on the specs.
std::vector<BoundsRow> frameRows (Editor editor)
{
    return {
        { editor, "oversamplingLabel", { 650, 8, 270, 14 } },
        { editor, "oversamplingBox", { 650, 24, 90, 26 } },
        { editor, "aaFilterBox", { 748, 24, 172, 26 } },
        { editor, "frameKnobs[0].label", { 34, 296, 164, 18 } },
        { editor, "frameKnobs[0].slider", { 34, 314, 164, 80 } },
        { editor, "frameKnobs[1].slider", { 210, 314, 164, 80 } },
        { editor, "frameKnobs[2].label", { 386, 296, 164, 18 } },
        { editor, "frameKnobs[3].slider", { 562, 314, 164, 80 } },
        { editor, "frameKnobs[4].label", { 738, 296, 164, 18 } },
        { editor, "frameKnobs[4].slider", { 738, 314, 164, 80 } },
        { editor, "irAStockBox", { 30, 446, 190, 26 } },
        { editor, "loadIrAButton", { 30, 478, 190, 26 } },
        { editor, "irAStatusLabel", { 30, 508, 230, 20 } },
        { editor, "blendLabel", { 330, 444, 280, 16 } },
        { editor, "blendSlider", { 330, 460, 280, 38 } },
        { editor, "cabBypassButton", { 340, 502, 122, 26 } },
        { editor, "phaseInvertButton", { 478, 502, 122, 26 } },
        { editor, "irBStockBox", { 720, 446, 190, 26 } },
        { editor, "loadIrBButton", { 720, 478, 190, 26 } },
        { editor, "irBStatusLabel", { 680, 508, 230, 20 } },
    };
}

std::vector<BoundsRow> allRows()
{
    // Tarnel: n = 6 columns of 147 px; the choice takes the first, the five knobs follow.
    std::vector<BoundsRow> rows {
        { Editor::tarnel, "ampChoices[0].label", { 36, 100, 131, 24 } },
        { Editor::tarnel, "ampChoices[0].box", { 38, 173, 126, 30 } },
        { Editor::tarnel, "ampKnobs[0].label", { 181, 98, 135, 22 } },
        { Editor::tarnel, "ampKnobs[0].slider", { 181, 120, 135, 134 } },
        { Editor::tarnel, "ampKnobs[1].slider", { 328, 120, 135, 134 } },
        { Editor::tarnel, "ampKnobs[2].label", { 475, 98, 135, 22 } },
        { Editor::tarnel, "ampKnobs[2].slider", { 475, 120, 135, 134 } },
        { Editor::tarnel, "ampKnobs[3].slider", { 622, 120, 135, 134 } },
        { Editor::tarnel, "ampKnobs[4].label", { 769, 98, 135, 22 } },
        { Editor::tarnel, "ampKnobs[4].slider", { 769, 120, 135, 134 } },
        // One column of 884 px: the toggle button, at most 116 wide, centred in 868.
        { Editor::bothFlags, "ampToggles[0].button", { 412, 159, 116, 34 } },
    };

    for (const auto editor : { Editor::tarnel, Editor::noSpecs, Editor::bothFlags })
        for (const auto& row : frameRows (editor))
            rows.push_back (row);

    return rows;
}

TEST (AmpEditorBaseLayout, PlacesEveryControlAtItsBounds)
{
    std::map<Editor, std::unique_ptr<TarnelEditorUnderTest>> editors;
    editors[Editor::tarnel] = std::make_unique<TarnelEditorUnderTest>();
    editors[Editor::noSpecs] = std::make_unique<TarnelEditorUnderTest> (std::vector<amp_ui::AmpKnobSpec> {});
    editors[Editor::bothFlags] = std::make_unique<TarnelEditorUnderTest> (std::vector<amp_ui::AmpKnobSpec> { { "tarnel_channel", "BOTH", true, true } });

    const std::map<Editor, std::array<size_t, 3>> expectedCounts { // choices, knobs, toggles
                                                                   { Editor::tarnel, { 1, 5, 0 } },
                                                                   { Editor::noSpecs, { 0, 0, 0 } },
                                                                   { Editor::bothFlags, { 0, 0, 1 } }
    };

    for (auto& [kind, underTest] : editors)
    {
        ASSERT_NE (underTest->editor, nullptr);
        SCOPED_TRACE (nameOf (kind));
        EXPECT_EQ (underTest->editor->getWidth(), 940);
        EXPECT_EQ (underTest->editor->getHeight(), 560);
        EXPECT_FALSE (underTest->editor->isResizable());
        EXPECT_EQ (amp_ui::AmpEditorBaseTestAccess::ampControlCounts (*underTest->editor), expectedCounts.at (kind));
        EXPECT_EQ (underTest->control<juce::Label> ("irAStatusLabel").getJustificationType(), juce::Justification::centredLeft);
        EXPECT_EQ (underTest->control<juce::Label> ("irBStatusLabel").getJustificationType(), juce::Justification::centredRight);
    }

    for (const auto& row : allRows())
    {
        SCOPED_TRACE (std::string (row.control) + " of the editor with " + nameOf (row.editor));
        EXPECT_EQ (editors.at (row.editor)->control<juce::Component> (row.control).getBounds(), row.bounds);
    }

    const auto& toggle = editors.at (Editor::bothFlags)->control<juce::TextButton> ("ampToggles[0].button");
    EXPECT_EQ (toggle.getButtonText(), "BOTH");
    EXPECT_TRUE (toggle.getClickingTogglesState());
}
} // namespace
