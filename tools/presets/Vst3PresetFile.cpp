/*
 * Builds a preset file in memory, front to back: a fixed-size header, the component state as the
 * single chunk, then a list with one entry that locates it. Because the sizes are known
 * beforehand, the list's offset can be written into the header before the list exists.
 */
#include "Vst3PresetFile.h"

#include <cstdio>

namespace emberlode_presets
{
namespace
{
constexpr std::int32_t formatVersion = 1;
constexpr char headerId[] = "VST3";
constexpr char componentStateId[] = "Comp";
constexpr char chunkListId[] = "List";

// ID, version, class ID, chunk-list offset; then ID, entry count and one entry of ID, offset, size.
constexpr size_t headerSize = 4 + sizeof (std::int32_t) + 32 + sizeof (std::int64_t);
// This comes to 28 bytes and the header to 48, so a state of 100 bytes has its list at offset 148
// and makes a file of 176 bytes.
constexpr size_t oneEntryListSize = 4 + sizeof (std::int32_t) + 4 + 2 * sizeof (std::int64_t);

void appendText (std::vector<std::uint8_t>& out, const std::string& text)
{
    for (const auto character : text)
        out.push_back ((std::uint8_t) character);
}

template <typename Integer>
void appendLittleEndian (std::vector<std::uint8_t>& out, Integer value)
{
    // Shifting an unsigned value gives the same bytes on any machine: the 32-bit 1 becomes 01 00
    // 00 00.
    const auto bits = (std::uint64_t) value;

    for (size_t byte = 0; byte < sizeof (Integer); ++byte)
        out.push_back ((std::uint8_t) (bits >> (8 * byte)));
}
} // namespace

std::string classIdText (const ClassId& classId)
{
    std::string text;

    for (const auto byte : classId)
    {
        // Two digits and the terminator that snprintf adds.
        char digits[3];
        std::snprintf (digits, sizeof (digits), "%02X", (unsigned) byte);
        text += digits;
    }

    return text;
}

std::vector<std::uint8_t> vst3PresetFile (const ClassId& classId, const std::vector<std::uint8_t>& componentState)
{
    std::vector<std::uint8_t> file;
    file.reserve (headerSize + componentState.size() + oneEntryListSize);
    appendText (file, headerId);
    appendLittleEndian (file, formatVersion);

    appendText (file, classIdText (classId));

    // The header ends with where the chunk list starts: right after the one chunk's data.
    const auto chunkOffset = (std::int64_t) headerSize;
    const auto chunkSize = (std::int64_t) componentState.size();
    // This offset and the one in the list entry both count from the start of the file, so any
    // change to the header's fields must also go into headerSize.
    appendLittleEndian (file, chunkOffset + chunkSize);

    file.insert (file.end(), componentState.begin(), componentState.end());

    appendText (file, chunkListId);
    appendLittleEndian (file, (std::int32_t) 1);
    appendText (file, componentStateId);
    appendLittleEndian (file, chunkOffset);
    appendLittleEndian (file, chunkSize);
    return file;
}
} // namespace emberlode_presets
