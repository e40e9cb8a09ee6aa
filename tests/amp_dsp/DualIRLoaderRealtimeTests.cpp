// Pins down that the cabinet stage's audio-thread calls are real-time safe: process and the three
// setters allocate or free no memory and take no lock, through pass-through, first switches,
// crossfades, bypass and blend glides, the reloads after a rate change and chunked oversized
// blocks; a stock request, which host automation can make on the audio thread, allocates and
// frees nothing either.
//
// Besides the project's operator new counter, this executable counts the C allocation functions,
// free and the pthread locking functions called on the watching thread, by defining them here in
// front of the C library's own. Sanitizer runtimes define those themselves, so instrumented
// builds count operator new only and skip the lock check.
#include "support/AllocationGuard.h"
#include "tests/amp_dsp/IRLoaderRig.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EMBERLODE_COUNTS_C_CALLS 0
#else
#define EMBERLODE_COUNTS_C_CALLS 1
#endif

#if EMBERLODE_COUNTS_C_CALLS
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool watching = false;
thread_local long cAllocations = 0;
thread_local long freeCalls = 0;
thread_local long lockCalls = 0;

void countAllocation()
{
    if (watching)
        ++cAllocations;
}

void countFree()
{
    if (watching)
        ++freeCalls;
}

void countLock()
{
    if (watching)
        ++lockCalls;
}

/** The C library's own version of a function defined below, looked up once. */
template <typename Function>
Function next (std::atomic<Function>& cache, const char* name)
{
    auto function = cache.load (std::memory_order_relaxed);

    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (function, std::memory_order_relaxed);
    }

    return function;
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
std::atomic<MutexFunction> nextMutexLock { nullptr }, nextMutexTryLock { nullptr };
std::atomic<RwLockFunction> nextReadLock { nullptr }, nextWriteLock { nullptr };
} // namespace

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* memory, size_t size)
{
    countAllocation();
    return __libc_realloc (memory, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void free (void* memory)
{
    if (memory != nullptr)
        countFree();

    __libc_free (memory);
}

int posix_memalign (void** memory, size_t alignment, size_t size)
{
    countAllocation();
    *memory = __libc_memalign (alignment, size);
    return *memory != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    countLock();
    return next (nextMutexLock, "pthread_mutex_lock") (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    countLock();
    return next (nextMutexTryLock, "pthread_mutex_trylock") (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    countLock();
    return next (nextReadLock, "pthread_rwlock_rdlock") (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    countLock();
    return next (nextWriteLock, "pthread_rwlock_wrlock") (lock);
}
}
#endif

namespace
{
using emberlode_test::FixtureFolder;
using emberlode_test::LoaderRig;
using Slot = amp_dsp::DualIRLoader::Slot;

/** Totals of what the watched calls did on this thread. */
struct Tally
{
    long allocations = 0;
    long frees = 0;
    long locks = 0;

    /** Runs call on this thread while counting. */
    template <typename Call>
    void watch (Call&& call)
    {
        emberlode_test::AllocationGuard guard;
#if EMBERLODE_COUNTS_C_CALLS
        const auto allocationsBefore = cAllocations;
        const auto freesBefore = freeCalls;
        const auto locksBefore = lockCalls;
        watching = true;
#endif
        call();
#if EMBERLODE_COUNTS_C_CALLS
        watching = false;
        allocations += cAllocations - allocationsBefore;
        frees += freeCalls - freesBefore;
        locks += lockCalls - locksBefore;
#endif
        allocations += guard.allocations();
    }
};

/** One host block: the three setters, then process, all watched. */
const juce::AudioBuffer<float>& hostBlock (LoaderRig& rig, Tally& tally, float blend, bool bypassed, bool invertB)
{
    for (auto channel = 0; channel < rig.block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (rig.block.getWritePointer (channel), 1.0f, rig.block.getNumSamples());

    tally.watch ([&] {
        rig.loader.setBlend (blend);
        rig.loader.setBypassed (bypassed);
        rig.loader.setPhaseInvertB (invertB);
        juce::dsp::AudioBlock<float> audio (rig.block);
        rig.loader.process (audio);
    });

    return rig.block;
}

bool hostBlocksUntil (LoaderRig& rig, Tally& tally, float expected, float blend = 0.5f)
{
    return emberlode_test::eventually ([&] { return emberlode_test::channelIs (hostBlock (rig, tally, blend, false, false), 0, expected); });
}

TEST (DualIRLoaderRealtime, ProcessAndTheSettersUseNoHeapAndTakeNoLock)
{
    const FixtureFolder folder;
    LoaderRig rig;
    Tally tally;
    rig.prepare (48000.0, 512, 2);

    for (auto block = 0; block < 4; ++block)
        hostBlock (rig, tally, 0.5f, false, false); // both slots pass their input through

    rig.loader.requestFileIR (Slot::A, folder.gain ("a.wav", 0.25f, 48000.0));
    rig.loader.requestFileIR (Slot::B, folder.gain ("b.wav", 0.75f, 48000.0));
    ASSERT_TRUE (hostBlocksUntil (rig, tally, 0.5f)); // first switches

    rig.loader.requestFileIR (Slot::A, folder.gain ("a2.wav", -0.25f, 48000.0));
    ASSERT_TRUE (hostBlocksUntil (rig, tally, 0.25f)); // through a whole crossfade

    for (auto block = 0; block < 8; ++block)
        hostBlock (rig, tally, (float) (block % 2), block >= 4, block % 3 == 0); // glides restarting

    rig.prepare (44100.0, 512, 2);
    rig.loader.requestFileIR (Slot::A, folder.gain ("a3.wav", 0.125f, 44100.0));
    rig.loader.requestFileIR (Slot::B, folder.gain ("b3.wav", 0.625f, 44100.0));
    ASSERT_TRUE (hostBlocksUntil (rig, tally, 0.375f)); // switches without a fade after the rate change

    auto oversized = emberlode_test::constantBuffer (2, 4096, 1.0f);
    tally.watch ([&] {
        juce::dsp::AudioBlock<float> audio (oversized);
        rig.loader.process (audio);
    });

    EXPECT_EQ (tally.allocations, 0);
    EXPECT_EQ (tally.frees, 0);
#if EMBERLODE_COUNTS_C_CALLS
    EXPECT_EQ (tally.locks, 0);
#endif
}

TEST (DualIRLoaderRealtime, AStockRequestUsesNoHeap)
{
    amp_dsp::DualIRLoader loader;
    loader.requestFileIR (Slot::A, juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    Tally tally;

    for (const auto index : { 0, 2, 7, -1 })
        tally.watch ([&] { loader.requestStockIR (Slot::A, index); });

    EXPECT_EQ (tally.allocations, 0);
    EXPECT_EQ (tally.frees, 0);
}

#if EMBERLODE_COUNTS_C_CALLS
TEST (DualIRLoaderRealtime, TheCountersSeeAllocationsFreesAndLocks)
{
    // What makes the zero counts above mean something.
    Tally tally;
    std::mutex mutex;
    tally.watch ([&] {
        const std::lock_guard<std::mutex> lock (mutex);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::String text (juce::String ("x") + juce::String (tally.locks));
    });

    EXPECT_GE (tally.allocations, 2);
    EXPECT_GE (tally.frees, 2);
    EXPECT_EQ (tally.locks, 1);
}
#endif
} // namespace
