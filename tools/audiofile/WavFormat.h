#pragma once

// Numbers of the WAV format shared by its parser and its writer.

#include <cstdint>

namespace emberlode_audio::wav
{
constexpr std::uint16_t pcmTag = 0x0001;
constexpr std::uint16_t floatTag = 0x0003;
constexpr std::uint16_t extensibleTag = 0xfffe;

constexpr int plainFormatBytes = 16;
constexpr int extensibleFormatBytes = 40;
constexpr int ds64Bytes = 28; // sizes of the RIFF and data chunks, frames, an empty table
constexpr std::uint32_t sizeInDs64 = 0xffffffff; // an RF64 chunk size that stands for the ds64 value

/** An extensible format's subformat GUID is the plain format tag as two little-endian bytes
    followed by these fourteen (KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT share them). */
constexpr unsigned char subformatGuidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
} // namespace emberlode_audio::wav
