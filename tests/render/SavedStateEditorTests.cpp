// Reading, editing and converting the plug-in's state in both its forms (the plug-in's own blob
// and a VST3 host's): a fresh instance's state shows every parameter with empty IR paths in either
// form; new paths go in for the slots named and nowhere else, in the form the blob had, and the
// plug-in loads and plays them (each slot heard alone delays an impulse by its file's delay); an edit that changes nothing restores to the very same state; the plug-in
// form is the component state without the VST3 wrapper's data, and goes back into a host's blob
// byte for byte; blobs of neither form, of another plug-in, or whose text is not UTF-8 are refused
// with a reason.
#include "HostRuntimeSuite.h"
#include "PluginHost.h"
#include "SavedStateEditor.h"
#include "ScratchFolder.h"
#include "StateBlobs.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using emberlode_host::HostedPlugin;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class SavedStateEditor : public render_test::HostRuntimeSuite
{
protected:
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

    std::unique_ptr<HostedPlugin> plugin;
};

/** How many samples after an impulse the plug-in's left output is loudest, less its latency, with
    the cabinet blend given: 0 hears cabinet A alone, 1 cabinet B. */
int delayHeard (HostedPlugin& plugin, float blend)
{
    plugin.setParameter (plugin.findParameter ("ir_blend"), blend);
    plugin.setOffline (true); // each block then waits until the files named are in place
    plugin.prepare (rate, blockSize);

    constexpr int settled = 4 * blockSize; // the blend has glided to its value by then
    std::vector<float> left (12 * blockSize, 0.0f), right (left.size(), 0.0f);
    left[settled] = right[settled] = 0.5f;

    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        plugin.process (channels, 2, blockSize);
    }

    return render_test::peakIndex (std::vector<float> (left.begin() + settled, left.end())) - plugin.latencySamples();
}

std::vector<std::uint8_t> pluginForm (const std::vector<std::uint8_t>& blob)
{
    std::string error;
    const auto converted = emberlode_host::toPluginForm (blob, error);
    EXPECT_TRUE (converted.has_value()) << error;
    return converted.value_or (std::vector<std::uint8_t> {});
}

TEST_F (SavedStateEditor, AFreshInstanceShowsEveryParameterAndNoUserFilesInEitherForm)
{
    const auto hostState = read (plugin->saveState());
    const auto ownState = read (pluginForm (plugin->saveState()));

    EXPECT_EQ (hostState.format, emberlode_host::StateFormat::vst3);
    EXPECT_EQ (ownState.format, emberlode_host::StateFormat::plugin);

    for (const auto& state : { hostState, ownState })
    {
        EXPECT_EQ (state.rootTag, "VELLUMAR_STATE");
        EXPECT_EQ (state.irAPath, "");
        EXPECT_EQ (state.irBPath, "");

        // Every saved ID is one the host can find, and every parameter but the host's bypass is saved.
        for (const auto& parameter : state.parameters)
            EXPECT_GE (plugin->findParameter (parameter.id), 0) << parameter.id;

        EXPECT_EQ (state.parameters.size() + 1, plugin->parameters().size());
    }
}

TEST_F (SavedStateEditor, ThePluginFormIsTheComponentStateWithoutTheWrappersDataAndGoesBackByteForByte)
{
    plugin->setParameter (plugin->findParameter ("tarnel_gain"), 0.8f);
    plugin->setParameter (plugin->findParameter ("os_factor"), 1.0f);
    const auto hostState = plugin->saveState();
    const auto own = pluginForm (hostState);

    const auto component = render_test::componentStateOf (hostState);
    ASSERT_EQ (std::string (component.end() - 15, component.end()), "JUCEPrivateData");
    EXPECT_EQ (own, render_test::withoutWrapperData (component));
    EXPECT_EQ (std::string (own.begin(), own.begin() + 4), "VC2!");
    EXPECT_EQ (render_test::textOfBinaryXml (own).size() + 9, own.size());
    EXPECT_EQ (pluginForm (own), own);

    // Into a fresh instance's blob as the template: the wrapper's data and the rest are the same.
    std::string loadError, error;
    const auto fresh = HostedPlugin::load (EMBERLODE_VST3_BUNDLE, rate, blockSize, loadError);
    ASSERT_NE (fresh, nullptr) << loadError;
    const auto rebuilt = emberlode_host::toVst3Form (own, fresh->saveState(), error);
    ASSERT_TRUE (rebuilt.has_value()) << error;
    EXPECT_EQ (*rebuilt, hostState);

    const auto unchanged = emberlode_host::toVst3Form (hostState, fresh->saveState(), error);
    ASSERT_TRUE (unchanged.has_value()) << error;
    EXPECT_EQ (*unchanged, hostState);

    fresh->restoreState (*rebuilt);
    EXPECT_EQ (fresh->saveState(), hostState);
}

TEST_F (SavedStateEditor, NewPathsInThePluginsOwnFormStayInThatForm)
{
    const render_test::ScratchFolder folder;
    const auto response = folder.file ("b.wav");
    render_test::writeClip (response, render_test::impulse (rate, 1, 256, 0, 0.5f));

    std::string error;
    const auto own = pluginForm (plugin->saveState());
    const auto edited = emberlode_host::withIrPaths (own, std::nullopt, response, error);
    ASSERT_TRUE (edited.has_value()) << error;

    const auto state = read (*edited);
    EXPECT_EQ (state.format, emberlode_host::StateFormat::plugin);
    EXPECT_EQ (state.irAPath, "");
    EXPECT_EQ (state.irBPath, response);
    EXPECT_EQ (render_test::textOfBinaryXml (*edited).size() + 9, edited->size());

    const auto hostState = emberlode_host::toVst3Form (*edited, plugin->saveState(), error);
    ASSERT_TRUE (hostState.has_value()) << error;
    plugin->restoreState (*hostState);
    EXPECT_EQ (read (plugin->saveState()).irBPath, response);
}

TEST_F (SavedStateEditor, NewPathsGoInForTheNamedSlotsOnlyAndThePluginLoadsThem)
{
    const render_test::ScratchFolder folder;
    const auto responseA = folder.file ("a.wav"), responseB = folder.file ("b.wav");
    constexpr int delayA = 100, delayB = 600;
    render_test::writeClip (responseA, render_test::impulse (rate, 1, 1024, delayA, 0.5f));
    render_test::writeClip (responseB, render_test::impulse (rate, 1, 1024, delayB, 0.5f));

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

    // The plug-in takes the edited blob as a host's, remembers the files it was pointed at and
    // plays them: the amplifier, at its lowest gain, smears an impulse over a few samples only.
    plugin->restoreState (*both);
    state = read (plugin->saveState());
    EXPECT_EQ (state.irAPath, responseA);
    EXPECT_EQ (state.irBPath, responseB);

    plugin->setParameter (plugin->findParameter ("tarnel_gain"), 0.0f);
    constexpr int smear = 24;

    for (const auto& [blend, delay] : { std::pair { 0.0f, delayA }, std::pair { 1.0f, delayB } })
    {
        const auto heard = delayHeard (*plugin, blend);
        EXPECT_GE (heard, delay) << "blend " << blend;
        EXPECT_LE (heard, delay + smear) << "blend " << blend;
    }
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

struct BadBlobCase
{
    const char* description;
    std::vector<std::uint8_t> blob;
    const char* messageFragment;
};

TEST_F (SavedStateEditor, BlobsOfNeitherFormOrOfAnotherPluginAreRefused)
{
    using render_test::binaryXml;
    const BadBlobCase cases[] = {
        { "empty", {}, "not a saved plug-in state" },
        { "random bytes", { 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x02 }, "not a saved plug-in state" },
        { "text that is not UTF-8", binaryXml ("<VST3PluginState name=\"\xff\xfe\x80\"/>"), "not a saved plug-in state" },
        { "own text that is not UTF-8", binaryXml ("<VELLUMAR_STATE irAPath=\"\xc3\x28\"/>"), "not a saved plug-in state" },
        { "another plug-in's own state", binaryXml ("<OTHER_STATE/>"), "not a saved plug-in state (another plug-in's <OTHER_STATE>)" },
        { "a wrapper without component state", binaryXml ("<VST3PluginState/>"), "holds no plug-in component state" },
        { "component state that is not XML", binaryXml ("<VST3PluginState><IComponent>3.abcd</IComponent></VST3PluginState>"),
          "not an XML state" },
        { "a wrapper around another plug-in's state", render_test::hostBlobAround (binaryXml ("<OTHER_STATE/>")),
          "the plug-in component state is another plug-in's <OTHER_STATE>" },
    };

    const auto hostTemplate = plugin->saveState();

    for (const auto& entry : cases)
    {
        const std::function<bool (std::string&)> uses[] = {
            [&] (std::string& error) { return emberlode_host::readSavedState (entry.blob, error).has_value(); },
            [&] (std::string& error) { return emberlode_host::withIrPaths (entry.blob, std::string ("/x.wav"), std::nullopt, error).has_value(); },
            [&] (std::string& error) { return emberlode_host::toPluginForm (entry.blob, error).has_value(); },
            [&] (std::string& error) { return emberlode_host::toVst3Form (entry.blob, hostTemplate, error).has_value(); },
        };

        for (const auto& use : uses)
        {
            std::string error;
            EXPECT_FALSE (use (error)) << entry.description;
            EXPECT_NE (error.find (entry.messageFragment), std::string::npos) << entry.description << ": " << error;
        }
    }
}

TEST_F (SavedStateEditor, APluginStateNeedsAHostStateAsItsTemplate)
{
    std::string error;
    const auto own = pluginForm (plugin->saveState());
    EXPECT_FALSE (emberlode_host::toVst3Form (own, own, error).has_value());
    EXPECT_NE (error.find ("the template is not a VST3 host state"), std::string::npos) << error;
}
} // namespace
