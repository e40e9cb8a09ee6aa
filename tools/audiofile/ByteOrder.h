#pragma once

// Integers stored in files as little or big-endian bytes, whatever the machine's own order.

#include <cstdint>

namespace emberlode_audio
{
/** An unsigned integer of `Bytes` bytes (at most 8) starting at `bytes`. */
template <int Bytes, bool BigEndian>
std::uint64_t unpackUnsigned (const unsigned char* bytes)
{
    std::uint64_t value = 0;

    for (int i = 0; i < Bytes; ++i)
        value |= (std::uint64_t) bytes[BigEndian ? Bytes - 1 - i : i] << (8 * i);

    return value;
}

inline std::uint16_t littleEndian16 (const unsigned char* bytes) { return (std::uint16_t) unpackUnsigned<2, false> (bytes); }
inline std::uint32_t littleEndian32 (const unsigned char* bytes) { return (std::uint32_t) unpackUnsigned<4, false> (bytes); }
inline std::uint64_t littleEndian64 (const unsigned char* bytes) { return unpackUnsigned<8, false> (bytes); }
inline std::uint16_t bigEndian16 (const unsigned char* bytes) { return (std::uint16_t) unpackUnsigned<2, true> (bytes); }
inline std::uint32_t bigEndian32 (const unsigned char* bytes) { return (std::uint32_t) unpackUnsigned<4, true> (bytes); }
inline std::uint64_t bigEndian64 (const unsigned char* bytes) { return unpackUnsigned<8, true> (bytes); }

/** Stores the low `count` bytes of a value, least significant first. */
inline unsigned char* packLittleEndian (std::uint64_t value, int count, unsigned char* destination)
{
    for (int i = 0; i < count; ++i)
        *destination++ = (unsigned char) (value >> (8 * i));

    return destination;
}
} // namespace emberlode_audio
