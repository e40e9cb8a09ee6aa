#pragma once

// How stored samples become floats and floats become stored integers. Both directions follow
// the framework's WAV reader and writer, so that files round-trip through this library exactly
// as they did through the framework.

#include <cstdint>
#include <string>

namespace emberlode_audio
{
/** The layout of one stored sample. */
struct SampleEncoding
{
    enum class Kind
    {
        unsignedInteger, // offset binary: 8-bit WAV
        signedInteger,
        floatingPoint
    };

    Kind kind = Kind::signedInteger;
    int bytes = 2;
    bool bigEndian = false;
};

/** An integer sample of `bits` bits (1 to 32) as a float, full scale 1: a 24-bit s becomes
    s / 2^23, as the framework's readers make it. */
inline float integerToFloat (std::int32_t sample, int bits)
{
    constexpr double oneOver2To31 = 1.0 / 2147483648.0;
    const auto topAligned = (std::int32_t) ((std::uint32_t) sample << (32 - bits));
    return (float) ((double) topAligned * oneOver2To31);
}

/** How a reader names an encoding: "16-bit", "24-bit", "32-bit float"; integer samples by the
    bits that hold the signal, which may be fewer than those that store it. */
std::string describeEncoding (const SampleEncoding& encoding, int significantBits);

/** Decodes interleaved frames into one float buffer per channel, written from `offset` on. Integer
    samples of any width are scaled so that full scale is 1: a 24-bit s becomes s / 2^23. */
void decodeInterleaved (const unsigned char* source, const SampleEncoding& encoding, int channels, int frames,
                        float* const* destinations, int offset);

/** A float as the framework's writers store it in `bits` bits (16 or 24): scaled to the full
    32-bit range and rounded to the nearest integer (limited to that range), then the low bits
    dropped. Values from 1 up become the largest integer, values from -1 down the smallest. */
std::int32_t toStoredInteger (float sample, int bits);
} // namespace emberlode_audio
