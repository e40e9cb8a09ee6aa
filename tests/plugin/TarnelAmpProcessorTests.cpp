// What a host sees of the concrete amplifier before any audio: the eighteen parameters in their
// order with names, ranges, steps, skews, defaults, labels and choices; the accepted bus layouts;
// the tail and the single program.
#include "amp_dsp/cabinet/StockIR.h"
#include "plugin/TarnelAmpProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Checks what a freshly built processor tells a host without any audio being run. A table of
// expected rows drives the main test, which compares each row with the processor's parameter at
// the same index and picks further checks by the row's kind. Other tests cover skew and snapping,
// the text shown for default choices, and the match between the choice lists and the stock
// cabinets. The rest ask about bus layouts, tail, MIDI and programs. Each test builds its own
// processor, so none depends on another's changes.
enum class Kind
{
    Float,
    Choice,
    Switch
};

// The table fills this by position, so the fields cannot be reordered without reordering every
// row.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, interval, centre; // centre 0 means a plain linear range
    // Held in the parameter's own units, not as 0 to 1: the item index for a choice, 0 or 1 for a
    // switch.
    float defaultValue;
    const char* label;
    juce::StringArray choices;
};

// Has to be defined above the table: globals in one source file are constructed in order of
// definition, and the table copies this list for both cabinet slots.
const juce::StringArray cabinets { "1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy" };

// Row order is itself checked, so a new parameter needs its row at the same position. Start, end
// and default are compared for every kind, but interval and centre only for Float rows.
const std::vector<ParameterRow> parameterTable {
    { "tarnel_channel", "Channel", Kind::Choice, 0, 1, 1, 0, 1, "", { "Pentode", "Dual Triode" } },
    { "tarnel_gain", "Gain / Volume", Kind::Float, 0, 10, 0.05f, 0, 5.5f, "", {} },
    { "tarnel_bass", "Bass", Kind::Float, 0, 10, 0.05f, 0, 5.0f, "", {} },
    { "tarnel_treble", "Treble", Kind::Float, 0, 10, 0.05f, 0, 6.0f, "", {} },
    { "tarnel_top_cut", "Top Cut", Kind::Float, 0, 10, 0.05f, 0, 2.5f, "", {} },
    { "tarnel_master", "Master Volume", Kind::Float, 0, 10, 0.05f, 0, 6.2f, "", {} },
    { "input_gain", "Input Gain", Kind::Float, -24, 24, 0.1f, 0, 0.0f, "dB", {} },
    { "gate_threshold", "Noise Gate", Kind::Float, -80, -20, 0.5f, 0, -80.0f, "dB", {} },
    { "os_factor", "Oversampling", Kind::Choice, 0, 2, 1, 0, 1, "", { "2x", "4x", "8x" } },
    { "os_mode", "AA Filter", Kind::Choice, 0, 1, 1, 0, 0, "", { "IIR (Min-Phase)", "Linear Phase" } },
    { "cab_bypass", "Cab Bypass", Kind::Switch, 0, 1, 1, 0, 0, "", {} },
    { "ir_blend", "IR Blend", Kind::Float, 0, 1, 0.001f, 0, 0.0f, "", {} },
    { "ir_phase_invert", "IR B Phase Invert", Kind::Switch, 0, 1, 1, 0, 0, "", {} },
    { "ir_a_stock", "IR A Stock Cab", Kind::Choice, 0, 2, 1, 0, 1, "", cabinets },
    { "ir_b_stock", "IR B Stock Cab", Kind::Choice, 0, 2, 1, 0, 0, "", cabinets },
    { "post_hpf", "Post HPF", Kind::Float, 40, 200, 0.5f, 90, 80.0f, "Hz", {} },
    { "post_lpf", "Post LPF", Kind::Float, 3000, 18000, 10, 8000, 12000.0f, "Hz", {} },
    { "output_level", "Output", Kind::Float, -24, 24, 0.1f, 0, 0.0f, "dB", {} },
};

TEST (TarnelAmpProcessorParameters, MatchTheTableInOrder)
{
    TarnelAmpProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops the test on a count mismatch, since the loop below uses the table's indices to read
    // the processor's list.
    ASSERT_EQ (parameters.size(), (int) parameterTable.size());

    for (size_t index = 0; index < parameterTable.size(); ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), row.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        // The argument is a maximum length, chosen larger than any name in the table so that
        // nothing is cut off.
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getLabel(), row.label);

        const auto& range = withId->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // The default is stored as 0 to 1, so it is converted back before comparing. For
        // "post_hpf", 80 Hz is stored as about 0.438 because of the skew.
        EXPECT_FLOAT_EQ (withId->convertFrom0to1 (withId->getDefaultValue()), row.defaultValue);
        EXPECT_FALSE (range.symmetricSkew);

        switch (row.kind)
        {
            case Kind::Float:
            {
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (withId), nullptr);
                EXPECT_FLOAT_EQ (range.interval, row.interval);
                // The skew that puts the centre at 0.5. For "post_hpf" the centre lies at (90 -
                // 40) / 160 = 0.3125 of the range, giving log 0.5 / log 0.3125 = 0.596. This
                // formula holds only for a skew that is not symmetric, as checked above.
                const auto expectedSkew = row.centre > 0 ? std::log (0.5) / std::log ((row.centre - row.start) / (row.end - row.start)) : 1.0;
                EXPECT_NEAR (range.skew, expectedSkew, 1.0e-6);
                break;
            }
            case Kind::Choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (withId);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, row.choices);
                break;
            }
            case Kind::Switch:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (withId), nullptr);
                break;
        }
    }
}

TEST (TarnelAmpProcessorParameters, CentredRangesAndSnapping)
{
    TarnelAmpProcessor processor;
    auto& hpf = *processor.apvts.getParameter ("post_hpf");
    auto& lpf = *processor.apvts.getParameter ("post_lpf");

    // Written as plain numbers, so a mistake in the table test's formula cannot hide a wrong skew.
    EXPECT_NEAR (hpf.getNormalisableRange().skew, 0.59592, 1.0e-5);
    EXPECT_NEAR (lpf.getNormalisableRange().skew, 0.63093, 1.0e-5);

    // Before snapping the centres sit at the middle; the framework snaps to the step afterwards.
    auto hpfRange = hpf.getNormalisableRange();
    // The range was copied, so clearing the step here leaves the processor's own parameter as it
    // was.
    hpfRange.interval = 0.0f;
    auto lpfRange = lpf.getNormalisableRange();
    lpfRange.interval = 0.0f;
    EXPECT_NEAR (hpfRange.convertFrom0to1 (0.5f), 90.0f, 1.0e-3f);
    // The tolerance is wider than for the high-pass because neighbouring floats near 8000 are
    // already about 0.0005 apart.
    EXPECT_NEAR (lpfRange.convertFrom0to1 (0.5f), 8000.0f, 1.0e-2f);

    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("ir_blend")->convertFrom0to1 (0.12345f), 0.123f);
    EXPECT_FLOAT_EQ (lpf.convertFrom0to1 (lpf.convertTo0to1 (12344.0f)), 12340.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("tarnel_gain")->convertFrom0to1 (0.5012f), 5.0f);
}

TEST (TarnelAmpProcessorParameters, FreshInstanceReadsTheDefaultChoices)
{
    TarnelAmpProcessor processor;
    const auto text = [&] (const char* id) {
        // Both getValue and getText work in 0 to 1, so no conversion is needed; item 1 of the
        // three factors is 0.5 and reads "4x".
        auto* parameter = processor.apvts.getParameter (id);
        return parameter->getText (parameter->getValue(), 100);
    };

    EXPECT_EQ (text ("tarnel_channel"), "Dual Triode");
    EXPECT_EQ (text ("os_factor"), "4x");
    EXPECT_EQ (text ("os_mode"), "IIR (Min-Phase)");
    EXPECT_EQ (text ("ir_a_stock"), "1x12 Open Alnico");
    EXPECT_EQ (text ("ir_b_stock"), "1x12 Open Ceramic");
}

// Item index and stock cabinet index must agree in both slots, so adding or reordering cabinets
// means changing the choice lists too.
TEST (TarnelAmpProcessorParameters, StockChoicesNameTheBuiltInCabinets)
{
    TarnelAmpProcessor processor;

    for (const auto* id : { "ir_a_stock", "ir_b_stock" })
    {
        const auto& choices = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (id))->choices;
        ASSERT_EQ (choices.size(), amp_dsp::stockIRCount);

        for (int index = 0; index < choices.size(); ++index)
            EXPECT_EQ (choices[index], amp_dsp::getStockIR (index).name) << id;
    }
}

struct LayoutCase
{
    juce::AudioChannelSet input, output;
    bool accepted;
};

TEST (TarnelAmpProcessorBuses, AcceptMonoAndStereoOnEachSideOnly)
{
    using Set = juce::AudioChannelSet;
    // The four mono and stereo pairings pass; the others each break one side, with too many
    // channels or with the bus disabled.
    const LayoutCase cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::quadraphonic(), Set::stereo(), false },
    };

    TarnelAmpProcessor processor;

    for (const auto& layoutCase : cases)
    {
        SCOPED_TRACE ((layoutCase.input.getDescription() + " -> " + layoutCase.output.getDescription()).toStdString());
        // One bus is added per side because the framework also refuses a layout whose bus counts
        // differ from the processor's.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (layoutCase.input);
        layout.outputBuses.add (layoutCase.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), layoutCase.accepted);
    }

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // The checks above only ask and never apply a layout, so these are still the default stereo
    // buses.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (TarnelAmpProcessorIdentity, TailProgramsAndMidi)
{
    TarnelAmpProcessor processor;
    EXPECT_EQ (processor.getName(), "Emberlode");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.5);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getNumPrograms(), 1);

    // Index 3 lies beyond the single program and the rename must have no effect: the current
    // program stays 0, and any index, even 7, still gives "Default".
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), "Default");
}
} // namespace
