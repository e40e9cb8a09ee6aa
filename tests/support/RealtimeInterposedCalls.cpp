// The watched calls as the whole process makes them, a module the process loads included: the
// executable defines them under their own names and exports them (tests/CMakeLists.txt), so the
// dynamic linker binds every library's and module's calls to these definitions before the C
// library's. Each counts, then calls the definition the process would have used without it.
#include "support/RealtimeWatchedCalls.h"

#include <dlfcn.h>

namespace
{
void* definitionAfterThisExecutable (const char* name) { return dlsym (RTLD_NEXT, name); }
} // namespace

// The next definition is looked up on first use; the lookup itself allocates nothing.
#define EMBERLODE_NEXT_DEFINITION(result, name, parameters) \
    [] { static const auto next = reinterpret_cast<result(*) parameters> (definitionAfterThisExecutable (#name)); return next; }()

#define EMBERLODE_INTERPOSE(kind, result, name, parameters, arguments) \
    __attribute__ ((visibility ("default"))) \
    EMBERLODE_REALTIME_COUNTED_CALL (kind, result, name, EMBERLODE_NEXT_DEFINITION (result, name, parameters), parameters, arguments)

#define EMBERLODE_INTERPOSE_OPEN(name, parameters, arguments) \
    __attribute__ ((visibility ("default"))) \
    EMBERLODE_REALTIME_COUNTED_OPEN_CALL (name, EMBERLODE_NEXT_DEFINITION (int, name, parameters), parameters, arguments)

extern "C"
{
EMBERLODE_REALTIME_WATCHED_CALLS (EMBERLODE_INTERPOSE)
EMBERLODE_REALTIME_WATCHED_OPEN_CALLS (EMBERLODE_INTERPOSE_OPEN)
}
