#pragma once

// What the real-time guard watches, named once for both ways of reaching the calls: wrapped at link
// time in executables that link the plug-in's code (RealtimeWrappedCalls.cpp), or interposed in the
// whole process for a host whose plug-in is a loaded module (RealtimeInterposedCalls.cpp). The same
// names are listed in tests/CMakeLists.txt, which wraps or exports them.

#include <cstdarg>
#include <cstddef>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/select.h>
#include <sys/types.h>
#include <time.h>

namespace emberlode_test::realtime_counting
{
void countAllocation();
void countFree (const void* memory);
void countLock();
void countBlocking();

// Counting is handed the call's arguments, so that free can leave out a null pointer; the others
// ignore them.
template <typename... Arguments> void countAllocation (const Arguments&...) { countAllocation(); }
template <typename... Arguments> void countLock (const Arguments&...) { countLock(); }
template <typename... Arguments> void countBlocking (const Arguments&...) { countBlocking(); }

/** The mode argument that open and openat take only when they may create a file. */
inline mode_t modeArgument (int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (arguments, mode_t) : mode_t {};
}
} // namespace emberlode_test::realtime_counting

// Each call with a fixed signature: what it counts, its result type, name, parameters and the
// arguments that pass them on.
#define EMBERLODE_REALTIME_WATCHED_CALLS(WATCH) \
    WATCH (Allocation, void*, malloc, (size_t size), (size)) \
    WATCH (Allocation, void*, calloc, (size_t count, size_t size), (count, size)) \
    WATCH (Allocation, void*, realloc, (void* memory, size_t size), (memory, size)) \
    WATCH (Allocation, void*, aligned_alloc, (size_t alignment, size_t size), (alignment, size)) \
    WATCH (Allocation, int, posix_memalign, (void** memory, size_t alignment, size_t size), (memory, alignment, size)) \
    WATCH (Free, void, free, (void* memory), (memory)) \
    WATCH (Lock, int, pthread_mutex_lock, (pthread_mutex_t * m), (m)) \
    WATCH (Lock, int, pthread_mutex_trylock, (pthread_mutex_t * m), (m)) \
    WATCH (Lock, int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t)) \
    WATCH (Lock, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l)) \
    WATCH (Lock, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l)) \
    WATCH (Lock, int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t * m), (c, m)) \
    WATCH (Lock, int, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t * m, const struct timespec* t), (c, m, t)) \
    WATCH (Lock, int, sem_wait, (sem_t * s), (s)) \
    WATCH (Lock, int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t)) \
    WATCH (Blocking, int, pthread_join, (pthread_t t, void** r), (t, r)) \
    WATCH (Blocking, int, nanosleep, (const struct timespec* t, struct timespec* r), (t, r)) \
    WATCH (Blocking, int, clock_nanosleep, (clockid_t c, int f, const struct timespec* t, struct timespec* r), (c, f, t, r)) \
    WATCH (Blocking, int, usleep, (useconds_t u), (u)) \
    WATCH (Blocking, unsigned int, sleep, (unsigned int s), (s)) \
    WATCH (Blocking, int, sched_yield, (), ()) \
    WATCH (Blocking, ssize_t, read, (int f, void* b, size_t n), (f, b, n)) \
    WATCH (Blocking, ssize_t, write, (int f, const void* b, size_t n), (f, b, n)) \
    WATCH (Blocking, int, poll, (struct pollfd * f, nfds_t n, int t), (f, n, t)) \
    WATCH (Blocking, int, select, (int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t), (n, r, w, e, t))

// The two variadic calls, whose mode argument is passed on only when it was given.
#define EMBERLODE_REALTIME_WATCHED_OPEN_CALLS(WATCH_OPEN) \
    WATCH_OPEN (open, (const char* path, int flags, ...), (path, flags, mode)) \
    WATCH_OPEN (openat, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))

/** A definition that counts a watched call, then makes it through forwardTo. */
#define EMBERLODE_REALTIME_COUNTED_CALL(kind, result, definedName, forwardTo, parameters, arguments) \
    result definedName parameters \
    { \
        emberlode_test::realtime_counting::count##kind arguments; \
        return forwardTo arguments; \
    }

/** The same for open and openat. */
#define EMBERLODE_REALTIME_COUNTED_OPEN_CALL(definedName, forwardTo, parameters, arguments) \
    int definedName parameters \
    { \
        emberlode_test::realtime_counting::countBlocking(); \
        va_list modeArguments; \
        va_start (modeArguments, flags); \
        const auto mode = emberlode_test::realtime_counting::modeArgument (flags, modeArguments); \
        va_end (modeArguments); \
        return forwardTo arguments; \
    }
