// Reading and editing the plug-in's state inside a host's blob: a fresh instance's blob shows
// every parameter with empty IR paths; new paths go in for the slots named and nowhere else, and
// the plug-in loads them; an edit that changes nothing restores to the very same state; blobs that
// are not host-wrapped plug-in states (or whose text is not UTF-8) are refused with a reason.
#include "PluginHost.h"
#include "SavedStateEditor.h"
#include "ScratchFolder.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using emberlode_host::HostedPlugin;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class SavedStateEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { runtime = std::make_unique<emberlode_host::HostRuntime>(); }
    static void TearDownTestSuite() { runtime.reset(); }

    void SetUp() override
    {
        std::string error;
        plugin = HostedPlugin::load (EMBERLODE_VST3_BUNDLE, rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    emberlode_host::SavedPluginState read (const std::vector<std::uint8_t>& blob)
    {
        std::string error;
        const auto state = emberlode_host::readSavedState (blob, error);
        EXPECT_TRUE (state.has_value()) << error;
        return state.value_or (emberlode_host::SavedPluginState {});
    }

    static std::unique_ptr<emberlode_host::HostRuntime> runtime;
    std::unique_ptr<HostedPlugin> plugin;
};

std::unique_ptr<emberlode_host::HostRuntime> SavedStateEditor::runtime;

TEST_F (SavedStateEditor, AFreshInstanceShowsEveryParameterAndNoUserFiles)
{
    const auto state = read (plugin->saveState());

    EXPECT_EQ (state.rootTag, "VELLUMAR_STATE");
    EXPECT_EQ (state.irAPath, "");
    EXPECT_EQ (state.irBPath, "");

    // Every saved ID is one the host can find, and every parameter but the host's bypass is saved.
    for (const auto& parameter : state.parameters)
        EXPECT_GE (plugin->findParameter (parameter.id), 0) << parameter.id;

    EXPECT_EQ (state.parameters.size() + 1, plugin->parameters().size());
}

TEST_F (SavedStateEditor, NewPathsGoInForTheNamedSlotsOnlyAndThePluginLoadsThem)
{
    const render_test::ScratchFolder folder;
    const auto responseA = folder.file ("a.wav"), responseB = folder.file ("b.wav");
    render_test::writeClip (responseA, render_test::impulse (rate, 1, 256, 0, 0.5f));
    render_test::writeClip (responseB, render_test::impulse (rate, 1, 256, 10, 0.5f));

    std::string error;
    const auto original = plugin->saveState();
    const auto onlyA = emberlode_host::withIrPaths (original, responseA, std::nullopt, error);
    ASSERT_TRUE (onlyA.has_value()) << error;

    auto state = read (*onlyA);
    EXPECT_EQ (state.irAPath, responseA);
    EXPECT_EQ (state.irBPath, "");

    const auto both = emberlode_host::withIrPaths (*onlyA, std::nullopt, responseB, error);
    ASSERT_TRUE (both.has_value()) << error;
    state = read (*both);
    EXPECT_EQ (state.irAPath, responseA);
    EXPECT_EQ (state.irBPath, responseB);

    const auto before = read (original);
    ASSERT_EQ (state.parameters.size(), before.parameters.size());

    for (size_t index = 0; index < state.parameters.size(); ++index)
    {
        EXPECT_EQ (state.parameters[index].id, before.parameters[index].id);
        EXPECT_EQ (state.parameters[index].value, before.parameters[index].value);
    }

    // The plug-in takes the edited blob as a host's and remembers the files it was pointed at.
    plugin->restoreState (*both);
    state = read (plugin->saveState());
    EXPECT_EQ (state.irAPath, responseA);
    EXPECT_EQ (state.irBPath, responseB);
}

TEST_F (SavedStateEditor, AnEditThatChangesNothingRestoresToTheSameState)
{
    plugin->setParameter (plugin->findParameter ("tarnel_gain"), 0.8f);
    const auto original = plugin->saveState();

    std::string error;
    const auto unchanged = emberlode_host::withIrPaths (original, std::nullopt, std::nullopt, error);
    ASSERT_TRUE (unchanged.has_value()) << error;

    std::string loadError;
    auto other = HostedPlugin::load (EMBERLODE_VST3_BUNDLE, rate, blockSize, loadError);
    ASSERT_NE (other, nullptr) << loadError;
    other->restoreState (*unchanged);
    EXPECT_EQ (other->saveState(), original);
}

/** The framework's binary XML wrapper around a text, as a host writes it. */
std::vector<std::uint8_t> binaryXml (const std::string& xml)
{
    std::vector<std::uint8_t> blob { 'V', 'C', '2', '!' };
    const auto length = (std::uint32_t) xml.size() + 1;

    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back ((std::uint8_t) (length >> shift));

    blob.insert (blob.end(), xml.begin(), xml.end());
    blob.push_back (0);
    return blob;
}

struct BadBlobCase
{
    const char* description;
    std::vector<std::uint8_t> blob;
    const char* messageFragment;
};

TEST_F (SavedStateEditor, BlobsThatAreNotHostWrappedPluginStatesAreRefused)
{
    const BadBlobCase cases[] = {
        { "empty", {}, "not a saved plug-in state" },
        { "random bytes", { 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x02 }, "not a saved plug-in state" },
        { "text that is not UTF-8", binaryXml ("<VST3PluginState name=\"\xff\xfe\x80\"/>"), "not a saved plug-in state" },
        { "a wrapper without component state", binaryXml ("<VST3PluginState/>"), "holds no plug-in component state" },
        { "component state that is not XML", binaryXml ("<VST3PluginState><IComponent>3.abcd</IComponent></VST3PluginState>"),
          "not an XML state" },
    };

    for (const auto& entry : cases)
    {
        std::string error;
        EXPECT_FALSE (emberlode_host::readSavedState (entry.blob, error).has_value()) << entry.description;
        EXPECT_NE (error.find (entry.messageFragment), std::string::npos) << entry.description << ": " << error;

        error.clear();
        EXPECT_FALSE (emberlode_host::withIrPaths (entry.blob, std::string ("/x.wav"), std::nullopt, error).has_value()) << entry.description;
        EXPECT_NE (error.find (entry.messageFragment), std::string::npos) << entry.description << ": " << error;
    }
}
} // namespace
