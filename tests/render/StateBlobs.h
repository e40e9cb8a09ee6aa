#pragma once

// Saved-state blobs taken apart and put together by hand, independently of the host library: the
// framework's binary XML wrapper, its own base64 text, the VST3 host's component element and the
// VST3 wrapper's private data at the end of a component state.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace render_test
{
using Bytes = std::vector<std::uint8_t>;

/** The framework's binary XML wrapper around a text: "VC2!", the text length, the text, a zero. */
inline Bytes binaryXml (const std::string& xml)
{
    Bytes blob { 'V', 'C', '2', '!' };
    const auto length = (std::uint32_t) xml.size();

    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back ((std::uint8_t) (length >> shift));

    blob.insert (blob.end(), xml.begin(), xml.end());
    blob.push_back (0);
    return blob;
}

/** The text inside a blob in the binary XML wrapper. */
inline std::string textOfBinaryXml (const Bytes& blob)
{
    const auto length = (size_t) blob[4] | (size_t) blob[5] << 8 | (size_t) blob[6] << 16 | (size_t) blob[7] << 24;
    return { blob.begin() + 8, blob.begin() + 8 + (long) length };
}

// The framework's base64: the byte count, a dot, then six bits a character, least significant first.
inline const std::string juceBase64Alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

inline std::string toJuceBase64 (const Bytes& bytes)
{
    auto text = std::to_string (bytes.size()) + ".";
    const auto bits = bytes.size() * 8;

    for (size_t start = 0; start < bits; start += 6)
    {
        int value = 0;

        for (size_t bit = 0; bit < 6 && start + bit < bits; ++bit)
            value |= ((bytes[(start + bit) / 8] >> ((start + bit) % 8)) & 1) << bit;

        text += juceBase64Alphabet[(size_t) value];
    }

    return text;
}

inline Bytes fromJuceBase64 (const std::string& text)
{
    const auto dot = text.find ('.');
    Bytes bytes (std::stoul (text.substr (0, dot)), 0);

    for (size_t index = dot + 1, start = 0; index < text.size(); ++index, start += 6)
    {
        const auto value = juceBase64Alphabet.find (text[index]);

        for (size_t bit = 0; bit < 6 && (start + bit) / 8 < bytes.size(); ++bit)
            bytes[(start + bit) / 8] |= (std::uint8_t) (((value >> bit) & 1) << ((start + bit) % 8));
    }

    return bytes;
}

/** The component state inside a VST3 host's blob. */
inline Bytes componentStateOf (const Bytes& hostBlob)
{
    const auto xml = textOfBinaryXml (hostBlob);
    const auto start = xml.find ("<IComponent>") + std::strlen ("<IComponent>");
    return fromJuceBase64 (xml.substr (start, xml.find ("</IComponent>") - start));
}

/** A component state without the private data that the framework's VST3 wrapper appends: a zero
    word, the data, its size as a 64-bit word and the marker "JUCEPrivateData" at the very end. */
inline Bytes withoutWrapperData (const Bytes& component)
{
    const std::string marker = "JUCEPrivateData";
    std::uint64_t privateSize = 0;
    std::memcpy (&privateSize, component.data() + component.size() - marker.size() - sizeof (privateSize), sizeof (privateSize));
    const auto wrapperBytes = sizeof (std::uint64_t) + privateSize + sizeof (privateSize) + marker.size();
    return { component.begin(), component.end() - (long) wrapperBytes };
}

/** A VST3 host's blob around a component state, as the framework's host writes one. */
inline Bytes hostBlobAround (const Bytes& component)
{
    return binaryXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VST3PluginState><IComponent>" + toJuceBase64 (component)
                      + "</IComponent></VST3PluginState>");
}
} // namespace render_test
