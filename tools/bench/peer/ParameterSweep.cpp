#include "ParameterSweep.h"

#include <cmath>

namespace emberlode_peer_bench
{
namespace
{
// Periods 3.0, 3.7, 4.4 ... s: no two parameters turn at the same block.
constexpr double firstPeriodSeconds = 3.0;
constexpr double periodStepSeconds = 0.7;

/** 0 to 1 and back over one period. */
double triangle (double phase) { return 1.0 - std::abs (2.0 * (phase - std::floor (phase)) - 1.0); }
} // namespace

ParameterSweep::ParameterSweep (juce::AudioProcessor& plugin, double sampleRate) : rate (sampleRate)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable() && ! parameter->isDiscrete() && ! parameter->isBoolean())
            swept.push_back (parameter);
}

void ParameterSweep::applyAt (long long frame)
{
    const auto seconds = (double) frame / rate;

    for (size_t index = 0; index < swept.size(); ++index)
    {
        const auto period = firstPeriodSeconds + periodStepSeconds * (double) index;
        swept[index]->setValue ((float) triangle (seconds / period));
    }
}
} // namespace emberlode_peer_bench
