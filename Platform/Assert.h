// The one assertion for invariants of the engine's own state. Outside input (containers, saves, buffers,
// packets) is never asserted on: it is checked and reported. A failed invariant goes to the handler, which
// prints and aborts by default; a test or a crash reporter can hook it.
#pragma once

using AssertHandler = void (*)(const char* expression, const char* file, int line, const char* message);

// Installs the handler and returns the one it replaces; null restores the default (print, then abort).
AssertHandler Assert_SetHandler(AssertHandler handler);
// Calls the handler; the default never returns, a hooked one may.
void Assert_Fail(const char* expression, const char* file, int line, const char* message);

#define ZV_ASSERT(condition, message)                                                                                 \
    ((condition) ? static_cast<void>(0) : Assert_Fail(#condition, __FILE__, __LINE__, (message)))
