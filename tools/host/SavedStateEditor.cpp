#include "SavedStateEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace emberlode_host
{
namespace
{
const juce::String componentStateTag { "IComponent" };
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

/** The layers of a host blob, opened so that the plug-in's XML can be read or changed. */
struct OpenedState
{
    std::unique_ptr<juce::XmlElement> hostXml;
    juce::XmlElement* componentElement = nullptr;
    std::unique_ptr<juce::XmlElement> pluginXml;
    juce::MemoryBlock afterPluginBlob; // the wrapper's own data, appended after the plug-in's blob
};

std::optional<OpenedState> openState (const std::vector<std::uint8_t>& hostState, std::string& error)
{
    OpenedState opened;
    opened.hostXml = xmlFromBinary (hostState.data(), hostState.size());

    if (opened.hostXml == nullptr)
    {
        error = "not a saved plug-in state (no host state wrapper found)";
        return std::nullopt;
    }

    opened.componentElement = opened.hostXml->getChildByName (componentStateTag);
    juce::MemoryBlock component;

    if (opened.componentElement == nullptr || ! component.fromBase64Encoding (opened.componentElement->getAllSubText()))
    {
        error = "the saved state holds no plug-in component state";
        return std::nullopt;
    }

    opened.pluginXml = xmlFromBinary (component.getData(), component.getSize());

    if (opened.pluginXml == nullptr)
    {
        error = "the plug-in component state is not an XML state";
        return std::nullopt;
    }

    const auto* bytes = static_cast<const char*> (component.getData());
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + binaryXmlLengthOffset);
    const auto pluginBlobSize = binaryXmlHeaderBytes + textLength + binaryXmlTerminatorBytes;

    if (pluginBlobSize < component.getSize())
        opened.afterPluginBlob.append (bytes + pluginBlobSize, component.getSize() - pluginBlobSize);

    return opened;
}

std::vector<std::uint8_t> toBytes (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}
} // namespace

std::optional<SavedPluginState> readSavedState (const std::vector<std::uint8_t>& hostState, std::string& error)
{
    const auto opened = openState (hostState, error);

    if (! opened)
        return std::nullopt;

    const auto& xml = *opened->pluginXml;
    SavedPluginState state;
    state.rootTag = xml.getTagName().toStdString();
    state.irAPath = xml.getStringAttribute (irAPathAttribute).toStdString();
    state.irBPath = xml.getStringAttribute (irBPathAttribute).toStdString();

    for (const auto* parameter : xml.getChildWithTagNameIterator (parameterTag))
        state.parameters.push_back ({ parameter->getStringAttribute ("id").toStdString(),
                                      parameter->getStringAttribute ("value").toStdString() });

    return state;
}

std::optional<std::vector<std::uint8_t>> withIrPaths (const std::vector<std::uint8_t>& hostState,
                                                      const std::optional<std::string>& irAPath,
                                                      const std::optional<std::string>& irBPath,
                                                      std::string& error)
{
    auto opened = openState (hostState, error);

    if (! opened)
        return std::nullopt;

    if (irAPath)
        opened->pluginXml->setAttribute (irAPathAttribute, juce::String (*irAPath));

    if (irBPath)
        opened->pluginXml->setAttribute (irBPathAttribute, juce::String (*irBPath));

    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*opened->pluginXml, component);
    component.append (opened->afterPluginBlob.getData(), opened->afterPluginBlob.getSize());

    opened->componentElement->deleteAllTextElements();
    opened->componentElement->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*opened->hostXml, result);
    return toBytes (result);
}
} // namespace emberlode_host
