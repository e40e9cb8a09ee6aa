// Pins down one slot's request record: the most recent request wins whatever its kind (a stock
// index outside the table meaning the first cabinet); the worker takes each latest request once,
// never one that was overtaken before it took it, and the latest again after a reload; stock
// requests racing on two threads leave the one that drew the last number.
#include "amp_dsp/cabinet/IRRequestRecord.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using amp_dsp::IRRequestRecord;

struct Step
{
    bool isFile;
    int stockIndex;
    const char* fileName;
};

void make (IRRequestRecord& record, const Step& step)
{
    if (step.isFile)
        record.requestFile (juce::File::getCurrentWorkingDirectory().getChildFile (step.fileName));
    else
        record.requestStock (step.stockIndex);
}

TEST (IRRequestRecord, TheMostRecentRequestWinsWhateverItsKind)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        Step expected;
    };

    const Case cases[] = {
        { "a stock request after a file", { { true, 0, "a.wav" }, { false, 2, "" } }, { false, 2, "" } },
        { "a file after a stock request", { { false, 2, "" }, { true, 0, "a.wav" } }, { true, 0, "a.wav" } },
        { "stock, file, stock", { { false, 1, "" }, { true, 0, "a.wav" }, { false, 0, "" } }, { false, 0, "" } },
        { "file, stock, file", { { true, 0, "a.wav" }, { false, 1, "" }, { true, 0, "b.wav" } }, { true, 0, "b.wav" } },
        { "an index outside the table", { { false, 7, "" } }, { false, 0, "" } },
        { "a negative index", { { false, 2, "" }, { false, -1, "" } }, { false, 0, "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        IRRequestRecord record;

        for (const auto& step : c.steps)
            make (record, step);

        const auto latest = record.latest();
        ASSERT_TRUE (latest.has_value());
        EXPECT_EQ (latest->number, c.steps.size());
        EXPECT_EQ (latest->request.isFile, c.expected.isFile);

        if (c.expected.isFile)
            EXPECT_EQ (latest->request.file.getFileName(), c.expected.fileName);
        else
            EXPECT_EQ (latest->request.stockIndex, c.expected.stockIndex);
    }

    EXPECT_FALSE (IRRequestRecord().latest().has_value());
}

TEST (IRRequestRecord, TheWorkerTakesEachLatestRequestOnceAndAgainAfterAReload)
{
    IRRequestRecord record;
    record.requestReload();
    EXPECT_FALSE (record.take().has_value()) << "nothing to reload before the first request";

    record.requestStock (1);
    record.requestStock (2); // overtakes the first before the worker took it
    auto taken = record.take();
    ASSERT_TRUE (taken.has_value());
    EXPECT_EQ (taken->request.stockIndex, 2);
    EXPECT_FALSE (record.take().has_value());

    record.requestReload();
    taken = record.take();
    ASSERT_TRUE (taken.has_value());
    EXPECT_EQ (taken->request.stockIndex, 2);
    EXPECT_EQ (taken->number, 2u);
    EXPECT_FALSE (record.take().has_value());

    record.requestFile (juce::File::getCurrentWorkingDirectory().getChildFile ("c.wav"));
    taken = record.take();
    ASSERT_TRUE (taken.has_value());
    EXPECT_TRUE (taken->request.isFile);
    EXPECT_FALSE (record.take().has_value());
}

TEST (IRRequestRecord, StockRequestsRacingOnTwoThreadsLeaveTheOneThatDrewTheLastNumber)
{
    // Round after round, two threads make a request at the same moment. Were the one that drew
    // the earlier number able to store its word after the other, the record would end the round
    // on the earlier request.
    static constexpr int rounds = 20000;
    IRRequestRecord record;
    std::atomic<int> round { 0 }, requestsMade { 0 };

    const auto requestEachRound = [&] (int index) {
        for (auto r = 1; r <= rounds; ++r)
        {
            while (round.load() < r)
                std::this_thread::yield();

            record.requestStock (index);
            requestsMade.fetch_add (1);
        }
    };

    std::thread first (requestEachRound, 1);
    std::thread second (requestEachRound, 2);
    auto roundsEndingEarlier = 0;

    for (auto r = 1; r <= rounds; ++r)
    {
        round.store (r);

        while (requestsMade.load() < 2 * r)
            std::this_thread::yield();

        const auto latest = record.latest();

        if (! latest.has_value() || latest->number != (juce::uint64) (2 * r))
            ++roundsEndingEarlier;
    }

    first.join();
    second.join();
    EXPECT_EQ (roundsEndingEarlier, 0);
}
} // namespace
