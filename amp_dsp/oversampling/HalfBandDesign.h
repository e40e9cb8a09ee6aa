#pragma once

#include <cstddef>

namespace amp_dsp
{
/** A half-band low-pass: its transition width (of the lower rate) and its stopband. */
struct HalfBandDesign
{
    float transitionWidth;
    float stopbandDb;
};

/** The framework's maximum-quality designs for stage n of a cascade: the first stage, at the
    block's rate, has half the transition width of the others; each later one rejects 10 dB more. */
inline HalfBandDesign upDesign (std::size_t n)
{
    return { 0.10f * (n == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * static_cast<float> (n) };
}

inline HalfBandDesign downDesign (std::size_t n)
{
    return { 0.12f * (n == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * static_cast<float> (n) };
}
} // namespace amp_dsp
