#pragma once

namespace emberlode_test
{
/** Counts the heap allocations made by the calling thread while the guard is alive. Other threads
    (a loader worker, the convolution engine's own threads) are not counted. */
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

    /** Allocations counted so far on this thread. */
    long allocations() const;

private:
    long countAtStart;
    bool wasArmed;
};
} // namespace emberlode_test
