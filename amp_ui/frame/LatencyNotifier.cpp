#include "amp_ui/frame/LatencyNotifier.h"

namespace amp_ui
{
namespace
{
// The host hears of a new latency within about the time the audio's own switch (a fade out, then
// in) takes; a tick with nothing due costs one atomic load.
constexpr int pollIntervalMs = 20;
} // namespace

LatencyNotifier::LatencyNotifier (std::shared_ptr<std::atomic<bool>> aliveFlag, std::function<void()> updateToRun)
    : alive (std::move (aliveFlag)), update (std::move (updateToRun))
{
    static_assert (std::atomic<bool>::is_always_lock_free);

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (pollIntervalMs);
}

LatencyNotifier::~LatencyNotifier() { stopTimer(); }

void LatencyNotifier::requestUpdate() noexcept { updateDue.store (true, std::memory_order_release); }

void LatencyNotifier::timerCallback()
{
    if (! updateDue.exchange (false, std::memory_order_acquire) || ! alive->load())
        return;

    update();
}
} // namespace amp_ui
