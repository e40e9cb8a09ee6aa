#pragma once

namespace amp_dsp::wdf
{
/** Two first-order filters in series, first then second, for input v: the same samples and
    states as second.process (first.process (v)) up to rounding, but each output is affine in its
    input, so the pair's output is one multiply-add after v instead of one filter after another.
    That shortens a recursion that runs through both. */
template <typename First, typename Second, typename T>
[[gnu::always_inline]] inline T throughBoth (First& first, Second& second, T v)
{
    const auto firstGain = first.gain();
    const auto firstOffset = first.offset();
    const auto between = firstGain * v + firstOffset;
    const auto out = (second.gain() * firstGain) * v + (second.gain() * firstOffset + second.offset());
    first.advance (v, between);
    second.advance (between, out);
    return out;
}
} // namespace amp_dsp::wdf
