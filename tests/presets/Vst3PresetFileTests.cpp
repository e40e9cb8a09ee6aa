// The VST3 preset files: each is laid out as the format says (header "VST3", version 1, the class
// ID as 32 upper-case hexadecimal digits, the offset of the chunk list; the chunk data; the list
// "List" giving each chunk's ID, offset and size, which ends the file). The build writes one per
// factory preset, named after it, for the class ID that the bundle's factory gives its audio
// component (the one the VST3 SDK's own preset code writes too), with the plug-in's own state in
// the "Comp" chunk: handed to the plug-in, it sets every parameter to the preset's value and plays
// the stock cabinets; the SDK's own preset code loads each file alike and refuses one made for
// another class.
#include "PresetExpectations.h"
#include "Vst3PresetFile.h"

#include "PluginHost.h"
#include "PluginSession.h"
#include "SavedStateEditor.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace
{
using emberlode_presets::ClassId;

// The plug-in holds its values as floats on each parameter's grid: 8.2 comes back as 8.2000008.
constexpr double floatPrecision = 1.0e-6;

/** A preset file as its reader finds it, read by the format's rules. */
struct ParsedPresetFile
{
    std::string headerId;
    std::int32_t version = 0;
    std::string classId;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks; // in list order
};

template <typename Integer>
Integer littleEndianAt (const std::vector<std::uint8_t>& bytes, size_t offset)
{
    if (offset + sizeof (Integer) > bytes.size())
        throw std::runtime_error ("a number reaches past the end, at " + std::to_string (offset));

    std::uint64_t value = 0;

    for (size_t byte = 0; byte < sizeof (Integer); ++byte)
        value |= (std::uint64_t) bytes[offset + byte] << (8 * byte);

    return (Integer) value;
}

std::string textAt (const std::vector<std::uint8_t>& bytes, size_t offset, size_t size)
{
    if (offset + size > bytes.size())
        throw std::runtime_error ("a text reaches past the end, at " + std::to_string (offset));

    return { bytes.begin() + (std::ptrdiff_t) offset, bytes.begin() + (std::ptrdiff_t) (offset + size) };
}

/** Reads a preset file; throws for anything the format does not allow. */
ParsedPresetFile parse (const std::vector<std::uint8_t>& file)
{
    constexpr size_t headerSize = 48, listHeaderSize = 8, entrySize = 20;
    ParsedPresetFile parsed;
    parsed.headerId = textAt (file, 0, 4);
    parsed.version = littleEndianAt<std::int32_t> (file, 4);
    parsed.classId = textAt (file, 8, 32);
    const auto listOffset = littleEndianAt<std::int64_t> (file, 40);

    if (listOffset < (std::int64_t) headerSize || textAt (file, (size_t) listOffset, 4) != "List")
        throw std::runtime_error ("no chunk list at the offset the header gives");

    const auto count = littleEndianAt<std::int32_t> (file, (size_t) listOffset + 4);

    if (count < 0 || (size_t) listOffset + listHeaderSize + (size_t) count * entrySize != file.size())
        throw std::runtime_error ("the chunk list does not end the file");

    for (std::int32_t index = 0; index < count; ++index)
    {
        const auto entry = (size_t) listOffset + listHeaderSize + (size_t) index * entrySize;
        const auto offset = littleEndianAt<std::int64_t> (file, entry + 4);
        const auto size = littleEndianAt<std::int64_t> (file, entry + 12);

        if (offset < (std::int64_t) headerSize || size < 0 || offset + size > listOffset)
            throw std::runtime_error ("a chunk lies outside the data area");

        const auto begin = file.begin() + (std::ptrdiff_t) offset;
        parsed.chunks.emplace_back (textAt (file, entry, 4), std::vector<std::uint8_t> (begin, begin + (std::ptrdiff_t) size));
    }

    return parsed;
}

bool isUpperHex (const std::string& text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

TEST (Vst3PresetFile, IsLaidOutAsTheFormatSays)
{
    const ClassId classId { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF };
    const std::vector<std::uint8_t> state { 'a', 'b', 'c', 0, 0xFF };
    const auto file = emberlode_presets::vst3PresetFile (classId, state);

    EXPECT_EQ (emberlode_presets::classIdText (classId), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ (file.size(), 48u + state.size() + 8u + 20u);
    EXPECT_EQ (littleEndianAt<std::int64_t> (file, 40), 48 + (std::int64_t) state.size()) << "the list follows the one chunk";

    const auto parsed = parse (file);
    EXPECT_EQ (parsed.headerId, "VST3");
    EXPECT_EQ (parsed.version, 1);
    EXPECT_EQ (parsed.classId, "00112233445566778899AABBCCDDEEFF");
    ASSERT_EQ (parsed.chunks.size(), 1u);
    EXPECT_EQ (parsed.chunks[0].first, "Comp");
    EXPECT_EQ (parsed.chunks[0].second, state);
    EXPECT_EQ (littleEndianAt<std::int64_t> (file, 48 + state.size() + 8 + 4), 48) << "the chunk starts after the header";
}

class BuiltPresetFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { runtime = std::make_unique<emberlode_host::HostRuntime>(); }
    static void TearDownTestSuite() { runtime.reset(); }

    static std::vector<std::uint8_t> fileOf (const tarnel_presets::FactoryPreset& preset)
    {
        return render_test::fileBytes ((std::filesystem::path (EMBERLODE_VST3_PRESETS_DIR) / (std::string (preset.name) + ".vstpreset")).string());
    }

    /** Every parameter's real value in the plug-in's saved state; its IR paths must be empty. */
    static std::map<std::string, double> heldValues (const emberlode_render::PluginSession& session)
    {
        std::string error;
        const auto state = emberlode_host::readSavedState (session.saveState (emberlode_host::StateFormat::plugin), error);

        if (! state)
            throw std::runtime_error (error);

        EXPECT_EQ (state->irAPath + state->irBPath, "") << "the slots play stock cabinets";
        std::map<std::string, double> values;

        for (const auto& parameter : state->parameters)
            values[parameter.id] = std::stod (parameter.value);

        return values;
    }

    std::unique_ptr<emberlode_render::PluginSession> session = std::make_unique<emberlode_render::PluginSession> (EMBERLODE_VST3_BUNDLE, 48000.0, 512);
    static std::unique_ptr<emberlode_host::HostRuntime> runtime;
};

std::unique_ptr<emberlode_host::HostRuntime> BuiltPresetFiles::runtime;

TEST_F (BuiltPresetFiles, AreOnePerPresetNamedAfterIt)
{
    std::set<std::string> expected, found;

    for (const auto& preset : tarnel_presets::factoryPresets())
        expected.insert (std::string (preset.name) + ".vstpreset");

    for (const auto& entry : std::filesystem::directory_iterator (EMBERLODE_VST3_PRESETS_DIR))
        if (entry.path().extension() == ".vstpreset")
            found.insert (entry.path().filename().string());

    EXPECT_EQ (found, expected);
}

TEST_F (BuiltPresetFiles, CarryTheClassIdOfTheBundlesAudioComponent)
{
    ClassId classId {};
    std::string error;
    ASSERT_TRUE (session->plugin().componentClassId (classId, error)) << error;
    const auto expected = emberlode_presets::classIdText (classId);

    // What the VST3 SDK's own preset code writes for this instance, from the factory's class info.
    const auto sdkFile = session->plugin().sdkPresetFile();
    ASSERT_GE (sdkFile.size(), 48u);
    EXPECT_EQ (textAt (sdkFile, 8, 32), expected);
    EXPECT_TRUE (isUpperHex (expected));

    for (const auto& preset : tarnel_presets::factoryPresets())
    {
        const auto parsed = parse (fileOf (preset));
        EXPECT_EQ (parsed.headerId, "VST3") << preset.name;
        EXPECT_EQ (parsed.version, 1) << preset.name;
        EXPECT_EQ (parsed.classId, expected) << preset.name;
        ASSERT_EQ (parsed.chunks.size(), 1u) << preset.name;
        EXPECT_EQ (parsed.chunks[0].first, "Comp") << preset.name;
    }
}

TEST_F (BuiltPresetFiles, ItsComponentStateSetsEveryParameterToThePresetsValue)
{
    // One instance through every preset in turn: each file must change what the one before left.
    for (const auto& preset : tarnel_presets::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        EXPECT_NE (preset_test::mismatches (preset, session->parameters(), heldValues (*session), floatPrecision), "") << "nothing to change";

        const auto component = parse (fileOf (preset)).chunks.at (0).second;
        std::string error;
        const auto hostState = emberlode_host::toVst3Form (component, session->plugin().saveState(), error);
        ASSERT_TRUE (hostState) << error << ": the Comp chunk is not the plug-in's own state";
        session->plugin().restoreState (*hostState);

        EXPECT_EQ (preset_test::mismatches (preset, session->parameters(), heldValues (*session), floatPrecision), "");
    }
}

TEST_F (BuiltPresetFiles, TheSdksOwnPresetCodeLoadsEachAndRefusesAnotherClass)
{
    const auto& presets = tarnel_presets::factoryPresets();

    for (auto preset = presets.rbegin(); preset != presets.rend(); ++preset)
    {
        SCOPED_TRACE (preset->name);
        ASSERT_TRUE (session->plugin().loadPresetFile (fileOf (*preset)));
        EXPECT_EQ (preset_test::mismatches (*preset, session->parameters(), heldValues (*session), floatPrecision), "");
    }

    // The last one loaded was the first preset; a copy of the second for another class changes nothing.
    auto foreign = fileOf (presets[1]);
    foreign[8] = foreign[8] == 'F' ? '0' : 'F';
    EXPECT_FALSE (session->plugin().loadPresetFile (foreign));
    EXPECT_EQ (preset_test::mismatches (presets[0], session->parameters(), heldValues (*session), floatPrecision), "");
}
} // namespace
