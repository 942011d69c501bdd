// Close requests by signal.
#include "Host/Win32/CloseSignals.h"

#include "Host/Win32/SafeFile.h"

#include <csignal>

namespace
{
// 0: no request; 1: asked, not yet taken by the frame loop; 2: taken, the game is closing.
volatile std::sig_atomic_t s_CloseState = 0;

void OnCloseSignal(int signal)
{
    if (s_CloseState != 0)
    {
        // Asked again, whether or not the game has begun to close: the signal takes its default course and
        // ends the process at once. Files being written stay whole, as they are written beside and renamed;
        // what was being written beside them is removed first.
        Host_RemoveFilesBeingWritten();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    s_CloseState = 1;
}
} // namespace

void Host_InstallCloseSignals()
{
    // Installed again by every pass of the restart loop. A close an earlier pass took has closed that pass's
    // game (after which a chain's exit file runs): this pass's game is not closing, and its first signal asks it
    // to close as any first one does. One asked for and not yet taken still closes it.
    if (s_CloseState == 2) s_CloseState = 0;
    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Host_TakeCloseRequest()
{
    if (s_CloseState != 1) return false;
    // Taken once: the game closes, and any later signal ends the process.
    s_CloseState = 2;
    return true;
}
