// Counts, per thread, what real-time code must not do. The global operator new and delete of the
// test executable are replaced by ones on the C heap; the C allocation functions, locks and blocking
// calls reach the counters here through one of the two files that define the watched calls
// (RealtimeWatchedCalls.h), so that every call from the plug-in's code and the framework compiled
// into it (whose buffers come from malloc) passes through here first.
#include "support/RealtimeGuard.h"
#include "support/RealtimeWatchedCalls.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local long allocationCount = 0;
thread_local long freeCount = 0;
thread_local long lockCount = 0;
thread_local long blockingCount = 0;
} // namespace

namespace emberlode_test::realtime_counting
{
void countAllocation()
{
    if (armed)
        ++allocationCount;
}

void countFree (const void* memory)
{
    if (armed && memory != nullptr)
        ++freeCount;
}

void countLock()
{
    if (armed)
        ++lockCount;
}

void countBlocking()
{
    if (armed)
        ++blockingCount;
}
} // namespace emberlode_test::realtime_counting

// The C++ heap is the C heap: each operator is counted once, by the watched C call it makes.
namespace
{
void* allocate (std::size_t size)
{
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* memory = std::aligned_alloc (align, rounded))
        return memory;

    throw std::bad_alloc();
}

void release (void* memory) { std::free (memory); }
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete (void* memory) noexcept { release (memory); }
void operator delete[] (void* memory) noexcept { release (memory); }
void operator delete (void* memory, std::size_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { release (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }

namespace emberlode_test
{
RealtimeGuard::RealtimeGuard()
    : allocationsAtStart (allocationCount), freesAtStart (freeCount), locksAtStart (lockCount), blockingAtStart (blockingCount),
      wasArmed (armed)
{
    armed = true;
}

RealtimeGuard::~RealtimeGuard() { armed = wasArmed; }

long RealtimeGuard::allocations() const { return allocationCount - allocationsAtStart; }
long RealtimeGuard::frees() const { return freeCount - freesAtStart; }
long RealtimeGuard::locks() const { return lockCount - locksAtStart; }
long RealtimeGuard::blockingCalls() const { return blockingCount - blockingAtStart; }

RealtimeCounts RealtimeGuard::counts() const { return { allocations(), frees(), locks(), blockingCalls() }; }

std::string RealtimeGuard::violations() const { return counts().violations(); }

std::string RealtimeCounts::violations() const
{
    if (allocations == 0 && frees == 0 && locks == 0 && blockingCalls == 0)
        return {};

    return std::to_string (allocations) + " allocation(s), " + std::to_string (frees) + " free(s), "
           + std::to_string (locks) + " lock(s), " + std::to_string (blockingCalls) + " blocking call(s)";
}
} // namespace emberlode_test
