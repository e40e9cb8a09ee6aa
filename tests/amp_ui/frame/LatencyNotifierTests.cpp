// A latency update requested from any thread runs on the message thread, once for all the
// requests made before it; none runs without a request or once the instance is marked dead.
#include "amp_ui/frame/LatencyNotifier.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Several of the notifier's polling periods.
constexpr int quietMs = 150;

struct Notified
{
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    int runs = 0;
    bool ranOnMessageThread = false;
    amp_ui::LatencyNotifier notifier { alive, [this] {
                                          ++runs;
                                          ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                                      } };
};

TEST (LatencyNotifier, RequestsFromAnotherThreadRunOneUpdateOnTheMessageThread)
{
    Notified notified;
    std::thread audioThread ([&] {
        for (int request = 0; request < 5; ++request)
            notified.notifier.requestUpdate();
    });
    audioThread.join();

    EXPECT_TRUE (emberlode_test::runMessageLoopUntil ([&] { return notified.runs > 0; }));
    emberlode_test::runMessageLoopFor (quietMs);
    EXPECT_EQ (notified.runs, 1);
    EXPECT_TRUE (notified.ranOnMessageThread);

    notified.notifier.requestUpdate();
    EXPECT_TRUE (emberlode_test::runMessageLoopUntil ([&] { return notified.runs == 2; }));
}

TEST (LatencyNotifier, NothingRunsWithoutARequestOrOnceTheInstanceIsDead)
{
    Notified notified;
    emberlode_test::runMessageLoopFor (quietMs);
    EXPECT_EQ (notified.runs, 0);

    notified.alive->store (false);
    notified.notifier.requestUpdate();
    emberlode_test::runMessageLoopFor (quietMs);
    EXPECT_EQ (notified.runs, 0);
}
} // namespace
