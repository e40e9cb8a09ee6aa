#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace amp_ui
{
/** Carries a latency change to the host from the message thread on behalf of any thread, the
    audio thread included. Posting a message from there would lock the message queue (and may
    allocate and write to its socket), so a request is only a flag, which a timer on the message
    thread polls. */
class LatencyNotifier : private juce::Timer
{
public:
    /** Starts polling when a message manager exists (otherwise requests wait for the next
        prepare). `update` runs on the message thread after a request, and only while the flag
        held by `alive` is true. */
    LatencyNotifier (std::shared_ptr<std::atomic<bool>> alive, std::function<void()> update);

    /** Stops polling; no update runs after this. */
    ~LatencyNotifier() override;

    /** Marks an update as due. One atomic store: no allocation, lock or system call. */
    void requestUpdate() noexcept;

private:
    void timerCallback() override;

    std::shared_ptr<std::atomic<bool>> alive;
    std::function<void()> update;
    std::atomic<bool> updateDue { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyNotifier)
};
} // namespace amp_ui
