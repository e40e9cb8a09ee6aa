// The saved state: the blob layout of a fresh instance, the user file paths it carries, what a
// restore does with existing, deleted, undecodable and relative paths (a deleted or undecodable
// one is kept and the stock choice plays in its place), and blobs that must change nothing.
#include "plugin/TarnelAmpProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Slot = amp_dsp::DualIRLoader::Slot;

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Undoes the framing of a saved blob and parses the text inside. The framework returns null when
// it accepts neither header nor XML, so callers that dereference the result at once rely on a
// well-formed blob.
std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Takes the value in the parameter's own units, such as a choice index, and normalises it because
// setValueNotifyingHost expects 0 to 1. The id has to exist: getParameter returns null for an
// unknown one, and the result is used directly.
void setParameter (TarnelAmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A small file on disk that the state can name; its content does not matter to the state. */
struct ImpulseFile
{
    ImpulseFile() { file.getFile().replaceWithText ("not decoded by these tests"); }
    juce::TemporaryFile file { ".wav" };
};

TEST (SavedState, FreshInstanceLayout)
{
    TarnelAmpProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Four bytes of magic, four of length and one closing zero make 9, so anything larger holds
    // some text. The check comes first because the sizes are unsigned: a smaller block would wrap
    // in the subtractions below.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length counts the text alone, neither the eight header bytes nor the closing zero: 100
    // bytes of text make a block of 109.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <VELLUMAR_STATE irAPath="" irBPath="">)")) << text;
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = stateXml (block);
    ASSERT_NE (xml, nullptr);
    // The count and the lookup below complete each other: the lookup alone would accept surplus
    // children, and the count alone would not notice one parameter missing while another stood
    // there twice.
    EXPECT_EQ (xml->getNumChildElements(), 18);

    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }

    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (ids.contains (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()));
}

TEST (SavedState, UserFilePathIsSavedAndForgottenForAStockChoice)
{
    ImpulseFile impulse;
    TarnelAmpProcessor processor;
    processor.chain.cabinet.requestFileIR (Slot::B, impulse.file.getFile());

    auto xml = stateXml (saveState (processor));
    EXPECT_EQ (xml->getStringAttribute ("irAPath"), "");
    EXPECT_EQ (xml->getStringAttribute ("irBPath"), impulse.file.getFile().getFullPathName());

    // Picking a stock impulse is how a file is dropped: it clears the path, and the slot takes the
    // name of choice 2.
    setParameter (processor, "ir_b_stock", 2.0f);
    xml = stateXml (saveState (processor));
    EXPECT_EQ (xml->getStringAttribute ("irBPath"), "");
    EXPECT_EQ (processor.chain.cabinet.getSlotName (Slot::B), "4x12 Closed Heavy");
}

/** A saved state with the given root tag and slot A path, and "ir_a_stock" set to 2. */
juce::MemoryBlock stateWith (const juce::String& rootTag, const juce::String& pathA)
{
    TarnelAmpProcessor source;
    // Neither value is a fresh instance's own: the gain defaults to 5.5, and slot A starts with
    // "1x12 Open Alnico". Seeing 9 and "4x12 Closed Heavy" after a restore therefore shows that
    // the state was taken.
    setParameter (source, "ir_a_stock", 2.0f);
    setParameter (source, "tarnel_gain", 9.0f);
    auto xml = stateXml (saveState (source));
    xml->setTagName (rootTag);
    xml->setAttribute ("irAPath", pathA);

    juce::MemoryBlock block;
    // Writes the magic, length and closing zero anew, so the length fits the edited text.
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// The blob names both a file and stock choice 2, and the file has to win. The slot reports it
// although its content is plain text, and a second save carries the path on.
TEST (SavedState, RestoreLoadsAnExistingFileOverTheStockChoice)
{
    ImpulseFile impulse;
    TarnelAmpProcessor processor;
    restore (processor, stateWith ("VELLUMAR_STATE", impulse.file.getFile().getFullPathName()));

    EXPECT_EQ (processor.chain.cabinet.getSlotFile (Slot::A), impulse.file.getFile());
    EXPECT_EQ (processor.chain.cabinet.getSlotName (Slot::A), impulse.file.getFile().getFileNameWithoutExtension());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("tarnel_gain")->load(), 9.0f);
    EXPECT_EQ (stateXml (saveState (processor))->getStringAttribute ("irAPath"), impulse.file.getFile().getFullPathName());
}

TEST (SavedState, PathsWithMarkupCharactersLoadAfterARestore)
{
    // Every character the writer has to escape, one it writes as a number, and one beyond ASCII.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // fromUTF8 is needed because the plain juce::String constructor expects ASCII, and the two
    // bytes c3 a9 form one character. The tab is the character that the writer puts out as a
    // number.
    const auto impulse = folder.getFile().getChildFile (juce::String::fromUTF8 ("A&B <\"cab\"> 'x'\tvoic\xc3\xa9.wav"));
    ASSERT_TRUE (impulse.replaceWithText ("not decoded by these tests"));

    TarnelAmpProcessor processor;
    restore (processor, stateWith ("VELLUMAR_STATE", impulse.getFullPathName()));

    EXPECT_EQ (processor.chain.cabinet.getSlotFile (Slot::A), impulse);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("tarnel_gain")->load(), 9.0f);
    // The temporary object's destructor would not remove a folder that still holds a file.
    folder.getFile().deleteRecursively();
}

TEST (SavedState, PathsThatNameNoUsableFileFallBackToTheStockChoice)
{
    // A relative path must not resolve against the host's working directory, even where a file of
    // that name happens to exist there.
    const auto besideTheHost = juce::File::getCurrentWorkingDirectory().getChildFile ("emberlode-relative-state-test.wav");
    besideTheHost.replaceWithText ("a file a relative path could reach");
    const juce::ScopeGuard removeIt { [&] { besideTheHost.deleteFile(); } };

    const juce::String unusable[] = {
        besideTheHost.getFileName(),
        "./" + besideTheHost.getFileName(),
        juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName(), // a directory
    };

    for (const auto& path : unusable)
    {
        SCOPED_TRACE (path);
        TarnelAmpProcessor processor;
        restore (processor, stateWith ("VELLUMAR_STATE", path));

        // Unlike a deleted or undecodable file, such a path is dropped for good: the slot has no
        // file, and the next save writes an empty irAPath.
        EXPECT_EQ (processor.chain.cabinet.getSlotFile (Slot::A), juce::File());
        EXPECT_EQ (processor.chain.cabinet.getSlotName (Slot::A), "4x12 Closed Heavy");
        EXPECT_EQ (stateXml (saveState (processor))->getStringAttribute ("irAPath"), "");
    }
}

/** Channel 0 of the first blocks after a prepare, for a pluck on both channels. */
std::vector<float> firstBlocks (TarnelAmpProcessor& processor)
{
    constexpr int blockSize = 256, blocks = 20;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out;

    for (auto index = 0; index < blocks; ++index)
    {
        // The buffer is refilled each round because processBlock works in place. Counting the
        // phase from index * blockSize + i keeps the sine continuous: block 0 stops at sample 255
        // and block 1 starts at 256.
        for (auto i = 0; i < blockSize; ++i)
            for (auto channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, 0.3f * std::sin (0.05f * (float) (index * blockSize + i)));

        processor.processBlock (block, midi);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    return out;
}

TEST (SavedState, AFileThatCannotBeUsedKeepsItsPathAndPlaysTheStockChoiceInItsPlace)
{
    using FileProblem = amp_dsp::DualIRLoader::FileProblem;
    juce::String deletedPath;
    {
        // The file is deleted when this scope ends, which leaves a path that was valid and now
        // names nothing.
        ImpulseFile gone;
        deletedPath = gone.file.getFile().getFullPathName();
    }

    const ImpulseFile undecodable;

    // The reference comes from the same state with no path, so its gain and stock choice equal
    // those of the cases below and only the named file differs.
    TarnelAmpProcessor stock;
    restore (stock, stateWith ("VELLUMAR_STATE", ""));
    const auto stockSound = firstBlocks (stock);

    // A guard for the comparison below: if the cabinet made no difference to the sound, a
    // processor that played no impulse at all would match the reference too.
    TarnelAmpProcessor bypassed;
    restore (bypassed, stateWith ("VELLUMAR_STATE", ""));
    setParameter (bypassed, "cab_bypass", 1.0f);
    const auto bypassSound = firstBlocks (bypassed);
    ASSERT_NE (stockSound, bypassSound);

    const std::pair<juce::String, FileProblem> cases[] = {
        { deletedPath, FileProblem::missing },
        { undecodable.file.getFile().getFullPathName(), FileProblem::unreadable },
    };

    for (const auto& [path, problem] : cases)
    {
        SCOPED_TRACE (path);
        TarnelAmpProcessor processor;
        restore (processor, stateWith ("VELLUMAR_STATE", path));

        // The comparison is exact and starts with the first block after the prepare, so the stock
        // impulse has to be in place from the start; a later switch to it would show.
        EXPECT_EQ (firstBlocks (processor), stockSound);
        EXPECT_EQ (processor.chain.cabinet.getSlotFileProblem (Slot::A), problem);
        EXPECT_EQ (processor.chain.cabinet.getSlotFile (Slot::A).getFullPathName(), path);

        // Saved again, and again after the next restore, until the user chooses something else.
        TarnelAmpProcessor reopened;
        restore (reopened, saveState (processor));
        EXPECT_EQ (stateXml (saveState (reopened))->getStringAttribute ("irAPath"), path);
        // The state carried stock choice 2, so 0 is a real change, and it drops the path.
        setParameter (reopened, "ir_a_stock", 0.0f);
        EXPECT_EQ (stateXml (saveState (reopened))->getStringAttribute ("irAPath"), "");
    }
}

TEST (SavedState, RootTagIsComparedWithoutCase)
{
    TarnelAmpProcessor processor;
    restore (processor, stateWith ("vellumar_state", ""));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("tarnel_gain")->load(), 9.0f);
    EXPECT_EQ (processor.chain.cabinet.getSlotName (Slot::A), "4x12 Closed Heavy");
}

TEST (SavedState, ValuesThatAreNotNumbersKeepTheDefault)
{
    // The long exponent overflowed the framework's own conversion.
    const char* const damaged[] = { "nan", "-nan", "inf", "-inf", "1e39", "1e99999999999", "loud", "" };

    // 1e39 fits a double but lies beyond the largest float, about 3.4e38, and so counts as damaged
    // like the words.
    for (const auto* value : damaged)
    {
        SCOPED_TRACE (value);
        auto xml = stateXml (stateWith ("VELLUMAR_STATE", ""));

        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == "output_level" || child->getStringAttribute ("id") == "tarnel_gain")
                child->setAttribute ("value", value);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        // Away from the defaults first, so that neither value can stay what it was by chance.
        TarnelAmpProcessor processor;
        setParameter (processor, "output_level", -6.0f);
        setParameter (processor, "tarnel_gain", 2.0f);
        restore (processor, block);

        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("output_level")->load(), 0.0f);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("tarnel_gain")->load(), 5.5f);
        // The damaged values do not cost the rest of the state: the stock choice beside them is
        // still restored.
        EXPECT_EQ (processor.chain.cabinet.getSlotName (Slot::A), "4x12 Closed Heavy");
    }
}

TEST (SavedState, NumbersAreReadAsTheFrameworkWritesAndReadsThem)
{
    // None of the expected values is the default 5.5 or the 9 that stateWith saves, so a text that
    // was rejected or not replaced would fail. "25e-1" is 25 * 0.1 = 2.5, and in "2.5dB" reading
    // stops at the first character that is no part of the number.
    const std::pair<const char*, float> cases[] = {
        { "2.5", 2.5f },
        { " 2.5 ", 2.5f },
        { "+2.5", 2.5f },
        { "25e-1", 2.5f },
        { "2.5dB", 2.5f },
        { "7", 7.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        auto xml = stateXml (stateWith ("VELLUMAR_STATE", ""));

        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == "tarnel_gain")
                child->setAttribute ("value", text);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        TarnelAmpProcessor processor;
        restore (processor, block);

        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("tarnel_gain")->load(), expected);
    }
}

TEST (SavedState, OutOfRangeValuesAreLimitedToTheRange)
{
    auto xml = stateXml (stateWith ("VELLUMAR_STATE", ""));

    for (auto* child : xml->getChildIterator())
    {
        // 1000 lies above the range and has to end at its top, 24; as the default is 0, a value
        // merely rejected would fail.
        if (child->getStringAttribute ("id") == "output_level")
            child->setAttribute ("value", 1000.0);
        if (child->getStringAttribute ("id") == "os_factor")
            child->setAttribute ("value", -7.0);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    TarnelAmpProcessor processor;
    restore (processor, block);

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("output_level")->load(), 24.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("os_factor")->load(), 0.0f);
}

// Takes the block by value, so the caller's stays as it was. The block must hold at least eight
// bytes, as bytes 4 to 7 are overwritten.
juce::MemoryBlock withLengthField (juce::MemoryBlock block, juce::uint32 length)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // Low byte first, whatever the machine's order: 0x80000010 becomes 10 00 00 80.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (length >> (8 * i));
    return block;
}

/** A blob of the saved layout around the given XML text. */
juce::MemoryBlock textBlob (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream stream (blob, false);
    stream.writeInt (0x21324356);
    stream.writeInt ((int) text.getNumBytesAsUTF8());
    stream << text;
    stream.writeByte (0);
    return blob;
}

TEST (SavedState, MalformedBlobsChangeNothing)
{
    const auto valid = stateWith ("VELLUMAR_STATE", "");
    auto wrongMagic = valid;
    // Inverting one byte, 0x56 to 0xa9, leaves the length and text valid, so that only the magic
    // can be the reason for the refusal.
    static_cast<juce::uint8*> (wrongMagic.getData())[0] ^= 0xff;

    juce::MemoryBlock unparsable;
    {
        juce::MemoryOutputStream stream (unparsable, false);
        stream.writeInt (0x21324356);
        // The header is correct and the text breaks off inside a tag, so the blob gets as far as
        // the XML parser.
        const juce::String text ("<VELLUMAR_STATE irAPath=\"\"><PARAM id=");
        stream.writeInt ((int) text.getNumBytesAsUTF8());
        stream << text;
        stream.writeByte (0);
    }

    juce::MemoryBlock otherRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING_ELSE"), otherRoot);

    // Markup no state is written with, around a state that would otherwise be taken: the framework's
    // parser handles it in ways of its own (it reads an unknown entity's name as markup).
    const auto stateAround = [] (const char* beforeRoot, const char* inRoot) {
        // The gain of 3 is the tell-tale: the processors below are set to 1, so a state taken
        // despite the extra markup would change it. The two arguments put that markup in front of
        // the root or inside it.
        return textBlob (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + beforeRoot
                         + "<VELLUMAR_STATE irAPath=\"\" irBPath=\"\"><PARAM id=\"tarnel_gain\" value=\"3\"/>" + inRoot
                         + "</VELLUMAR_STATE>");
    };

    // Eight bytes are a header without text. 0x80000010 is negative as a signed 32-bit length, and
    // the entity e contains itself twice, so expanding it would not end.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length zero", withLengthField (valid, 0) },
        { "length with top bit", withLengthField (valid, 0x80000010u) },
        { "another root tag", otherRoot },
        { "XML that does not parse", unparsable },
        { "entities declared in a document type", stateAround ("<!DOCTYPE VELLUMAR_STATE [<!ENTITY e \"&e;&e;\">]>", "&e;") },
        { "a document type declaration", stateAround ("<!doctype VELLUMAR_STATE>", "") },
        { "a comment", stateAround ("", "<!-- note -->") },
        { "character data", stateAround ("", "<![CDATA[x]]>") },
        { "a processing instruction before the root", stateAround ("<?note?>", "") },
        { "a processing instruction before text", stateAround ("", "<?note?>x") },
        { "an unknown entity", stateAround ("", "&nbsp;") },
        { "an entity named as markup", stateAround ("", "&<PARAM id=\"tarnel_gain\" value=\"5\"/>;") },
        { "a numeric reference without its end", stateAround ("", "&#12") },
    };

    for (const auto& [name, blob] : cases)
    {
        SCOPED_TRACE (name);
        TarnelAmpProcessor processor;
        // 1 is neither the default 5.5 nor one of the gains in the blobs, 3, 5 and 9, so a reset
        // to the defaults would show as well as a state that was taken.
        setParameter (processor, "tarnel_gain", 1.0f);
        const auto before = saveState (processor);

        restore (processor, blob);

        // Compares the whole saved blobs, and with them both paths and the parameters that no line
        // here names.
        EXPECT_EQ (saveState (processor), before);
        EXPECT_EQ (processor.chain.cabinet.getSlotName (Slot::A), "1x12 Open Alnico");
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("tarnel_gain")->load(), 1.0f);
    }
}
} // namespace
