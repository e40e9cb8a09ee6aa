/*
 * Finds the plug-in bundle and loads it, turning a failure of either step into a ToolError. A path
 * the caller gives is final: if it does not exist, no other place is tried. Without one, the
 * bundles of the build tree, the system install and the home folder are tried in that order.
 */
#include "PluginLocator.h"

#include "ToolError.h"

#include "PluginHost.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace emberlode_render
{
namespace
{
namespace fs = std::filesystem;

std::optional<fs::path> besideThisProgram (const fs::path& relativeBundle)
{
    std::error_code error;
    // The link names the running executable itself, so the result does not depend on the working
    // folder.
    const auto program = fs::read_symlink ("/proc/self/exe", error);

    if (error)
        return std::nullopt;

    // With the program at /usr/bin/emberlode-render, "../lib/vst3/Emberlode.vst3" becomes
    // /usr/lib/vst3/Emberlode.vst3; this works on the text alone, whether or not the bundle
    // exists.
    return (program.parent_path() / relativeBundle).lexically_normal();
}

// EMBERLODE_BUNDLE_FROM_TOOL is the build tree's bundle relative to this program's folder.
std::optional<fs::path> buildTreeBundle() { return besideThisProgram (EMBERLODE_BUNDLE_FROM_TOOL); }

/** The bundle of a system install: <prefix>/bin/emberlode-render beside <prefix>/lib/vst3. */
std::optional<fs::path> installedBundle() { return besideThisProgram ("../lib/vst3/Emberlode.vst3"); }

std::optional<fs::path> userBundle()
{
    const auto* home = std::getenv ("HOME");

    if (home == nullptr)
        return std::nullopt;

    return fs::path (home) / ".vst3" / "Emberlode.vst3";
}
} // namespace

std::string locatePlugin (const std::optional<std::string>& given)
{
    std::error_code error;

    if (given)
    {
        if (! fs::exists (*given, error))
            throw ToolError ("no plug-in at " + *given);

        return fs::absolute (*given, error).lexically_normal().string();
    }

    // An empty candidate, from an unreadable link or an unset HOME, is skipped.
    for (const auto& candidate : { buildTreeBundle(), installedBundle(), userBundle() })
        if (candidate && fs::is_directory (*candidate, error))
            return candidate->string();

    throw ToolError ("no Emberlode.vst3 found in the build tree, in ../lib/vst3 beside this program or in ~/.vst3; build it or pass "
                     "--plugin PATH");
}

std::unique_ptr<emberlode_host::HostedPlugin> loadPlugin (const std::string& bundlePath, double sampleRate, int blockSize)
{
    std::string error;
    auto plugin = emberlode_host::HostedPlugin::load (bundlePath, sampleRate, blockSize, error);

    if (plugin == nullptr)
        throw ToolError ("cannot load the plug-in " + bundlePath + ": " + error);

    return plugin;
}
} // namespace emberlode_render
