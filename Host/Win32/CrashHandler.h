// Unattended runs: faults that would open a system dialog on Windows (unhandled exceptions, run-time
// library errors) print one line on standard output and end the process with exit code 1.
#pragma once

// Installs signal handlers for SIGSEGV, SIGBUS, SIGFPE and SIGILL that write text and exit with code 1
// (SetUnhandledExceptionFilter). The text is copied.
void Host_InstallFaultHandler(const char* text);

// Run-time library error hook: std::terminate and SIGABRT (failed asserts, aborts) call the hook with
// an error type, a source file, a line and a description; the hook must not return.
using RuntimeErrorHook = void (*)(int type, const char* file, int line, const char* text);
void Host_InstallRuntimeErrorHook(RuntimeErrorHook hook);
