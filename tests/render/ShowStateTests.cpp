// Showing a saved state without the plug-in: a state file of either form, as a session saved it,
// prints its form, its two IR slots (a stock cabinet when no file is named) and every saved
// parameter with its value; a file that is missing, a folder, or no Emberlode state is refused
// with the reason and prints nothing.
#include "Commands.h"
#include "PluginHost.h"
#include "PluginSession.h"
#include "ScratchFolder.h"
#include "StateBlobs.h"
#include "TestAudio.h"
#include "ToolError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
using emberlode_render::StateFormat;
using render_test::ScratchFolder;

constexpr double rate = 48000.0;

std::string shown (const std::string& path)
{
    testing::internal::CaptureStdout();
    emberlode_render::runShowState (path);
    return testing::internal::GetCapturedStdout();
}

TEST (ShowState, EitherFormShowsItsFormItsCabinetsAndEverySavedParameter)
{
    const ScratchFolder folder;
    const auto response = std::filesystem::absolute (folder.file ("b.wav")).lexically_normal().string();
    render_test::writeClip (response, render_test::impulse (rate, 1, 256, 0, 0.5f));

    {
        const emberlode_host::HostRuntime runtime;
        emberlode_render::PluginSession session (EMBERLODE_VST3_BUNDLE, rate, 512);
        session.assign ({ "tarnel_gain", "7.5" });
        session.assign ({ "tarnel_channel", "Pentode" });
        session.setCabinets (std::nullopt, emberlode_render::CabinetChoice { emberlode_render::CabinetChoice::Kind::userFile, response });
        render_test::writeBytes (folder.file ("own.state"), session.saveState (StateFormat::plugin));
        render_test::writeBytes (folder.file ("host.state"), session.saveState (StateFormat::vst3));
    }

    const std::pair<const char*, const char*> cases[] = { { "own.state", "plug-in state" }, { "host.state", "VST3 host state" } };

    for (const auto& [name, form] : cases)
    {
        const auto text = shown (folder.file (name));
        const auto header = "form: " + std::string (form) + "\nIR A: stock cabinet\nIR B: " + response + "\n";
        EXPECT_EQ (text.rfind (header, 0), 0u) << text;

        // Eighteen parameters, one a line, with the values as saved.
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 3 + 18) << text;
        EXPECT_NE (text.find ("\ntarnel_gain = 7.5\n"), std::string::npos) << text;
        EXPECT_NE (text.find ("\ntarnel_channel = 0.0\n"), std::string::npos) << text;
        EXPECT_NE (text.find ("\nir_a_stock = 1.0\n"), std::string::npos) << text;
    }
}

TEST (ShowState, AFileThatIsNoStateIsRefusedWithTheReason)
{
    const ScratchFolder folder;
    render_test::writeBytes (folder.file ("garbage"), "VC2!garbage");
    const auto other = render_test::hostBlobAround (render_test::binaryXml ("<OTHER_STATE/>"));
    render_test::writeBytes (folder.file ("other"), other);

    const std::pair<std::string, std::string> cases[] = {
        { folder.file ("missing"), ": no such file" },
        { folder.file (""), ": is a folder, not a state file" },
        { folder.file ("garbage"), ": not a saved Emberlode state (not a saved plug-in state (neither the plug-in's own state nor a VST3 host's))" },
        { folder.file ("other"), ": not a saved Emberlode state (the plug-in component state is another plug-in's <OTHER_STATE>)" },
    };

    for (const auto& [path, reason] : cases)
    {
        testing::internal::CaptureStdout();
        std::string message = "(no error)";

        try
        {
            emberlode_render::runShowState (path);
        }
        catch (const emberlode_render::ToolError& error)
        {
            message = error.what();
        }

        EXPECT_EQ (testing::internal::GetCapturedStdout(), "") << path;
        EXPECT_EQ (message, path + reason);
    }
}
} // namespace
