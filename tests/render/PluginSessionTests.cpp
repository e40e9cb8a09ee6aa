// The render tool's plug-in session through the real bundle: a state saved in the plug-in's own
// form and one in a VST3 host's form restore to the same parameters and IR paths, the plug-in
// form is byte for byte what the plug-in writes and comes back unchanged through the VST3 state
// path; state files that cannot be used are refused with the reason and change nothing; a
// cabinet slot takes a user file or a stock cabinet by name (which clears the file and is heard);
// a user file the state names but the plug-in cannot play stops a render unless allowed, then
// says which stock cabinet plays and keeps the path; a factory preset, named in any letter case,
// sets every parameter and clears both IR files whatever was set before, and an unknown name
// lists the presets; the parameter texts follow every setting.
#include "HostRuntimeSuite.h"
#include "PluginHost.h"
#include "PluginSession.h"
#include "SavedStateEditor.h"
#include "ScratchFolder.h"
#include "StateBlobs.h"
#include "TestAudio.h"
#include "ToolError.h"

#include "plugin/presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace
{
using emberlode_render::CabinetChoice;
using emberlode_render::PluginSession;
using emberlode_render::StateFormat;
using render_test::ScratchFolder;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class Session : public render_test::HostRuntimeSuite
{
protected:
    static std::unique_ptr<PluginSession> open() { return std::make_unique<PluginSession> (EMBERLODE_VST3_BUNDLE, rate, blockSize); }
};

std::string absolute (const std::string& path) { return std::filesystem::absolute (path).lexically_normal().string(); }

CabinetChoice userFile (const std::string& path) { return { CabinetChoice::Kind::userFile, path }; }
CabinetChoice stock (const std::string& name) { return { CabinetChoice::Kind::stock, name }; }

std::string textOf (const PluginSession& session, const std::string& id)
{
    for (const auto& [parameter, text] : session.parameterValues())
        if (parameter == id)
            return text;

    return "(no parameter " + id + ")";
}

/** The message of the ToolError a step throws, or a note that it threw none. */
std::string errorFrom (const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const emberlode_render::ToolError& error)
    {
        return error.what();
    }

    return "(no error)";
}

/** Runs a mono clip through a session prepared for mono in and stereo out; the left output. */
std::vector<float> processed (PluginSession& session, const emberlode_host::AudioClip& input)
{
    session.prepare (1, 2);
    std::vector<float> left (input.channels[0]), right (left.size());

    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        session.plugin().process (channels, 2, (int) std::min ((size_t) blockSize, left.size() - start));
    }

    return left;
}

/** A session whose settings differ from a fresh one's in every kind of parameter and in IR B. */
std::unique_ptr<PluginSession> changedSession (const std::string& responsePath)
{
    auto session = std::make_unique<PluginSession> (EMBERLODE_VST3_BUNDLE, rate, blockSize);

    for (const auto* setting : { "tarnel_gain=7.5", "tarnel_channel=Pentode", "os_factor=8x", "output_level=-3", "cab_bypass=on" })
    {
        const std::string text (setting);
        session->assign ({ text.substr (0, text.find ('=')), text.substr (text.find ('=') + 1) });
    }

    session->setCabinets (std::nullopt, userFile (responsePath));
    return session;
}

TEST_F (Session, BothFormsRestoreToTheSameParametersAndPaths)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("b.wav"), render_test::impulse (rate, 1, 256, 10, 0.5f));
    const auto source = changedSession (folder.file ("b.wav"));
    render_test::writeBytes (folder.file ("own.state"), source->saveState (StateFormat::plugin));
    render_test::writeBytes (folder.file ("host.state"), source->saveState (StateFormat::vst3));

    const auto fresh = open();
    ASSERT_NE (fresh->parameterValues(), source->parameterValues());

    for (const auto* name : { "own.state", "host.state" })
    {
        SCOPED_TRACE (name);
        const auto restored = open();
        restored->restoreStateFile (folder.file (name));
        EXPECT_EQ (restored->parameterValues(), source->parameterValues());
        EXPECT_EQ (restored->irPaths().a, "");
        EXPECT_EQ (restored->irPaths().b, absolute (folder.file ("b.wav")));
        EXPECT_EQ (restored->saveState (StateFormat::vst3), source->saveState (StateFormat::vst3));
    }
}

TEST_F (Session, ThePluginFormIsWhatThePluginWritesAndComesBackUnchanged)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("b.wav"), render_test::impulse (rate, 1, 256, 10, 0.5f));
    const auto source = changedSession (folder.file ("b.wav"));
    const auto own = source->saveState (StateFormat::plugin);

    // The plug-in's own bytes are its component state less what the VST3 wrapper appends.
    EXPECT_EQ (own, render_test::withoutWrapperData (render_test::componentStateOf (source->saveState (StateFormat::vst3))));

    render_test::writeBytes (folder.file ("own.state"), own);
    const auto restored = open();
    restored->restoreStateFile (folder.file ("own.state"));
    EXPECT_EQ (restored->saveState (StateFormat::plugin), own);
}

TEST_F (Session, AStateFileThatCannotBeUsedIsRefusedAndChangesNothing)
{
    const ScratchFolder folder;
    render_test::writeBytes (folder.file ("garbage"), "VC2!garbage");
    render_test::writeBytes (folder.file ("other"), render_test::binaryXml ("<OTHER_STATE/>"));

    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        { folder.file ("missing"), folder.file ("missing") + ": no such file" },
        { folder.file (""), folder.file ("") + ": is a folder, not a state file" },
        { folder.file ("garbage"), folder.file ("garbage") + ": not a saved Emberlode state (not a saved plug-in state" },
        { folder.file ("other"), folder.file ("other") + ": not a saved Emberlode state (not a saved plug-in state (another plug-in's" },
    };

    const auto session = open();
    session->assign ({ "tarnel_gain", "3" });
    const auto before = session->saveState (StateFormat::vst3);

    for (const auto& entry : cases)
    {
        const auto message = errorFrom ([&] { session->restoreStateFile (entry.path); });
        EXPECT_EQ (message.rfind (entry.message, 0), 0u) << message;
        EXPECT_EQ (session->saveState (StateFormat::vst3), before) << entry.path;
    }
}

TEST_F (Session, ACabinetSlotTakesAUserFileOrAStockCabinetByName)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("a.wav"), render_test::impulse (rate, 1, 256, 0, 0.5f));
    render_test::writeClip (folder.file ("b.wav"), render_test::impulse (rate, 1, 256, 10, 0.5f));
    const auto session = open();

    session->setCabinets (userFile (folder.file ("a.wav")), userFile (folder.file ("b.wav")));
    EXPECT_EQ (session->irPaths().a, absolute (folder.file ("a.wav")));
    EXPECT_EQ (session->irPaths().b, absolute (folder.file ("b.wav")));

    // The name is matched as --set matches choices; a slot not given keeps its file.
    session->setCabinets (stock ("4x12 closed heavy"), std::nullopt);
    EXPECT_EQ (session->irPaths().a, "");
    EXPECT_EQ (session->irPaths().b, absolute (folder.file ("b.wav")));
    EXPECT_EQ (textOf (*session, "ir_a_stock"), "4x12 Closed Heavy");

    // The stock choice the slot already has still replaces its file.
    EXPECT_EQ (textOf (*session, "ir_b_stock"), "1x12 Open Ceramic");
    session->setCabinets (std::nullopt, stock ("1x12 Open Ceramic"));
    EXPECT_EQ (session->irPaths().b, "");

    EXPECT_EQ (errorFrom ([&] { session->setCabinets (stock ("2x10 Tweed"), std::nullopt); }),
               "ir_a_stock has no choice \"2x10 Tweed\"; valid: \"1x12 Open Ceramic\", \"1x12 Open Alnico\", \"4x12 Closed Heavy\"");
    EXPECT_EQ (errorFrom ([&] { session->setCabinets (userFile (folder.file ("none.wav")), std::nullopt); }),
               "IR A file not found: " + folder.file ("none.wav"));
}

TEST_F (Session, AStockCabinetThatReplacesAUserFileIsHeard)
{
    const ScratchFolder folder;
    constexpr int responseDelay = 300;
    render_test::writeClip (folder.file ("late.wav"), render_test::impulse (rate, 1, 1024, responseDelay, 0.5f));
    const auto input = render_test::impulse (rate, 1, (int) rate / 4, 1000, 0.25f);

    const auto replaced = open();
    replaced->setCabinets (userFile (folder.file ("late.wav")), std::nullopt);
    replaced->setCabinets (stock ("1x12 Open Alnico"), std::nullopt);

    const auto stockOnly = open();
    ASSERT_EQ (textOf (*stockOnly, "ir_a_stock"), "1x12 Open Alnico");
    const auto withFile = open();
    withFile->setCabinets (userFile (folder.file ("late.wav")), std::nullopt);

    const auto heard = processed (*replaced, input);
    EXPECT_EQ (heard, processed (*stockOnly, input));
    EXPECT_NE (heard, processed (*withFile, input));
}

TEST_F (Session, AUserFileThePluginCannotPlayStopsTheRenderUnlessAllowed)
{
    const ScratchFolder folder;
    const struct
    {
        const char* slot;
        std::function<void (const std::string&)> spoil;
        const char* problem;
    } cases[] = {
        { "A", [] (const std::string& path) { std::filesystem::remove (path); }, "which does not exist" },
        { "B", [] (const std::string& path) { render_test::writeBytes (path, "not audio"); },
          "which cannot be read (not a WAV file that can be read)" },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.slot);
        const auto path = absolute (folder.file (std::string (entry.slot) + ".wav"));
        render_test::writeClip (path, render_test::impulse (rate, 1, 256, 0, 0.5f));

        const auto session = open();
        const auto slotA = std::string (entry.slot) == "A";
        session->assign ({ slotA ? "ir_a_stock" : "ir_b_stock", "4x12 Closed Heavy" });
        session->setCabinets (slotA ? std::optional (userFile (path)) : std::nullopt, slotA ? std::nullopt : std::optional (userFile (path)));
        session->checkCabinetFiles (false);

        entry.spoil (path);
        const auto finding = "the state names " + path + " for IR " + entry.slot + ", " + entry.problem;
        EXPECT_EQ (errorFrom ([&] { session->checkCabinetFiles (false); }),
                   finding + " (give --allow-missing-ir to render with the stock cabinet \"4x12 Closed Heavy\")");

        testing::internal::CaptureStderr();
        session->checkCabinetFiles (true);
        EXPECT_EQ (testing::internal::GetCapturedStderr(),
                   "emberlode-render: note: " + finding + "; rendering with the stock cabinet \"4x12 Closed Heavy\"\n");
        EXPECT_EQ (slotA ? session->irPaths().a : session->irPaths().b, path) << "the path is kept for the next save";
    }
}

TEST_F (Session, APresetSetsTheWholeStateWhateverCameBeforeAndAnUnknownOneListsTheNames)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("b.wav"), render_test::impulse (rate, 1, 256, 10, 0.5f));
    const auto* preset = tarnel_presets::findFactoryPreset ("Cranked Master");
    ASSERT_NE (preset, nullptr);

    const auto expected = open();

    for (const auto& value : preset->values)
        expected->assign ({ value.parameterId, value.value });

    // Every kind of parameter and slot B's file differ before; the name's letter case does not matter.
    const auto session = changedSession (folder.file ("b.wav"));
    session->applyPreset ("cRANKED master");
    EXPECT_EQ (session->parameterValues(), expected->parameterValues());
    EXPECT_EQ (session->irPaths().a, "");
    EXPECT_EQ (session->irPaths().b, "") << "a preset plays the stock cabinets it names";
    EXPECT_EQ (session->plugin().programNames(), std::vector<std::string> { "Default" }) << "the plug-in keeps its one program";

    std::string names;

    for (const auto& known : tarnel_presets::factoryPresets())
        names += std::string (names.empty() ? "\"" : ", \"") + known.name + "\"";

    const auto before = session->parameterValues();
    EXPECT_EQ (errorFrom ([&] { session->applyPreset ("Default"); }), "the plug-in has no preset \"Default\"; presets: " + names);
    EXPECT_EQ (session->parameterValues(), before);
}

TEST_F (Session, TheParameterTextsFollowEverySetting)
{
    const auto session = open();
    const auto& entries = session->parameters().entries();
    const auto values = session->parameterValues();

    ASSERT_EQ (values.size(), entries.size());

    for (size_t index = 0; index < entries.size(); ++index)
    {
        EXPECT_EQ (values[index].first, entries[index].id);
        EXPECT_EQ (values[index].second, entries[index].defaultText) << entries[index].id;
    }

    session->assign ({ "tarnel_gain", "7.5" });
    session->assign ({ "os_factor", "8x" });
    session->assign ({ "cab_bypass", "on" });
    EXPECT_EQ (textOf (*session, "tarnel_gain"), "7.50");
    EXPECT_EQ (textOf (*session, "os_factor"), "8x");
    EXPECT_EQ (textOf (*session, "cab_bypass"), "On");
}
} // namespace
