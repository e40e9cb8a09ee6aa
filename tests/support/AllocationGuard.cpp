// Replaces the global allocation functions of the test executable so that a guard can count the
// allocations of one thread; the count is thread-local, so concurrent threads do not disturb it.
#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
// Set per thread while a guard is alive; allocations made with it clear still succeed but leave
// the count alone.
thread_local bool countingArmed = false;
thread_local long allocationCount = 0;

void* allocate (std::size_t size)
{
    // Counted before the heap is asked, so an attempt that ends in bad_alloc counts too.
    if (countingArmed)
        ++allocationCount;

    // malloc may return null for zero bytes, which would look like failure here, so one byte is
    // requested instead.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingArmed)
        ++allocationCount;

    const auto align = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at alignment
    // 64 become 163 / 64 * 64 = 128.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* memory = std::aligned_alloc (align, rounded))
        return memory;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would terminate the program, so failure becomes
    // null.
    try { return allocate (size); }
    catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); }
    catch (...) { return nullptr; }
}

// Memory from malloc and aligned_alloc alike goes back through free, so size and alignment are
// ignored.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

namespace emberlode_test
{
AllocationGuard::AllocationGuard() : countAtStart (allocationCount), wasArmed (countingArmed)
{
    countingArmed = true;
}

// Restores the earlier state instead of clearing it, so an outer guard keeps counting after a
// nested one ends.
AllocationGuard::~AllocationGuard() { countingArmed = wasArmed; }

// The running count is never reset: a guard that started at 5 reports 3 once it reaches 8, nested
// guards' allocations included.
long AllocationGuard::allocations() const { return allocationCount - countAtStart; }
} // namespace emberlode_test
