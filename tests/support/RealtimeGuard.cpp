// Counts, per thread, what real-time code must not do. The global operator new and delete of the
// test executable are replaced; the C allocation functions, locks and blocking calls are seen by
// linking every test executable with --wrap for the functions below (see tests/CMakeLists.txt),
// so that every call from the plug-in's code and the framework compiled into it (whose buffers
// come from malloc) passes through here first.
#include "support/RealtimeGuard.h"

#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

namespace
{
thread_local bool armed = false;
thread_local long allocationCount = 0;
thread_local long freeCount = 0;
thread_local long lockCount = 0;
thread_local long blockingCount = 0;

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

} // namespace

extern "C"
{
void* __real_malloc (size_t);
void* __real_calloc (size_t, size_t);
void* __real_realloc (void*, size_t);
void* __real_aligned_alloc (size_t, size_t);
int __real_posix_memalign (void**, size_t, size_t);
void __real_free (void*);

void* __wrap_malloc (size_t size) { countAllocation(); return __real_malloc (size); }
void* __wrap_calloc (size_t count, size_t size) { countAllocation(); return __real_calloc (count, size); }
void* __wrap_realloc (void* memory, size_t size) { countAllocation(); return __real_realloc (memory, size); }
void* __wrap_aligned_alloc (size_t alignment, size_t size) { countAllocation(); return __real_aligned_alloc (alignment, size); }
int __wrap_posix_memalign (void** memory, size_t alignment, size_t size) { countAllocation(); return __real_posix_memalign (memory, alignment, size); }
void __wrap_free (void* memory) { countFree (memory); __real_free (memory); }
}

namespace
{
void* allocate (std::size_t size)
{
    if (auto* memory = __wrap_malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* memory = __wrap_aligned_alloc (align, rounded))
        return memory;

    throw std::bad_alloc();
}

void release (void* memory) { __wrap_free (memory); }
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); }
    catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); }
    catch (...) { return nullptr; }
}

void operator delete (void* memory) noexcept { release (memory); }
void operator delete[] (void* memory) noexcept { release (memory); }
void operator delete (void* memory, std::size_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { release (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { release (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { release (memory); }

// The wrapped functions: count, then call the real one.
extern "C"
{
int __real_pthread_mutex_lock (pthread_mutex_t*);
int __real_pthread_mutex_trylock (pthread_mutex_t*);
int __real_pthread_mutex_timedlock (pthread_mutex_t*, const struct timespec*);
int __real_pthread_rwlock_rdlock (pthread_rwlock_t*);
int __real_pthread_rwlock_wrlock (pthread_rwlock_t*);
int __real_pthread_cond_wait (pthread_cond_t*, pthread_mutex_t*);
int __real_pthread_cond_timedwait (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
int __real_sem_wait (sem_t*);
int __real_sem_timedwait (sem_t*, const struct timespec*);
int __real_pthread_join (pthread_t, void**);
int __real_nanosleep (const struct timespec*, struct timespec*);
int __real_clock_nanosleep (clockid_t, int, const struct timespec*, struct timespec*);
int __real_usleep (useconds_t);
unsigned int __real_sleep (unsigned int);
int __real_sched_yield();
ssize_t __real_read (int, void*, size_t);
ssize_t __real_write (int, const void*, size_t);
int __real_open (const char*, int, ...);
int __real_openat (int, const char*, int, ...);
int __real_poll (struct pollfd*, nfds_t, int);
int __real_select (int, fd_set*, fd_set*, fd_set*, struct timeval*);

int __wrap_pthread_mutex_lock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_lock (m); }
int __wrap_pthread_mutex_trylock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_trylock (m); }
int __wrap_pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t) { countLock(); return __real_pthread_mutex_timedlock (m, t); }
int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_rdlock (l); }
int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_wrlock (l); }
int __wrap_pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { countLock(); return __real_pthread_cond_wait (c, m); }
int __wrap_pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) { countLock(); return __real_pthread_cond_timedwait (c, m, t); }
int __wrap_sem_wait (sem_t* s) { countLock(); return __real_sem_wait (s); }
int __wrap_sem_timedwait (sem_t* s, const struct timespec* t) { countLock(); return __real_sem_timedwait (s, t); }
int __wrap_pthread_join (pthread_t t, void** r) { countBlocking(); return __real_pthread_join (t, r); }
int __wrap_nanosleep (const struct timespec* t, struct timespec* r) { countBlocking(); return __real_nanosleep (t, r); }
int __wrap_clock_nanosleep (clockid_t c, int f, const struct timespec* t, struct timespec* r) { countBlocking(); return __real_clock_nanosleep (c, f, t, r); }
int __wrap_usleep (useconds_t u) { countBlocking(); return __real_usleep (u); }
unsigned int __wrap_sleep (unsigned int s) { countBlocking(); return __real_sleep (s); }
int __wrap_sched_yield() { countBlocking(); return __real_sched_yield(); }
ssize_t __wrap_read (int f, void* b, size_t n) { countBlocking(); return __real_read (f, b, n); }
ssize_t __wrap_write (int f, const void* b, size_t n) { countBlocking(); return __real_write (f, b, n); }
int __wrap_open (const char* p, int flags, ...)
{
    countBlocking();
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (arguments, mode_t) : mode_t {};
    va_end (arguments);
    return __real_open (p, flags, mode);
}

int __wrap_openat (int d, const char* p, int flags, ...)
{
    countBlocking();
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (arguments, mode_t) : mode_t {};
    va_end (arguments);
    return __real_openat (d, p, flags, mode);
}
int __wrap_poll (struct pollfd* f, nfds_t n, int t) { countBlocking(); return __real_poll (f, n, t); }
int __wrap_select (int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t) { countBlocking(); return __real_select (n, r, w, e, t); }
}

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

std::string RealtimeGuard::violations() const
{
    if (allocations() == 0 && frees() == 0 && locks() == 0 && blockingCalls() == 0)
        return {};

    return std::to_string (allocations()) + " allocation(s), " + std::to_string (frees()) + " free(s), "
           + std::to_string (locks()) + " lock(s), " + std::to_string (blockingCalls()) + " blocking call(s)";
}
} // namespace emberlode_test
