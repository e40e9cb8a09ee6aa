#include "PluginSession.h"

#include "Diagnostics.h"
#include "ParameterAssignment.h"
#include "PluginLocator.h"
#include "StateFile.h"
#include "TextUtilities.h"
#include "ToolError.h"

#include "PluginHost.h"
#include "WavFile.h"

#include "plugin/presets/FactoryPresets.h"

#include <filesystem>

namespace emberlode_render
{
namespace
{
/** A cabinet slot as messages name it, and its stock parameter. */
struct CabinetSlot
{
    const char* name;
    const char* stockParameter;
};

const CabinetSlot slotA { "A", "ir_a_stock" };
const CabinetSlot slotB { "B", "ir_b_stock" };

/** A reader's reason without the path it starts with, for messages that name the path already. */
std::string reasonWithoutPath (const std::string& reason, const std::string& path)
{
    const auto prefix = path + ": ";
    return reason.rfind (prefix, 0) == 0 ? reason.substr (prefix.size()) : reason;
}

/** The absolute path of a user response after checking that it is a WAV file the plug-in can
    read; a project stores absolute paths only. */
std::string checkedResponsePath (const std::string& path, const CabinetSlot& slot)
{
    std::error_code error;

    if (! std::filesystem::is_regular_file (path, error))
        throw ToolError ("IR " + std::string (slot.name) + " file not found: " + path);

    emberlode_host::AudioClip response;
    std::string reason;

    if (! emberlode_host::readWavFile (path, response, reason))
        throw ToolError ("IR " + std::string (slot.name) + " file " + reason);

    return std::filesystem::absolute (path, error).lexically_normal().string();
}

/** Puts a slot's choice into the plug-in: a stock cabinet through its parameter. Returns the
    path the state must then hold for the slot, empty for a stock cabinet. */
std::string applyCabinet (emberlode_host::HostedPlugin& plugin, const ParameterTable& table, const CabinetChoice& choice,
                          const CabinetSlot& slot)
{
    if (choice.kind == CabinetChoice::Kind::userFile)
        return checkedResponsePath (choice.value, slot);

    assignParameter (plugin, table, { slot.stockParameter, choice.value });
    return {};
}

/** Why the plug-in cannot play a user file that its state names, or nothing when it can. The
    plug-in keeps only absolute paths that are not folders, so those are the paths to look at. */
std::optional<std::string> problemWith (const std::string& path)
{
    std::error_code error;

    if (! std::filesystem::exists (path, error))
        return "which does not exist";

    emberlode_host::AudioClip response;
    std::string reason;

    if (! emberlode_host::readWavFile (path, response, reason))
        return "which cannot be read (" + reasonWithoutPath (reason, path) + ")";

    return std::nullopt;
}
} // namespace

PluginSession::PluginSession (const std::string& bundlePath, double rate, int block)
    : hosted (loadPlugin (bundlePath, rate, block)), sampleRate (rate), blockSize (block)
{
    table = std::make_unique<ParameterTable> (*hosted);
}

PluginSession::~PluginSession() = default;

void PluginSession::restoreStateFile (const std::string& path)
{
    const auto file = readStateFile (path);

    // The plug-in's own blob reaches it as a host would pass it: as the component state, with
    // the wrapper's private data of this instance after it.
    std::string error;
    const auto hostState = emberlode_host::toVst3Form (file.bytes, hosted->saveState(), error);

    if (! hostState)
        throw ToolError (path + ": " + error);

    hosted->restoreState (*hostState);
}

void PluginSession::applyPreset (const std::string& name)
{
    const auto* preset = tarnel_presets::findFactoryPreset (name);

    if (preset == nullptr)
    {
        std::vector<std::string> names;

        for (const auto& known : tarnel_presets::factoryPresets())
            names.emplace_back (known.name);

        throw ToolError ("the plug-in has no preset \"" + name + "\"; presets: " + quotedList (names));
    }

    for (const auto& value : preset->values)
        assignParameter (*hosted, *table, { value.parameterId, value.value });

    // A preset names stock cabinets only: no slot keeps a file from before.
    if (const auto paths = irPaths(); ! paths.a.empty() || ! paths.b.empty())
        replaceIrPaths (std::string(), std::string());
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

void PluginSession::setCabinets (const std::optional<CabinetChoice>& a, const std::optional<CabinetChoice>& b)
{
    if (! a && ! b)
        return;

    // A stock choice clears the path as well: the plug-in forgets a file only when the stock
    // parameter changes, and it may already hold the value asked for.
    const auto pathA = a ? std::optional<std::string> (applyCabinet (*hosted, *table, *a, slotA)) : std::nullopt;
    const auto pathB = b ? std::optional<std::string> (applyCabinet (*hosted, *table, *b, slotB)) : std::nullopt;
    replaceIrPaths (pathA, pathB);
}

void PluginSession::replaceIrPaths (const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    std::string error;
    const auto edited = emberlode_host::withIrPaths (hosted->saveState(), a, b, error);

    if (! edited)
        throw ToolError ("cannot set the IR paths in the plug-in's state: " + error);

    hosted->restoreState (*edited);
}

void PluginSession::checkCabinetFiles (bool allowMissing)
{
    const auto paths = irPaths();

    for (const auto& [slot, path] : { std::make_pair (slotA, paths.a), std::make_pair (slotB, paths.b) })
    {
        const auto problem = path.empty() ? std::nullopt : problemWith (path);

        if (! problem)
            continue;

        const auto stock = "the stock cabinet \"" + hosted->getParameterText (table->find (slot.stockParameter).index) + "\"";
        const auto finding = "the state names " + path + " for IR " + slot.name + ", " + *problem;

        if (! allowMissing)
            throw ToolError (finding + " (give --allow-missing-ir to render with " + stock + ")");

        printNote (finding + "; rendering with " + stock);
    }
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

std::vector<std::uint8_t> PluginSession::saveState (StateFormat format) const
{
    const auto hostState = hosted->saveState();

    if (format == StateFormat::vst3)
        return hostState;

    std::string error;
    const auto own = emberlode_host::toPluginForm (hostState, error);

    if (! own)
        throw ToolError ("cannot read the plug-in's state: " + error);

    return *own;
}

std::vector<std::pair<std::string, std::string>> PluginSession::parameterValues() const
{
    std::vector<std::pair<std::string, std::string>> values;

    for (const auto& entry : table->entries())
        values.emplace_back (entry.id, hosted->getParameterText (entry.index));

    return values;
}

IrPaths PluginSession::irPaths() const
{
    std::string error;
    const auto state = emberlode_host::readSavedState (hosted->saveState(), error);

    if (! state)
        throw ToolError ("cannot read the plug-in's state: " + error);

    return { state->irAPath, state->irBPath };
}
} // namespace emberlode_render
