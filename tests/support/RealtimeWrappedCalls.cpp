// The watched calls as the objects linked into a test executable make them: every reference to one
// is bound to its __wrap_ function here (tests/CMakeLists.txt links with --wrap), which counts and
// then calls the real one.
#include "support/RealtimeWatchedCalls.h"

#define EMBERLODE_WRAP(kind, result, name, parameters, arguments) \
    result __real_##name parameters; \
    EMBERLODE_REALTIME_COUNTED_CALL (kind, result, __wrap_##name, __real_##name, parameters, arguments)

#define EMBERLODE_WRAP_OPEN(name, parameters, arguments) \
    int __real_##name parameters; \
    EMBERLODE_REALTIME_COUNTED_OPEN_CALL (__wrap_##name, __real_##name, parameters, arguments)

extern "C"
{
EMBERLODE_REALTIME_WATCHED_CALLS (EMBERLODE_WRAP)
EMBERLODE_REALTIME_WATCHED_OPEN_CALLS (EMBERLODE_WRAP_OPEN)
}
