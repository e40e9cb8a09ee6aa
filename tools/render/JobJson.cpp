/*
 * Converts between one line of JSON and a RenderJob. Reading goes from the whole to the parts: the
 * line must be an object, its keys must all be known, and then each value is checked and relative
 * paths are joined to the folder for their kind. Writing leaves out whatever the job does not set
 * and keeps paths as they are. Malformed input ends in a ToolError that names the key where there
 * is one.
 */
#include "JobJson.h"

#include "ToolError.h"

#include <juce_core/juce_core.h>

#include <filesystem>

namespace emberlode_render
{
namespace
{
namespace fs = std::filesystem;

// Shared by the unknown-key check, the reader and the writer; a new key has to be added to all
// three.
const juce::Identifier inputKey { "input" };
const juce::Identifier outputKey { "output" };
const juce::Identifier settingsKey { "set" };
const juce::Identifier irAKey { "ir_a" };
const juce::Identifier irBKey { "ir_b" };
const juce::Identifier stateKey { "state" };
const juce::Identifier presetKey { "preset" };

// An absolute path, or one with no folder to join, comes back exactly as typed. Otherwise
// "../di/a.wav" in "/songs/take" becomes "/songs/di/a.wav".
std::string resolved (const std::string& path, const std::string& folder)
{
    const auto given = fs::path (path);
    return given.is_absolute() || folder.empty() ? path : (fs::path (folder) / given).lexically_normal().string();
}

// Numbers and null are refused rather than converted, so a path or name is never made from them.
std::string text (const juce::var& value, const juce::Identifier& key)
{
    if (! value.isString() || value.toString().isEmpty())
        throw ToolError ("\"" + key.toString().toStdString() + "\" needs a non-empty text");

    return value.toString().toStdString();
}

/** A setting's value as the command line would take it: numbers as written, switches on/off. */
std::string settingValue (const juce::var& value, const juce::String& id)
{
    // Booleans are handled before the general conversion, whose text for them is not on or off.
    if (value.isBool())
        return (bool) value ? "on" : "off";

    // Strings pass unchanged, even empty ones; null, arrays and objects fall through to the error.
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isString())
        return value.toString().toStdString();

    throw ToolError ("\"set\": " + id.toStdString() + " needs a number, a text or true/false");
}

// A missing key means not set, but a key that is present with null or an empty text is an error.
std::optional<std::string> optionalText (juce::DynamicObject& job, const juce::Identifier& key)
{
    if (! job.hasProperty (key))
        return std::nullopt;

    return text (job.getProperty (key), key);
}

std::optional<std::string> optionalPath (juce::DynamicObject& job, const juce::Identifier& key, const std::string& folder)
{
    auto value = optionalText (job, key);
    return value ? std::optional<std::string> (resolved (*value, folder)) : std::nullopt;
}

std::optional<std::string> optionalResponse (juce::DynamicObject& job, const juce::Identifier& key, const std::string& folder)
{
    auto value = optionalText (job, key);

    // A value that starts with "stock:" is not a file path, so it must not be joined to the
    // folder; rfind from position 0 tests just the start of the text.
    if (value && value->rfind ("stock:", 0) != 0)
        return resolved (*value, folder);

    return value;
}
} // namespace

RenderJob parseJobLine (const std::string& line, const JobFolders& folders)
{
    juce::var parsed;

    // Valid JSON that is not an object, such as an array, is refused here too.
    if (juce::JSON::parse (juce::String::fromUTF8 (line.c_str()), parsed).failed() || parsed.getDynamicObject() == nullptr)
        throw ToolError ("not a JSON object");

    auto& job = *parsed.getDynamicObject();

    // A misspelt key would otherwise be ignored: "ouput" would quietly give the job a derived
    // output name.
    for (const auto& property : job.getProperties())
        if (! juce::Array<juce::Identifier> { inputKey, outputKey, settingsKey, irAKey, irBKey, stateKey, presetKey }.contains (property.name))
            throw ToolError ("unknown key \"" + property.name.toString().toStdString()
                             + "\" (a job has input, output, set, ir_a, ir_b, state and preset)");

    if (! job.hasProperty (inputKey))
        throw ToolError ("\"input\" is missing");

    RenderJob result;
    result.inputPath = resolved (text (job.getProperty (inputKey), inputKey), folders.inputs);

    // Without an output, the input's stem is used: "/di/riff.wav" with the extension ".flac" and
    // the folder "out" gives "out/riff.flac". A given output keeps its own extension.
    if (const auto output = optionalText (job, outputKey))
        result.outputPath = resolved (*output, folders.outputs);
    else
        result.outputPath = resolved (fs::path (*result.inputPath).stem().string() + folders.outputExtension, folders.outputs);

    if (job.hasProperty (settingsKey))
    {
        auto* settings = job.getProperty (settingsKey).getDynamicObject();

        if (settings == nullptr)
            throw ToolError ("\"set\" needs an object of parameter IDs and values");

        for (const auto& setting : settings->getProperties())
            result.settings.push_back ({ setting.name.toString().toStdString(), settingValue (setting.value, setting.name.toString()) });
    }

    result.irA = optionalResponse (job, irAKey, folders.inputs);
    result.irB = optionalResponse (job, irBKey, folders.inputs);
    result.statePath = optionalPath (job, stateKey, folders.inputs);
    result.presetName = optionalText (job, presetKey);
    return result;
}

// Setting values are written as strings, which settingValue hands back unchanged, so "on" or
// "0.50" survives the trip. The job needs an input for parseJobLine to accept the line.
std::string jobLine (const RenderJob& job)
{
    auto* object = new juce::DynamicObject();
    // The var shares ownership of the object by reference count and frees it at the end; the
    // lambda's raw pointer is valid only while this var lives.
    const juce::var line (object);
    const auto set = [object] (const juce::Identifier& key, const std::optional<std::string>& value) {
        if (value)
            object->setProperty (key, juce::String::fromUTF8 (value->c_str()));
    };

    set (inputKey, job.inputPath);
    set (outputKey, job.outputPath);

    if (! job.settings.empty())
    {
        auto* settings = new juce::DynamicObject();
        // Attached before it is filled, so the new object has an owner from the start.
        object->setProperty (settingsKey, juce::var (settings));

        for (const auto& setting : job.settings)
            settings->setProperty (juce::Identifier (juce::String::fromUTF8 (setting.id.c_str())),
                                   juce::String::fromUTF8 (setting.value.c_str()));
    }

    set (irAKey, job.irA);
    set (irBKey, job.irB);
    set (stateKey, job.statePath);
    set (presetKey, job.presetName);
    // The flag asks for everything on one line, which a reader that goes line by line depends on.
    return juce::JSON::toString (line, true).toStdString();
}
} // namespace emberlode_render
