/*
 * Converts between stored samples and floats. Decoding picks byte order, kind and width once per
 * call, then runs one loop with the matching converter; integers of each width end up in
 * integerToFloat(). Encoding goes the other way one sample at a time, through the full 32-bit
 * range.
 */
#include "SampleCoding.h"

#include "ByteOrder.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace emberlode_audio
{
namespace
{
// The unpacked value needs no sign extension, because integerToFloat() shifts its top bit into the
// sign: 24-bit 0xFFFFFF becomes 0xFFFFFF00, that is -256, and so -1 / 2^23.
template <int Bytes, bool BigEndian>
float storedIntegerToFloat (const unsigned char* bytes)
{
    return integerToFloat ((std::int32_t) unpackUnsigned<Bytes, BigEndian> (bytes), 8 * Bytes);
}

/** 8-bit WAV samples are offset binary: flipping the top bit makes them two's complement. */
float unsignedByteToFloat (const unsigned char* bytes)
{
    // Byte 0x80 becomes 0, 0x00 becomes -128 and so -1.0, and 0xFF becomes 127 and so 0.9921875.
    constexpr unsigned char topBit = 0x80;
    return integerToFloat ((std::int8_t) (bytes[0] ^ topBit), 8);
}

// The bits are taken as they are, so values beyond full scale survive; memcpy avoids reading an
// integer through a float pointer.
template <bool BigEndian>
float float32ToFloat (const unsigned char* bytes)
{
    const auto pattern = (std::uint32_t) unpackUnsigned<4, BigEndian> (bytes);
    float value;
    std::memcpy (&value, &pattern, sizeof (value));
    return value;
}

template <bool BigEndian>
float float64ToFloat (const unsigned char* bytes)
{
    const auto pattern = unpackUnsigned<8, BigEndian> (bytes);
    double value;
    std::memcpy (&value, &pattern, sizeof (value));
    return (float) value;
}

// `source` moves on by one sample per channel within each frame: 16-bit stereo takes left from
// byte 0, right from byte 2 and the next left from byte 4.
template <int Bytes, typename Convert>
void deinterleave (const unsigned char* source, int channels, int frames, float* const* destinations, int offset,
                   Convert convert)
{
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel, source += Bytes)
            destinations[channel][offset + frame] = convert (source);
}

template <bool BigEndian>
void decodeInOrder (const unsigned char* source, const SampleEncoding& encoding, int channels, int frames,
                    float* const* destinations, int offset)
{
    using Kind = SampleEncoding::Kind;

    if (encoding.kind == Kind::floatingPoint)
    {
        if (encoding.bytes == 4)
            deinterleave<4> (source, channels, frames, destinations, offset, float32ToFloat<BigEndian>);
        else
            deinterleave<8> (source, channels, frames, destinations, offset, float64ToFloat<BigEndian>);
    }
    else if (encoding.kind == Kind::unsignedInteger)
    {
        deinterleave<1> (source, channels, frames, destinations, offset, unsignedByteToFloat);
    }
    else
    {
        switch (encoding.bytes)
        {
            case 1: deinterleave<1> (source, channels, frames, destinations, offset, storedIntegerToFloat<1, BigEndian>); break;
            case 2: deinterleave<2> (source, channels, frames, destinations, offset, storedIntegerToFloat<2, BigEndian>); break;
            case 3: deinterleave<3> (source, channels, frames, destinations, offset, storedIntegerToFloat<3, BigEndian>); break;
            // Also catches unexpected widths and reads them as 4 bytes, so the header parser must
            // have checked the width.
            default: deinterleave<4> (source, channels, frames, destinations, offset, storedIntegerToFloat<4, BigEndian>); break;
        }
    }
}
} // namespace

std::string describeEncoding (const SampleEncoding& encoding, int significantBits)
{
    // Floats are named by their storage size and ignore `significantBits`; a 20-bit signal stored
    // in 3 bytes is "20-bit".
    if (encoding.kind == SampleEncoding::Kind::floatingPoint)
        return std::to_string (8 * encoding.bytes) + "-bit float";

    return std::to_string (significantBits) + "-bit";
}

void decodeInterleaved (const unsigned char* source, const SampleEncoding& encoding, int channels, int frames,
                        float* const* destinations, int offset)
{
    if (encoding.bigEndian)
        decodeInOrder<true> (source, encoding, channels, frames, destinations, offset);
    else
        decodeInOrder<false> (source, encoding, channels, frames, destinations, offset);
}

std::int32_t toStoredInteger (float sample, int bits)
{
    constexpr auto largest = std::numeric_limits<std::int32_t>::max();
    constexpr auto smallest = std::numeric_limits<std::int32_t>::min();
    // A double holds 2^31 - 1 exactly, which a float cannot.
    const auto value = (double) sample;

    // The framework scales by 2^31 - 1, not 2^31, and rounds half-way cases to even (its
    // roundToInt adds 1.5 * 2^52); std::nearbyint in the default rounding mode does the same.
    const auto full = value <= -1.0 ? smallest : value >= 1.0 ? largest
                                                              : (std::int32_t) std::nearbyint ((double) largest * value);
    // The shift rounds down, not towards zero. At 16 bits, 0.5 scales to 1073741823.5, rounds to
    // 1073741824 and gives 16384, while a faint -2147 gives -1. The limits 1 and -1 give 32767 and
    // -32768.
    return full >> (32 - bits);
}
} // namespace emberlode_audio
