// What each control of the editor is and what it is bound to: combo box items and the selections
// of a fresh instance, captions with their colours and fonts, knob and blend slider styles with
// values from their parameters, toggling buttons that follow their parameters both ways, the
// look-and-feel reaching every control, and specs that name a missing or non-choice parameter.
#include "amp_ui/editor/AmpLookAndFeel.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/TarnelEditorUnderTest.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::TarnelEditorUnderTest;

// Opaque ARGB values. The tables below expect ampText on the amplifier controls' captions and knob
// values, white on the frame knobs and the blend value, and captionGrey on the two smaller
// captions.
const juce::Colour ampText { 0xfff7e8ce };
const juce::Colour white { 0xffffffff };
const juce::Colour captionGrey { 0xff9aa5b1 };
// Both cabinet boxes are compared with this list entry by entry, so its order must match the
// choice order of the two stock cabinet parameters.
const juce::StringArray cabinets { "1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy" };

// Reads the items back in display order and checks their IDs on the way. A wrong ID is recorded
// without ending the loop, so the caller still gets the full list to compare; an empty box gives
// an empty array.
juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray items;

    for (int index = 0; index < box.getNumItems(); ++index)
    {
        // JUCE reserves ID 0 for "nothing selected", so the first item has to start at 1.
        EXPECT_EQ (box.getItemId (index), index + 1) << "item IDs count from 1 in choice order";
        items.add (box.getItemText (index));
    }

    return items;
}

TEST (AmpEditorBaseControls, ComboBoxesListTheChoicesAndShowTheDefaults)
{
    TarnelEditorUnderTest underTest;
    // A fatal check: the test ends here when there is no editor, before any control is looked up
    // in it.
    ASSERT_NE (underTest.editor, nullptr);

    // The shown text is the selection before anything is touched. The two cabinet slots start on
    // different entries of the same list: A on the second, B on the first.
    const struct
    {
        const char* control;
        juce::StringArray items;
        const char* shown;
    } boxes[] = {
        { "ampChoices[0].box", { "Pentode", "Dual Triode" }, "Dual Triode" },
        { "oversamplingBox", { "2x", "4x", "8x" }, "4x" },
        { "aaFilterBox", { "IIR (Min-Phase)", "Linear Phase" }, "IIR (Min-Phase)" },
        { "irAStockBox", cabinets, "1x12 Open Alnico" },
        { "irBStockBox", cabinets, "1x12 Open Ceramic" },
    };

    for (const auto& row : boxes)
    {
        SCOPED_TRACE (row.control);
        auto& box = underTest.control<juce::ComboBox> (row.control);
        EXPECT_EQ (itemsOf (box), row.items);
        EXPECT_EQ (box.getText(), row.shown);
        EXPECT_TRUE (box.isVisible());
    }

    // The attachment selects by position: the last item must set the last choice.
    underTest.control<juce::ComboBox> ("oversamplingBox").setSelectedId (3, juce::sendNotificationSync);
    // ID 3 is the item at index 2 of three, which is 2 / (3 - 1) = 1.0 normalised and 2.0 as the
    // raw choice index. The synchronous notification has already written it, so no message loop
    // has to run before this read.
    EXPECT_EQ (underTest.processor.apvts.getRawParameterValue ("os_factor")->load(), 2.0f);
}

TEST (AmpEditorBaseControls, CaptionsHaveTheirTextsColoursAndFonts)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    // The two status lines are expected empty in a fresh instance, in a smaller plain font, and
    // justified towards opposite sides: A to the left, B to the right.
    const struct
    {
        const char* control;
        const char* text;
        juce::Colour colour;
        float fontHeight;
        bool bold;
        juce::Justification justification;
    } labels[] = {
        { "oversamplingLabel", "OVERSAMPLING", captionGrey, 10.5f, true, juce::Justification::centredLeft },
        { "blendLabel", "IR BLEND (A <-> B)", captionGrey, 10.5f, true, juce::Justification::centred },
        { "ampChoices[0].label", "PREAMP", ampText, 11.5f, true, juce::Justification::centred },
        { "ampKnobs[0].label", "GAIN", ampText, 11.5f, true, juce::Justification::centred },
        { "ampKnobs[1].label", "BASS", ampText, 11.5f, true, juce::Justification::centred },
        { "ampKnobs[2].label", "TREBLE", ampText, 11.5f, true, juce::Justification::centred },
        { "ampKnobs[3].label", "TOP CUT", ampText, 11.5f, true, juce::Justification::centred },
        { "ampKnobs[4].label", "MASTER", ampText, 11.5f, true, juce::Justification::centred },
        { "frameKnobs[0].label", "INPUT", white, 11.5f, true, juce::Justification::centred },
        { "frameKnobs[1].label", "GATE", white, 11.5f, true, juce::Justification::centred },
        { "frameKnobs[2].label", "POST HPF", white, 11.5f, true, juce::Justification::centred },
        { "frameKnobs[3].label", "POST LPF", white, 11.5f, true, juce::Justification::centred },
        { "frameKnobs[4].label", "OUTPUT", white, 11.5f, true, juce::Justification::centred },
        { "irAStatusLabel", "", juce::Colour (0xff95a3b3), 11.0f, false, juce::Justification::centredLeft },
        { "irBStatusLabel", "", juce::Colour (0xff95a3b3), 11.0f, false, juce::Justification::centredRight },
    };

    for (const auto& row : labels)
    {
        SCOPED_TRACE (row.control);
        auto& label = underTest.control<juce::Label> (row.control);
        EXPECT_EQ (label.getText(), row.text);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), row.colour);
        // Heights such as 10.5 and 11.5 are exact in binary, and the comparison allows a few units
        // of rounding in case the font computes its height.
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), row.fontHeight);
        EXPECT_EQ (label.getFont().isBold(), row.bold);
        EXPECT_EQ (label.getJustificationType(), row.justification);
        EXPECT_TRUE (label.isVisible());
    }
}

TEST (AmpEditorBaseControls, SlidersTakeTheirStyleAndValuesFromTheirParameters)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    // Minimum, maximum, interval and value are in the parameter's own unit, not normalised: the
    // gate row runs from -80 to -20 in steps of 0.5 and rests at -80, its bottom.
    const struct
    {
        const char* control;
        juce::Slider::SliderStyle style;
        int textBoxWidth;
        juce::Colour valueColour;
        double minimum, maximum, interval, value;
    } sliders[] = {
        { "ampKnobs[0].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, ampText, 0, 10, 0.05, 5.5 },
        { "ampKnobs[1].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, ampText, 0, 10, 0.05, 5.0 },
        { "ampKnobs[2].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, ampText, 0, 10, 0.05, 6.0 },
        { "ampKnobs[3].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, ampText, 0, 10, 0.05, 2.5 },
        { "ampKnobs[4].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, ampText, 0, 10, 0.05, 6.2 },
        { "frameKnobs[0].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, white, -24, 24, 0.1, 0.0 },
        { "frameKnobs[1].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, white, -80, -20, 0.5, -80.0 },
        { "frameKnobs[2].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, white, 40, 200, 0.5, 80.0 },
        { "frameKnobs[3].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, white, 3000, 18000, 10, 12000.0 },
        { "frameKnobs[4].slider", juce::Slider::RotaryHorizontalVerticalDrag, 68, white, -24, 24, 0.1, 0.0 },
        { "blendSlider", juce::Slider::LinearHorizontal, 64, white, 0, 1, 0.001, 0.0 },
    };

    for (const auto& row : sliders)
    {
        SCOPED_TRACE (row.control);
        auto& slider = underTest.control<juce::Slider> (row.control);
        EXPECT_EQ (slider.getSliderStyle(), row.style);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), row.textBoxWidth);
        EXPECT_EQ (slider.getTextBoxHeight(), 18);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), row.valueColour);
        EXPECT_NEAR (slider.getMinimum(), row.minimum, 1e-6);
        EXPECT_NEAR (slider.getMaximum(), row.maximum, 1e-6);
        // Parameter ranges are stored as floats, where 0.05 becomes about 0.0500000007, so an
        // exact comparison with the double in the table would fail.
        EXPECT_NEAR (slider.getInterval(), row.interval, 1e-6);
        EXPECT_NEAR (slider.getValue(), row.value, 1e-4);
    }

    // Parameter to knob and knob to parameter, through the attachment.
    auto& master = underTest.control<juce::Slider> ("ampKnobs[4].slider");
    // The parameter takes normalised values from 0 to 1, so the 8.0 meant on the 0 to 10 scale has
    // to be converted before it is set.
    auto* masterParameter = underTest.processor.apvts.getParameter ("tarnel_master");
    masterParameter->setValueNotifyingHost (masterParameter->convertTo0to1 (8.0f));
    // Read at once, without running the message loop: JUCE's attachment updates the slider
    // directly when the parameter changes on the message thread.
    EXPECT_NEAR (master.getValue(), 8.0, 1e-4);
    // 3.0 differs from both the default 6.2 and the 8.0 set above, so a value left over from
    // either cannot pass for the knob's own change.
    master.setValue (3.0, juce::sendNotificationSync);
    // The raw value is in the parameter's own unit, so 3.0 is expected here rather than a
    // normalised fraction.
    EXPECT_NEAR (underTest.processor.apvts.getRawParameterValue ("tarnel_master")->load(), 3.0f, 1e-4f);
}

TEST (AmpEditorBaseControls, CabinetButtonsToggleTheirParametersBothWays)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    const struct
    {
        const char* control;
        const char* text;
        const char* paramId;
    } buttons[] = {
        { "cabBypassButton", "CAB BYPASS", "cab_bypass" },
        { "phaseInvertButton", "PHASE INV B", "ir_phase_invert" },
    };

    // Each pass finds its button off, clicks it on and has the host switch it off again, so both
    // directions of the binding are covered by a real change of state.
    for (const auto& row : buttons)
    {
        SCOPED_TRACE (row.control);
        auto& button = underTest.control<juce::TextButton> (row.control);
        auto* parameter = underTest.processor.apvts.getParameter (row.paramId);
        EXPECT_EQ (button.getButtonText(), row.text);
        EXPECT_TRUE (button.getClickingTogglesState());
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffdd6a1f));

        // triggerClick posts the click as a message instead of performing it, so the message loop
        // has to run before the state is read; without that the button would still be off.
        button.triggerClick();
        emberlode_test::runMessageLoopFor (50);
        EXPECT_TRUE (button.getToggleState());
        // getValue is normalised, so a switched-on parameter reads exactly 1.0.
        EXPECT_EQ (parameter->getValue(), 1.0f);

        // This has to follow the click: on a button that was still off, the next check would pass
        // without the host's change having reached it.
        parameter->setValueNotifyingHost (0.0f);
        EXPECT_FALSE (button.getToggleState()) << "a host change reaches the button";
    }

    EXPECT_EQ (underTest.control<juce::TextButton> ("loadIrAButton").getButtonText(), "Load IR A WAV...");
    EXPECT_EQ (underTest.control<juce::TextButton> ("loadIrBButton").getButtonText(), "Load IR B WAV...");
    EXPECT_FALSE (underTest.control<juce::TextButton> ("loadIrAButton").getClickingTogglesState());
}

TEST (AmpEditorBaseControls, EveryControlDrawsWithTheEditorsLookAndFeel)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    // The cast gives null if the editor draws with some other look-and-feel class, and the
    // assertion then stops the test before the loop compares against it.
    const auto* installed = dynamic_cast<amp_ui::AmpLookAndFeel*> (&underTest.editor->getLookAndFeel());
    ASSERT_NE (installed, nullptr);

    for (const auto& [name, component] : amp_ui::AmpEditorBaseTestAccess::controls (*underTest.editor))
    {
        // Compares the object's address and not just its type. A component without a look-and-feel
        // of its own takes its parent's, so a control given another one fails here by name.
        EXPECT_EQ (&component->getLookAndFeel(), installed) << name;
        // Being a direct child also means that a control's bounds are in the editor's own
        // coordinates.
        EXPECT_EQ (component->getParentComponent(), underTest.editor) << name;
    }
}

TEST (AmpEditorBaseControls, SpecsForMissingOrNonChoiceParametersGetEmptyBoxes)
{
    // The last two fields of a spec are its toggle and choice flags. The first two specs ask for a
    // choice box, one for an unknown ID and one for a parameter with a continuous range; the third
    // has neither flag and becomes a knob.
    TarnelEditorUnderTest underTest ({ { "no_such_parameter", "MISSING", false, true },
                                       { "tarnel_gain", "NOT A CHOICE", false, true },
                                       { "no_such_knob", "KNOB", false, false } });
    ASSERT_NE (underTest.editor, nullptr);
    // The counts are choices, knobs and toggles. The flags alone decide the kind of control, so an
    // unknown ID still gets one: two boxes, one knob, no toggle. The outer parentheses keep the
    // macro from splitting its argument at the commas in the braces.
    EXPECT_EQ (amp_ui::AmpEditorBaseTestAccess::ampControlCounts (*underTest.editor), (std::array<size_t, 3> { 2, 1, 0 }));
    EXPECT_EQ (underTest.control<juce::ComboBox> ("ampChoices[0].box").getNumItems(), 0);
    // Choice boxes are numbered among themselves in spec order, so index 1 is the box for
    // tarnel_gain, which exists but has no list of choices to offer.
    EXPECT_EQ (underTest.control<juce::ComboBox> ("ampChoices[1].box").getNumItems(), 0);
    EXPECT_EQ (underTest.control<juce::Label> ("ampChoices[1].label").getText(), "NOT A CHOICE");
    // The caption comes from the spec, so it appears even though no parameter stands behind the
    // knob.
    EXPECT_EQ (underTest.control<juce::Label> ("ampKnobs[0].label").getText(), "KNOB");
}
} // namespace
