#pragma once

#include <algorithm>
#include <vector>

namespace emberlode_peer_bench
{
/** The value below which this fraction of the values lie (0.5: the median, 1: the largest). */
inline double quantile (std::vector<double> values, double fraction)
{
    const auto rank = (size_t) (fraction * (double) (values.size() - 1) + 0.5);
    std::nth_element (values.begin(), values.begin() + (long) rank, values.end());
    return values[rank];
}
} // namespace emberlode_peer_bench
