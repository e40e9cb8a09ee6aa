#pragma once

namespace amp_dsp
{
/** Rates at or below this (and NaN) are not trusted. */
static constexpr double minimumTrustedRate = 1000.0;

/** The rate used instead of an untrusted one. */
static constexpr double fallbackRate = 48000.0;

/** The given rate if it can be trusted, else the fallback: every element of the engine applies this
    to the rate it is given. */
inline double trustedRate (double sampleRate)
{
    return sampleRate > minimumTrustedRate ? sampleRate : fallbackRate;
}
} // namespace amp_dsp
