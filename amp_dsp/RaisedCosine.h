#pragma once

#include <cmath>

namespace amp_dsp
{
/** 0 to 1 along half a cosine period as progress goes from 0 to 1: it leaves and reaches either
    end with zero slope, so a fade shaped by it has no corner to spread a signal into a high band. */
template <typename Value>
Value raisedCosine (Value progress)
{
    constexpr auto pi = static_cast<Value> (3.14159265358979323846264338327950288);
    return Value (0.5) * (Value (1) - std::cos (pi * progress));
}
} // namespace amp_dsp
