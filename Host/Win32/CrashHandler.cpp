// Fault signals and run-time library errors turned into one line and exit code 1.
#include "Host/Win32/CrashHandler.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <unistd.h>

namespace
{
char g_FaultText[256];
size_t g_FaultLength;
RuntimeErrorHook g_RuntimeHook;
alignas(16) char g_AltStack[64 * 1024];

// The run is ending: a standard output or error whose reader has gone loses the text, but must not turn the
// ending into a death by SIGPIPE and lose the exit code.
void HoldBackBrokenPipe()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, nullptr);
}

void OnFault(int)
{
    // Only async-signal-safe calls here: the text was prepared at installation.
    HoldBackBrokenPipe();
    ssize_t ignored = write(STDOUT_FILENO, g_FaultText, g_FaultLength);
    (void)ignored;
    _exit(1);
}

void OnAbort(int)
{
    HoldBackBrokenPipe();
    if (g_RuntimeHook) g_RuntimeHook(1, "<abort>", 0, "abnormal program termination");
    _exit(1);
}

void OnTerminate()
{
    const char* text = "unhandled exception";
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            text = e.what();
        }
        catch (...)
        {
        }
    }
    HoldBackBrokenPipe();
    if (g_RuntimeHook) g_RuntimeHook(1, "<terminate>", 0, text);
    _exit(1);
}

void Install(int signal, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}
} // namespace

void Host_InstallFaultHandler(const char* text)
{
    g_FaultLength = std::strlen(text);
    if (g_FaultLength >= sizeof g_FaultText) g_FaultLength = sizeof g_FaultText - 1;
    std::memcpy(g_FaultText, text, g_FaultLength);
    g_FaultText[g_FaultLength] = 0;

    // A stack overflow must still reach the handler.
    stack_t stack = {};
    stack.ss_sp = g_AltStack;
    stack.ss_size = sizeof g_AltStack;
    sigaltstack(&stack, nullptr);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        Install(signal, OnFault);
}

void Host_InstallRuntimeErrorHook(RuntimeErrorHook hook)
{
    g_RuntimeHook = hook;
    Install(SIGABRT, OnAbort);
    std::set_terminate(OnTerminate);
}
