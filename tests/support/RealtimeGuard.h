#pragma once

#include <string>

namespace emberlode_test
{
/** What a guard counted, kept as plain numbers (taking them allocates nothing). */
struct RealtimeCounts
{
    long allocations = 0, frees = 0, locks = 0, blockingCalls = 0;

    /** Empty when nothing was counted, otherwise a line naming the counts, for test messages. */
    std::string violations() const;
};

/** Watches the calling thread while alive and counts what an audio thread must never do: heap
    allocations and frees (operator new and the C functions alike), taking locks, and calls that
    can block (sleeping, waiting, file and socket I/O).
    Other threads (a loader worker, the convolution engine's own threads) are not counted. */
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

    /** Heap allocations counted so far on this thread. */
    long allocations() const;

    /** Blocks returned to the heap. */
    long frees() const;

    /** Locks taken or tried (mutexes, read-write locks, semaphores, condition waits). */
    long locks() const;

    /** Calls that may block in the kernel (sleep, yield, read, write, open, poll, select, join). */
    long blockingCalls() const;

    /** All four counts at once. */
    RealtimeCounts counts() const;

    /** Empty when nothing was counted, otherwise a line naming the counts, for test messages. */
    std::string violations() const;

private:
    long allocationsAtStart, freesAtStart, locksAtStart, blockingAtStart;
    bool wasArmed;
};

/** The allocation counting alone, for suites that check only that. */
using AllocationGuard = RealtimeGuard;
} // namespace emberlode_test
