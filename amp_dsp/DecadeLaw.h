#pragma once

#include <cmath>

namespace amp_dsp
{
/** The share of its range that a control sweeping a number of decades gives at position x:
    (10^(decades x) - 1) / (10^decades - 1), 0 at x = 0 and 1 at x = 1. In exponentials, which
    cost less than powers: a moving control evaluates its law every sample. */
inline double decadeLaw (double x, double decades)
{
    constexpr double ln10 = 2.30258509299404568402;
    return std::expm1 (decades * ln10 * x) / std::expm1 (decades * ln10);
}
} // namespace amp_dsp
