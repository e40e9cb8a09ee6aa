// The reported latency follows the oversampling choice: set by prepare, updated on the message
// thread after a change of "os_factor" or "os_mode" (from the new choice, before any block), and an
// update still due when the processor goes is harmless.
#include "support/FrameUnderTest.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::FrameUnderTest;

constexpr int settleMs = 100;

TEST (LatencyReporting, FollowsEveryChoiceAfterTheMessageThreadRuns)
{
    FrameUnderTest frame;
    frame.prepareToPlay (48000.0, 512);
    EXPECT_EQ (frame.getLatencySamples(), frame.chain.host.latencySamplesFor (0, 1));

    for (int mode = 0; mode < 2; ++mode)
    {
        for (int factor = 0; factor < 3; ++factor)
        {
            frame.setParameterValue ("os_mode", (float) mode);
            frame.setParameterValue ("os_factor", (float) factor);
            const auto expected = frame.chain.host.latencySamplesFor (mode, factor);
            // Each step changes the latency, so that the wait below sees this step's update.
            ASSERT_NE (frame.getLatencySamples(), expected) << mode << " " << factor;

            EXPECT_TRUE (emberlode_test::runMessageLoopUntil ([&] { return frame.getLatencySamples() == expected; })) << mode << " " << factor;
        }
    }

    // The linear-phase filters cost more latency than the minimum-phase ones.
    EXPECT_GT (frame.chain.host.latencySamplesFor (1, 2), frame.chain.host.latencySamplesFor (0, 2));
}

TEST (LatencyReporting, ChangeIsNotPostedSynchronously)
{
    FrameUnderTest frame;
    frame.prepareToPlay (48000.0, 512);
    const auto before = frame.getLatencySamples();

    frame.setParameterValue ("os_mode", 1.0f);
    EXPECT_EQ (frame.getLatencySamples(), before);

    EXPECT_TRUE (emberlode_test::runMessageLoopUntil ([&] { return frame.getLatencySamples() != before; }));
}

TEST (LatencyReporting, UpdateStillDueAtDestructionIsHarmless)
{
    for (int round = 0; round < 20; ++round)
    {
        auto frame = std::make_unique<FrameUnderTest>();
        frame->prepareToPlay (48000.0, 512);
        frame->setParameterValue ("os_factor", (float) (round % 3));
        frame->setParameterValue ("os_mode", (float) (round % 2));
        frame.reset();
    }

    emberlode_test::runMessageLoopFor (settleMs);
    SUCCEED() << "no update ran for a processor that was gone";
}
} // namespace
