#pragma once

#include <cstdint>
#include <cstring>

namespace amp_dsp
{
/** The sample, or 0 when it is infinite or not a number. Tests the exponent bits themselves, so
    that no compiler setting that assumes finite maths can optimise the guard away. */
inline float finiteOrZero (float sample) noexcept
{
    static constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t bits;
    std::memcpy (&bits, &sample, sizeof (bits));
    return (bits & exponentBits) == exponentBits ? 0.0f : sample;
}
} // namespace amp_dsp
