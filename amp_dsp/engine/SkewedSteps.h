#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

namespace amp_dsp
{
namespace skewed_steps_detail
{
template <bool checked, std::size_t... k, typename... Steps>
[[gnu::always_inline]] inline void runRound (std::size_t round, std::size_t count, std::index_sequence<k...>,
                                             Steps&... steps)
{
    ((! checked || (round >= k && round - k < count) ? static_cast<void> (steps (round - k)) : void()), ...);
}
} // namespace skewed_steps_detail

/** Runs a chain of per-sample steps over samples 0 to count - 1 as a pipeline: in round i, step k
    works on sample i - k, which the step before it finished in the round before. Each step's
    result depends only on its own state and its input, so the values are those of every step over
    every sample in turn; but within a round the steps' recursions are independent of each other,
    and the processor overlaps them instead of waiting for one at a time. */
template <typename... Steps>
void runSkewed (std::size_t count, Steps&&... steps)
{
    using skewed_steps_detail::runRound;
    constexpr std::size_t depth = sizeof...(Steps);
    constexpr auto order = std::index_sequence_for<Steps...>();
    const auto filling = std::min (count, depth - 1);
    std::size_t round = 0;

    for (; round < filling; ++round)
        runRound<true> (round, count, order, steps...);

    for (; round < count; ++round)
        runRound<false> (round, count, order, steps...);

    for (; round < count + depth - 1; ++round)
        runRound<true> (round, count, order, steps...);
}
} // namespace amp_dsp
