// What a value box writes for a parameter and reads from typed text: the parameter's own text
// followed by its label, kHz to three digits only where the Hz text is wider than the box's room,
// "Off" at and below the value given for it; typed text with or without its unit, in Hz or kHz,
// or "off", reads as the value meant, snapped into the range, and text with no number keeps the
// current value; every value on a parameter's grid reads back from its text as a value that shows
// the same text.
#include "amp_dsp/chain/InputStage.h"
#include "amp_ui/editor/ValueBoxText.h"
#include "plugin/TarnelAmpProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using amp_ui::ValueBoxText;

/** The value box's font, made once the test runtime is up (not at static initialisation). */
juce::Font boxFont() { return juce::Font (15.0f); }
constexpr float roomyWidth = 1000.0f;
constexpr auto gateOffAtOrBelowDb = amp_dsp::InputStage::gateOffAtOrBelowDb;

const juce::RangedAudioParameter& parameterOf (const TarnelAmpProcessor& processor, const char* id)
{
    const auto* parameter = processor.apvts.getParameter (id);

    if (parameter == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);

    return *parameter;
}

/** The text of a parameter's box as the editor makes it: only the gate's reads "Off". */
ValueBoxText boxTextFor (const juce::RangedAudioParameter& parameter, float room)
{
    const auto isGate = parameter.getParameterID() == "gate_threshold";
    return { parameter, boxFont(), room, isGate ? std::optional<float> (gateOffAtOrBelowDb) : std::nullopt };
}

TEST (ValueBoxText, ShowsTheParametersTextWithItsLabelAndOffWhereGiven)
{
    const struct
    {
        const char* id;
        std::optional<float> offAtOrBelow;
        double value;
        const char* shown;
    } cases[] = {
        { "input_gain", std::nullopt, -6.0, "-6.0 dB" },
        { "output_level", std::nullopt, 24.0, "24.0 dB" },
        { "post_hpf", std::nullopt, 80.0, "80.0 Hz" },
        { "post_lpf", std::nullopt, 12000.0, "12000 Hz" },
        { "tarnel_gain", std::nullopt, 5.5, "5.50" },
        { "ir_blend", std::nullopt, 0.25, "0.250" },
        { "gate_threshold", std::nullopt, -80.0, "-80.0 dB" },
        { "gate_threshold", gateOffAtOrBelowDb, -80.0, "Off" },
        { "gate_threshold", gateOffAtOrBelowDb, -79.5, "Off" },
        { "gate_threshold", gateOffAtOrBelowDb, -79.0, "-79.0 dB" },
    };

    TarnelAmpProcessor processor;

    for (const auto& row : cases)
    {
        const ValueBoxText text { parameterOf (processor, row.id), boxFont(), roomyWidth, row.offAtOrBelow };
        EXPECT_EQ (text.textFor (row.value), row.shown) << row.id << " at " << row.value;
    }
}

TEST (ValueBoxText, AFrequencyReadsInKilohertzOnlyWhereItsHertzDoNotFit)
{
    TarnelAmpProcessor processor;
    const auto& lowPass = parameterOf (processor, "post_lpf");
    const auto widthOf12000Hz = boxFont().getStringWidthFloat ("12000 Hz");

    EXPECT_EQ (ValueBoxText (lowPass, boxFont(), widthOf12000Hz, std::nullopt).textFor (12000.0), "12000 Hz");
    EXPECT_EQ (ValueBoxText (lowPass, boxFont(), widthOf12000Hz - 0.5f, std::nullopt).textFor (12000.0), "12.0 kHz");
    EXPECT_EQ (ValueBoxText (lowPass, boxFont(), widthOf12000Hz - 0.5f, std::nullopt).textFor (9990.0), "9990 Hz");

    // Three digits either side of 10 kHz, where rounding would add a fourth.
    const std::pair<double, const char*> narrow[] = {
        { 3000.0, "3.00 kHz" },
        { 4210.0, "4.21 kHz" },
        { 9990.0, "9.99 kHz" },
        { 10000.0, "10.0 kHz" },
        { 18000.0, "18.0 kHz" },
    };

    for (const auto& [hz, shown] : narrow)
        EXPECT_EQ (ValueBoxText (lowPass, boxFont(), 1.0f, std::nullopt).textFor (hz), shown) << hz << " Hz";

    // Only frequencies change their unit: a level keeps it however narrow the box.
    EXPECT_EQ (ValueBoxText (parameterOf (processor, "input_gain"), boxFont(), 1.0f, std::nullopt).textFor (-24.0), "-24.0 dB");
}

TEST (ValueBoxText, TypedTextReadsAsTheValueMeant)
{
    constexpr double current = -30.0;

    const struct
    {
        const char* id;
        const char* typed;
        double value;
    } cases[] = {
        { "post_lpf", "12000 Hz", 12000.0 },
        { "post_lpf", "12000Hz", 12000.0 },
        { "post_lpf", "12.0 kHz", 12000.0 },
        { "post_lpf", "12.5k", 12500.0 },
        { "post_lpf", "4.21 KHZ", 4210.0 },
        { "post_lpf", " 7000 ", 7000.0 },
        { "post_lpf", "99 kHz", 18000.0 },
        { "post_lpf", "12343", 12340.0 },
        { "post_hpf", "120 Hz", 120.0 },
        { "post_hpf", "120.5hz", 120.5 },
        { "post_hpf", "0.12 kHz", 120.0 },
        { "input_gain", "-6dB", -6.0 },
        { "input_gain", "-6 db", -6.0 },
        { "input_gain", "+3.5 dB", 3.5 },
        { "output_level", "-12", -12.0 },
        { "output_level", "0.5k", 0.5 },
        { "gate_threshold", "Off", -80.0 },
        { "gate_threshold", " off ", -80.0 },
        { "gate_threshold", "-50.5 dB", -50.5 },
        { "gate_threshold", "-90", -80.0 },
        { "tarnel_gain", "7.5", 7.5 },
        { "ir_blend", "0.25", 0.25 },
        // No number: the value stays where it was.
        { "gate_threshold", "loud", current },
        { "input_gain", "dB", current },
        { "input_gain", "-", current },
        { "input_gain", "nan", current },
        { "input_gain", "", current },
    };

    TarnelAmpProcessor processor;

    for (const auto& row : cases)
    {
        const auto text = boxTextFor (parameterOf (processor, row.id), roomyWidth);
        EXPECT_NEAR (text.valueFor (row.typed, current), row.value, 1.0e-3) << row.id << " typed as \"" << row.typed << "\"";
    }

    // "off" is a word of the gate's box only.
    EXPECT_EQ (boxTextFor (parameterOf (processor, "input_gain"), roomyWidth).valueFor ("off", current), current);
}

TEST (ValueBoxText, EveryValueOnTheGridReadsBackAsAValueThatShowsTheSameText)
{
    TarnelAmpProcessor processor;

    // Roomy boxes show every number as the parameter does, narrow ones read frequencies in kHz.
    for (const auto room : { roomyWidth, 1.0f })
    {
        for (const auto* parameter : processor.getParameters())
        {
            const auto* number = dynamic_cast<const juce::AudioParameterFloat*> (parameter);

            if (number == nullptr)
                continue;

            SCOPED_TRACE (number->getParameterID() + " in " + juce::String (room) + " px");
            const auto text = boxTextFor (*number, room);
            const auto& range = number->getNormalisableRange();
            const auto steps = juce::roundToInt ((range.end - range.start) / range.interval);

            for (int step = 0; step <= steps; ++step)
            {
                const auto value = (double) range.snapToLegalValue (range.start + (float) step * range.interval);
                const auto shown = text.textFor (value);
                const auto readBack = text.valueFor (shown, range.start);
                ASSERT_EQ (text.textFor (readBack), shown) << value << " read back as " << readBack;

                if (! shown.containsIgnoreCase ("kHz") && shown != "Off")
                {
                    ASSERT_NEAR (readBack, value, range.interval * 0.01) << shown;
                }
            }
        }
    }
}
} // namespace
