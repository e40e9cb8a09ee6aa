/*
 * Checks the channel count, then the sample rate, and words the first limit broken; an empty text
 * means both fit.
 */
#include "FormatLimits.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace emberlode_audio
{
std::string formatLimitProblem (int channels, double sampleRate, const char* verb)
{
    // The default six digits would show 4000001 as 4e+06, which looks like an allowed rate.
    constexpr int digitsOfAnyRate = 12;
    std::ostringstream problem;
    problem << std::setprecision (digitsOfAnyRate);

    if (channels < 1 || channels > mostChannels)
        problem << channels << " channels (1 to " << mostChannels << " are " << verb << ")";
    else if (! std::isfinite (sampleRate) || sampleRate < lowestSampleRate || sampleRate > highestSampleRate)
        problem << "a sample rate of " << sampleRate << " Hz (" << lowestSampleRate << " to " << (long) highestSampleRate
                << " Hz are " << verb << ")";

    return problem.str();
}
} // namespace emberlode_audio
