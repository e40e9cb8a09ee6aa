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

std::optional<fs::path> buildTreeBundle()
{
    std::error_code error;
    const auto program = fs::read_symlink ("/proc/self/exe", error);

    if (error)
        return std::nullopt;

    // EMBERLODE_BUNDLE_FROM_TOOL is the build tree's bundle relative to this program's folder.
    return (program.parent_path() / EMBERLODE_BUNDLE_FROM_TOOL).lexically_normal();
}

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

    for (const auto& candidate : { buildTreeBundle(), userBundle() })
        if (candidate && fs::is_directory (*candidate, error))
            return candidate->string();

    throw ToolError ("no Emberlode.vst3 found next to this program or in ~/.vst3; build it or pass --plugin PATH");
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
