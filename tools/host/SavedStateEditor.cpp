#include "SavedStateEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace emberlode_host
{
namespace
{
const juce::String hostStateTag { "VST3PluginState" };
const juce::String componentStateTag { "IComponent" };
const juce::String pluginStateTag { "VELLUMAR_STATE" };
const juce::String parameterTag { "PARAM" };
const juce::Identifier irAPathAttribute { "irAPath" };
const juce::Identifier irBPathAttribute { "irBPath" };

// The framework's binary XML wrapper: a magic word, the text length, the text, a zero byte.
constexpr size_t binaryXmlHeaderBytes = 8;
constexpr size_t binaryXmlLengthOffset = 4;
constexpr size_t binaryXmlTerminatorBytes = 1;

/** The XML inside one layer of the framework's binary wrapper. The framework's parser reads past
    the end of its buffer on some invalid UTF-8, and a state file can hold anything, so text that
    is not valid UTF-8 never reaches it. */
std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, size_t size)
{
    if (size <= binaryXmlHeaderBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + binaryXmlLengthOffset);
    const auto textLength = std::min ((int) (size - binaryXmlHeaderBytes), declaredLength);

    if (textLength <= 0 || ! juce::CharPointer_UTF8::isValidString (bytes + binaryXmlHeaderBytes, textLength))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (data, (int) size);
}

/** The layers of a blob, opened so that the plug-in's XML can be read or changed. */
struct OpenedState
{
    StateFormat format = StateFormat::plugin;
    std::unique_ptr<juce::XmlElement> hostXml; // a host blob's outer layer
    juce::XmlElement* componentElement = nullptr; // inside hostXml
    juce::MemoryBlock pluginBlob; // the plug-in's own bytes
    std::unique_ptr<juce::XmlElement> pluginXml;
    juce::MemoryBlock afterPluginBlob; // the VST3 wrapper's data, appended after the plug-in's blob
};

/** Splits bytes that start with a blob in the binary XML wrapper (whose XML has been read) into
    that blob and whatever follows it. */
void splitAfterPluginBlob (const juce::MemoryBlock& bytes, OpenedState& opened)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (data + binaryXmlLengthOffset);
    const auto pluginBlobSize = std::min (bytes.getSize(), binaryXmlHeaderBytes + textLength + binaryXmlTerminatorBytes);

    opened.pluginBlob.replaceAll (data, pluginBlobSize);
    opened.afterPluginBlob.replaceAll (data + pluginBlobSize, bytes.getSize() - pluginBlobSize);
}

bool openHostLayer (OpenedState& opened, std::string& error)
{
    opened.componentElement = opened.hostXml->getChildByName (componentStateTag);
    juce::MemoryBlock component;

    if (opened.componentElement == nullptr || ! component.fromBase64Encoding (opened.componentElement->getAllSubText()))
    {
        error = "the saved state holds no plug-in component state";
        return false;
    }

    opened.pluginXml = xmlFromBinary (component.getData(), component.getSize());

    if (opened.pluginXml == nullptr)
    {
        error = "the plug-in component state is not an XML state";
        return false;
    }

    splitAfterPluginBlob (component, opened);
    return true;
}

std::optional<OpenedState> openState (const std::vector<std::uint8_t>& state, std::string& error)
{
    OpenedState opened;
    auto outerXml = xmlFromBinary (state.data(), state.size());

    if (outerXml == nullptr)
    {
        error = "not a saved plug-in state (neither the plug-in's own state nor a VST3 host's)";
        return std::nullopt;
    }

    if (outerXml->hasTagName (hostStateTag))
    {
        opened.format = StateFormat::vst3;
        opened.hostXml = std::move (outerXml);

        if (! openHostLayer (opened, error))
            return std::nullopt;
    }
    else
    {
        // The plug-in's own blob stands alone: anything after it is not part of the state.
        opened.pluginXml = std::move (outerXml);
        splitAfterPluginBlob (juce::MemoryBlock (state.data(), state.size()), opened);
        opened.afterPluginBlob.reset();
    }

    // The plug-in compares its root tag without regard to letter case.
    if (! opened.pluginXml->getTagName().equalsIgnoreCase (pluginStateTag))
    {
        const auto tag = "<" + opened.pluginXml->getTagName().toStdString() + ">";
        error = opened.format == StateFormat::vst3 ? "the plug-in component state is another plug-in's " + tag
                                                   : "not a saved plug-in state (another plug-in's " + tag + ")";
        return std::nullopt;
    }

    return opened;
}

std::vector<std::uint8_t> toBytes (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

/** The blob of an opened state in its own form, with the plug-in's blob as it now stands. */
std::vector<std::uint8_t> closeState (OpenedState& opened)
{
    if (opened.format == StateFormat::plugin)
        return toBytes (opened.pluginBlob);

    auto component = opened.pluginBlob;
    component.append (opened.afterPluginBlob.getData(), opened.afterPluginBlob.getSize());

    opened.componentElement->deleteAllTextElements();
    opened.componentElement->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*opened.hostXml, result);
    return toBytes (result);
}
} // namespace

std::optional<SavedPluginState> readSavedState (const std::vector<std::uint8_t>& state, std::string& error)
{
    const auto opened = openState (state, error);

    if (! opened)
        return std::nullopt;

    const auto& xml = *opened->pluginXml;
    SavedPluginState saved;
    saved.format = opened->format;
    saved.rootTag = xml.getTagName().toStdString();
    saved.irAPath = xml.getStringAttribute (irAPathAttribute).toStdString();
    saved.irBPath = xml.getStringAttribute (irBPathAttribute).toStdString();

    for (const auto* parameter : xml.getChildWithTagNameIterator (parameterTag))
        saved.parameters.push_back ({ parameter->getStringAttribute ("id").toStdString(),
                                      parameter->getStringAttribute ("value").toStdString() });

    return saved;
}

std::optional<std::vector<std::uint8_t>> withIrPaths (const std::vector<std::uint8_t>& state,
                                                      const std::optional<std::string>& irAPath,
                                                      const std::optional<std::string>& irBPath,
                                                      std::string& error)
{
    auto opened = openState (state, error);

    if (! opened)
        return std::nullopt;

    if (irAPath)
        opened->pluginXml->setAttribute (irAPathAttribute, juce::String (*irAPath));

    if (irBPath)
        opened->pluginXml->setAttribute (irBPathAttribute, juce::String (*irBPath));

    opened->pluginBlob.reset();
    juce::AudioProcessor::copyXmlToBinary (*opened->pluginXml, opened->pluginBlob);
    return closeState (*opened);
}

std::optional<std::vector<std::uint8_t>> toPluginForm (const std::vector<std::uint8_t>& state, std::string& error)
{
    const auto opened = openState (state, error);

    if (! opened)
        return std::nullopt;

    return toBytes (opened->pluginBlob);
}

std::optional<std::vector<std::uint8_t>> toVst3Form (const std::vector<std::uint8_t>& state,
                                                     const std::vector<std::uint8_t>& hostTemplate,
                                                     std::string& error)
{
    const auto opened = openState (state, error);

    if (! opened)
        return std::nullopt;

    if (opened->format == StateFormat::vst3)
        return state;

    auto wrapper = openState (hostTemplate, error);

    if (! wrapper || wrapper->format != StateFormat::vst3)
    {
        error = "the template is not a VST3 host state" + (wrapper ? std::string() : " (" + error + ")");
        return std::nullopt;
    }

    wrapper->pluginBlob = opened->pluginBlob;
    return closeState (*wrapper);
}
} // namespace emberlode_host
