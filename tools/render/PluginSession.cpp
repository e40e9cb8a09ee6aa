#include "PluginSession.h"

#include "Diagnostics.h"
#include "ParameterAssignment.h"
#include "PluginLocator.h"
#include "ToolError.h"

#include "PluginHost.h"
#include "SavedStateEditor.h"
#include "WavFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace emberlode_render
{
namespace
{
std::vector<std::uint8_t> readBytes (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);

    if (! file)
        throw ToolError ("cannot read the state file " + path);

    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}

/** Says so when the state names a user response the plug-in cannot play; the plug-in then
    plays the slot's stock cabinet and keeps the path. */
void warnAboutUnusableFile (const std::string& slot, const std::string& path)
{
    std::error_code error;
    emberlode_host::AudioClip response;
    std::string reason;

    if (path.empty())
        return;

    if (! std::filesystem::is_regular_file (path, error))
        printNote ("the state names " + path + " for IR " + slot + ", which does not exist; the slot plays its stock cabinet");
    else if (! emberlode_host::readWavFile (path, response, reason))
        printNote ("the state names " + path + " for IR " + slot + ", which cannot be read (" + reason + "); the slot plays its stock cabinet");
}

/** The absolute path of a user response after checking that it is a WAV file the plug-in can
    read; a project stores absolute paths only. */
std::string checkedResponsePath (const std::string& path, const std::string& slot)
{
    std::error_code error;

    if (! std::filesystem::is_regular_file (path, error))
        throw ToolError ("IR " + slot + " file not found: " + path);

    emberlode_host::AudioClip response;
    std::string reason;

    if (! emberlode_host::readWavFile (path, response, reason))
        throw ToolError ("IR " + slot + " file " + reason);

    return std::filesystem::absolute (path, error).lexically_normal().string();
}
} // namespace

PluginSession::PluginSession (const std::string& bundlePath, double rate, int block)
    : hosted (loadPlugin (bundlePath, rate, block)), sampleRate (rate), blockSize (block)
{
    table = std::make_unique<ParameterTable> (*hosted);

    std::string error;
    const auto fresh = emberlode_host::readSavedState (hosted->saveState(), error);

    if (! fresh)
        throw ToolError ("cannot read the plug-in's state: " + error);

    stateRootTag = fresh->rootTag;
}

PluginSession::~PluginSession() = default;

void PluginSession::restoreStateFile (const std::string& path)
{
    const auto bytes = readBytes (path);
    std::string error;
    const auto state = emberlode_host::readSavedState (bytes, error);

    if (! state || state->rootTag != stateRootTag)
        throw ToolError (path + ": not a saved " + hosted->info().name + " state" + (state ? "" : " (" + error + ")"));

    warnAboutUnusableFile ("A", state->irAPath);
    warnAboutUnusableFile ("B", state->irBPath);
    hosted->restoreState (bytes);
}

void PluginSession::assign (const ParameterSetting& setting)
{
    const auto shown = assignParameter (*hosted, *table, setting);
    const auto& entry = table->find (setting.id);
    double requested = 0.0, got = 0.0;

    if (entry.kind == ParameterKind::number && parseParameterNumber (setting.value, entry.label, requested)
        && parseParameterNumber (shown, entry.label, got) && requested != got)
        printNote (setting.id + "=" + setting.value + " is not on the parameter's grid; using " + shown);
}

void PluginSession::loadUserResponses (const std::optional<std::string>& irAPath, const std::optional<std::string>& irBPath)
{
    if (! irAPath && ! irBPath)
        return;

    const auto absoluteA = irAPath ? std::optional<std::string> (checkedResponsePath (*irAPath, "A")) : std::nullopt;
    const auto absoluteB = irBPath ? std::optional<std::string> (checkedResponsePath (*irBPath, "B")) : std::nullopt;

    std::string error;
    const auto edited = emberlode_host::withIrPaths (hosted->saveState(), absoluteA, absoluteB, error);

    if (! edited)
        throw ToolError ("cannot set the IR paths in the plug-in's state: " + error);

    hosted->restoreState (*edited);
}

void PluginSession::prepare (int inputChannels, int outputChannels)
{
    if (! hosted->setChannelLayout (inputChannels, outputChannels))
        throw ToolError ("the plug-in refuses " + std::to_string (inputChannels) + " input and " + std::to_string (outputChannels)
                         + " output channels");

    // Offline, as a DAW's export: the plug-in then has its cabinets in place before each block.
    hosted->setOffline (true);
    hosted->prepare (sampleRate, blockSize);

    // The plug-in reports the latency of an oversampling choice set before the prepare through
    // a message, which a host's event loop delivers; the queued messages need only be run.
    constexpr int latencyMessagesMs = 200;
    emberlode_host::HostRuntime::runMessagesFor (latencyMessagesMs);
}

std::vector<std::uint8_t> PluginSession::saveState() const { return hosted->saveState(); }
} // namespace emberlode_render
