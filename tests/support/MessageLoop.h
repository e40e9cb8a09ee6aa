#pragma once

#include <juce_events/juce_events.h>

namespace emberlode_test
{
/** Runs the message thread's queue for a while, as a host's event loop would, so that posted
    callbacks (latency updates, timers) get delivered. */
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message thread's queue until the condition holds, for at most a deadline long enough
    for any load on a test machine; returns whether it came to hold. */
template <typename Condition>
bool runMessageLoopUntil (Condition&& condition, int deadlineMs = 10000)
{
    constexpr int sliceMs = 5;

    for (int waited = 0; ! condition(); waited += sliceMs)
    {
        if (waited >= deadlineMs)
            return false;

        runMessageLoopFor (sliceMs);
    }

    return true;
}
} // namespace emberlode_test
