// The invariant assertion's handler: the default prints where and why, then aborts.
#include "Platform/Assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
// Keeps the current handler in one atomic pointer that is never null, so a failing assertion calls
// it without a lock or a null check.
void DefaultHandler(const char* expression, const char* file, int line, const char* message)
{
    // Abort need not flush stdio buffers, so pending standard output could be lost without this.
    std::fflush(stdout);
    std::fprintf(stderr, "Invariant failed at %s:%d: %s (%s)\n", file, line, message != nullptr ? message : "",
                 expression);
    std::abort();
}

std::atomic<AssertHandler> s_Handler{DefaultHandler};
} // namespace

AssertHandler Assert_SetHandler(AssertHandler handler)
{
    AssertHandler previous = s_Handler.exchange(handler != nullptr ? handler : DefaultHandler);
    // The default is reported as null, so handing the result back later restores it too.
    return previous == DefaultHandler ? nullptr : previous;
}

void Assert_Fail(const char* expression, const char* file, int line, const char* message)
{
    s_Handler.load()(expression, file, line, message);
}
