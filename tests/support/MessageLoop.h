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
} // namespace emberlode_test
