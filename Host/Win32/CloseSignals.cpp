// Close requests by signal.
#include "Host/Win32/CloseSignals.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t s_CloseRequested = 0;

void OnCloseSignal(int signal)
{
    if (s_CloseRequested != 0)
    {
        // Asked twice: the game did not get to close, so the signal takes its default course.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    s_CloseRequested = 1;
}
} // namespace

void Host_InstallCloseSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Host_TakeCloseRequest()
{
    if (s_CloseRequested == 0) return false;
    s_CloseRequested = 0;
    return true;
}
