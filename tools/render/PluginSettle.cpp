#include "PluginSettle.h"

#include "PluginHost.h"

#include <ctime>

namespace emberlode_render
{
namespace
{
constexpr int firstWaitMs = 200;          // latency messages and the loader's first pass
constexpr int sliceMs = 50;
constexpr double busyShareOfSlice = 0.1;  // more processor time than this means work goes on
constexpr int quietSlicesNeeded = 3;
constexpr int longestWaitMs = 20000;      // long user responses are resampled on a background thread

double processSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    constexpr double nanosecondsPerSecond = 1.0e9;
    return (double) now.tv_sec + (double) now.tv_nsec / nanosecondsPerSecond;
}
} // namespace

bool settlePlugin()
{
    emberlode_host::HostRuntime::runMessagesFor (firstWaitMs);
    constexpr double millisecondsPerSecond = 1000.0;
    int quietSlices = 0;

    for (int waited = firstWaitMs; waited < longestWaitMs; waited += sliceMs)
    {
        const auto before = processSeconds();
        emberlode_host::HostRuntime::runMessagesFor (sliceMs);
        const auto used = processSeconds() - before;

        quietSlices = used < busyShareOfSlice * sliceMs / millisecondsPerSecond ? quietSlices + 1 : 0;

        if (quietSlices >= quietSlicesNeeded)
            return true;
    }

    return false;
}
} // namespace emberlode_render
