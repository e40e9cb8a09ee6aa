// The 50 ms timer and the file chooser's completion: the status lines are empty until the timer
// first runs, then say "loading..." until the host has prepared the plug-in and the loader has
// installed each slot's response, then name it with the rate it plays at (and the rate it was
// converted from, when it was); once they are set, the timer repaints nothing but the meter, 20
// times a second; a chosen existing file is requested for its slot and shows at the next tick; a
// directory, a vanished path or a cancel changes nothing; a file that is missing or cannot be read,
// chosen or restored, is named as such.
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/TarnelEditorUnderTest.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using emberlode_test::TarnelEditorUnderTest;
using Slot = amp_dsp::DualIRLoader::Slot;

constexpr int oneTickMs = 120; // more than two periods of the 50 ms timer
constexpr int blockSize = 256;

/** A scratch folder deleted with the fixture. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    /** A mono WAV file holding a short decaying impulse. */
    juce::File writeImpulse (const juce::String& name, double rate = 44100.0) const
    {
        constexpr int length = 512, bitsPerSample = 24;
        auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> impulse (1, length);

        for (int sample = 0; sample < length; ++sample)
            impulse.setSample (0, sample, std::pow (0.98f, (float) sample) * (sample % 2 == 0 ? 0.5f : -0.5f));

        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), rate, 1, bitsPerSample, {}, 0));
        writer->writeFromAudioSampleBuffer (impulse, 0, length);
        return file;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("EmberlodeEditorTests-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};

/** One tick of the editor's 50 ms status timer, given directly: no check depends on how soon a
    loaded machine delivers the timer's message. */
void tick (TarnelEditorUnderTest& underTest)
{
    static_cast<juce::Timer&> (*underTest.editor).timerCallback();
}

juce::String statusOf (TarnelEditorUnderTest& underTest, const char* label)
{
    return underTest.control<juce::Label> (label).getText();
}

/** Runs the editor's timer until the label reads the line (the loader's worker takes its time),
    at most a few seconds; the line it reads then. */
juce::String statusOnceItReads (TarnelEditorUnderTest& underTest, const char* label, const juce::String& line)
{
    constexpr int patienceMs = 5000;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;

    do
    {
        emberlode_test::runMessageLoopFor (oneTickMs);
        tick (underTest);
    } while (statusOf (underTest, label) != line && juce::Time::getMillisecondCounter() < deadline);

    return statusOf (underTest, label);
}

/** Stands in for the editor's cached image to see every area that it or a child asks to repaint,
    without a window. */
struct RepaintRecorder final : public juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Rectangle<int> wholeArea) : whole (wholeArea) {}

    void paint (juce::Graphics&) override {}
    void releaseResources() override {}

    bool invalidateAll() override
    {
        areas.push_back (whole);
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }

    juce::Rectangle<int> whole;
    std::vector<juce::Rectangle<int>> areas;
};

TEST (AmpEditorBaseStatus, LinesSayLoadingUntilTheHostPreparesThenNameTheDefaultCabinets)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    EXPECT_EQ (statusOf (underTest, "irAStatusLabel"), "");
    EXPECT_EQ (statusOf (underTest, "irBStatusLabel"), "");

    tick (underTest);

    // Nothing is loaded before the host prepares the plug-in.
    EXPECT_EQ (statusOf (underTest, "irAStatusLabel"), "IR A: 1x12 Open Alnico (loading...)");
    EXPECT_EQ (statusOf (underTest, "irBStatusLabel"), "IR B: 1x12 Open Ceramic (loading...)");

    underTest.processor.prepareToPlay (48000.0, blockSize);
    EXPECT_EQ (statusOnceItReads (underTest, "irAStatusLabel", "IR A: 1x12 Open Alnico (48000 Hz)"), "IR A: 1x12 Open Alnico (48000 Hz)");
    EXPECT_EQ (statusOnceItReads (underTest, "irBStatusLabel", "IR B: 1x12 Open Ceramic (48000 Hz)"), "IR B: 1x12 Open Ceramic (48000 Hz)");
    underTest.processor.releaseResources();
}

TEST (AmpEditorBaseStatus, IdleTimerRepaintsOnlyTheMeterTwentyTimesASecond)
{
    constexpr int idleTicks = 10;
    const juce::Rectangle<int> meterArea { 500, 20, 140, 26 };
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    EXPECT_EQ (underTest.editor->getTimerInterval(), 50) << "twenty ticks a second";
    underTest.editor->setVisible (true); // as a host shows it; hidden components repaint nothing
    auto* recorder = new RepaintRecorder (underTest.editor->getLocalBounds());
    underTest.editor->setCachedComponentImage (recorder); // the editor owns it from here

    tick (underTest);
    const auto& firstTicks = recorder->areas;
    const auto statusArea = underTest.control<juce::Label> ("irAStatusLabel").getBounds();
    EXPECT_NE (std::find (firstTicks.begin(), firstTicks.end(), statusArea), firstTicks.end()) << "the first tick sets the status lines";

    recorder->areas.clear();

    for (int i = 0; i < idleTicks; ++i)
        tick (underTest);

    const auto& idle = recorder->areas;
    EXPECT_EQ (idle.size(), (size_t) idleTicks) << "one repaint a tick";

    for (const auto& area : idle)
        EXPECT_EQ (area, meterArea);
}

TEST (AmpEditorBaseStatus, ChooserResultIsRequestedOnlyWhenItIsAnExistingFile)
{
    ScratchFolder scratch;
    const auto impulse = scratch.writeImpulse ("Greenback 2x12.wav");
    const auto undecodable = scratch.folder.getChildFile ("not audio.wav");
    ASSERT_TRUE (undecodable.replaceWithText ("RIFF? no."));
    const auto directory = scratch.folder.getChildFile ("folder.wav");
    ASSERT_TRUE (directory.createDirectory());

    const struct
    {
        const char* what;
        juce::File chosen;
        bool requested;
        const char* statusLine; // slot B after the next tick
    } cases[] = {
        // Not prepared, so nothing is loaded yet.
        { "a WAV file", impulse, true, "IR B: Greenback 2x12 (loading...)" },
        { "a file the loader will fail to decode", undecodable, true, "IR B: not audio (loading...)" },
        { "a directory", directory, false, "IR B: 1x12 Open Ceramic (loading...)" },
        { "a path that does not exist", scratch.folder.getChildFile ("gone.wav"), false, "IR B: 1x12 Open Ceramic (loading...)" },
        { "a cancel", juce::File(), false, "IR B: 1x12 Open Ceramic (loading...)" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        TarnelEditorUnderTest underTest;
        ASSERT_NE (underTest.editor, nullptr);
        const auto& loader = underTest.processor.chain.cabinet;

        amp_ui::AmpEditorBaseTestAccess::completeChooser (*underTest.editor, Slot::B, row.chosen);
        tick (underTest);

        EXPECT_EQ (loader.getSlotFile (Slot::B), row.requested ? row.chosen : juce::File());
        EXPECT_EQ (loader.getSlotFile (Slot::A), juce::File());
        EXPECT_EQ (statusOf (underTest, "irBStatusLabel"), row.statusLine);
        EXPECT_EQ (statusOf (underTest, "irAStatusLabel"), "IR A: 1x12 Open Alnico (loading...)");
        EXPECT_EQ (underTest.control<juce::ComboBox> ("irBStockBox").getText(), "1x12 Open Ceramic") << "the stock choice keeps its value";
    }
}

TEST (AmpEditorBaseStatus, LineShowsTheRateTheResponsePlaysAtAndWhatItWasConvertedFrom)
{
    ScratchFolder scratch;
    const auto notAudio = scratch.folder.getChildFile ("text.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("just words"));

    const struct
    {
        const char* what;
        double hostRate;
        int stockA;
        juce::File chosenForB; // empty: slot B keeps its built-in cabinet
        const char* lineA;
        const char* lineB;
    } cases[] = {
        { "built-in cabinets at their own rate", 48000.0, 1, {}, "IR A: 1x12 Open Alnico (48000 Hz)", "IR B: 1x12 Open Ceramic (48000 Hz)" },
        // The longest built-in name with a conversion still fits whole.
        { "built-in cabinets converted", 44100.0, 2, {}, "IR A: 4x12 Closed Heavy (48 -> 44.1 kHz)", "IR B: 1x12 Open Ceramic (48 -> 44.1 kHz)" },
        { "a 44.1 kHz file converted", 48000.0, 1, scratch.writeImpulse ("Room 44k.wav"), "IR A: 1x12 Open Alnico (48000 Hz)",
          "IR B: Room 44k (44.1 -> 48 kHz)" },
        { "a 96 kHz file converted", 44100.0, 1, scratch.writeImpulse ("Hall 96k.wav", 96000.0),
          "IR A: 1x12 Open Alnico (48 -> 44.1 kHz)", "IR B: Hall 96k (96 -> 44.1 kHz)" },
        { "a 48 kHz file at its own rate", 48000.0, 1, scratch.writeImpulse ("Booth 48k.wav", 48000.0),
          "IR A: 1x12 Open Alnico (48000 Hz)", "IR B: Booth 48k (48000 Hz)" },
        { "a chosen file that is not audio", 48000.0, 1, notAudio, "IR A: 1x12 Open Alnico (48000 Hz)", "IR B: could not read: text.wav" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        TarnelEditorUnderTest underTest;
        ASSERT_NE (underTest.editor, nullptr);
        auto* stockA = underTest.processor.apvts.getParameter ("ir_a_stock");
        stockA->setValueNotifyingHost (stockA->convertTo0to1 ((float) row.stockA));
        underTest.processor.prepareToPlay (row.hostRate, blockSize);

        if (row.chosenForB != juce::File())
            amp_ui::AmpEditorBaseTestAccess::completeChooser (*underTest.editor, Slot::B, row.chosenForB);

        EXPECT_EQ (statusOnceItReads (underTest, "irBStatusLabel", row.lineB), row.lineB);
        EXPECT_EQ (statusOnceItReads (underTest, "irAStatusLabel", row.lineA), row.lineA);
        underTest.processor.releaseResources();
    }
}

TEST (AmpEditorBaseStatus, LineSaysWhenARestoredFileIsMissingOrCannotBeRead)
{
    ScratchFolder scratch;
    const auto unreadable = scratch.folder.getChildFile ("broken cab.wav");
    ASSERT_TRUE (unreadable.replaceWithText ("not a sound"));

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    auto& processor = underTest.processor;
    processor.chain.cabinet.restoreFileIR (Slot::A, scratch.folder.getChildFile ("my-cab.wav"), 1);
    processor.chain.cabinet.restoreFileIR (Slot::B, unreadable, 0);
    processor.prepareToPlay (48000.0, blockSize);

    EXPECT_EQ (statusOnceItReads (underTest, "irAStatusLabel", "IR A: missing: my-cab.wav"), "IR A: missing: my-cab.wav");
    EXPECT_EQ (statusOnceItReads (underTest, "irBStatusLabel", "IR B: could not read: broken cab.wav"), "IR B: could not read: broken cab.wav");
    processor.releaseResources();
}
} // namespace
