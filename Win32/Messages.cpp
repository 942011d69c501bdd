// The message pump of the main thread: the window layer's events and the posted quit request.
#include "Win32/Messages.h"

#include "Win32/RunConfig.h"

namespace
{
bool g_QuitPosted;
MessagePumpFunction g_WindowPump;
} // namespace

void Run_SetWindowMessagePump(MessagePumpFunction pump)
{
    g_WindowPump = pump;
}

void Run_ProcessMessages()
{
    if (g_QuitPosted)
    {
        g_QuitPosted = false;
        g_Running = 0;
        return;
    }
    if (g_WindowPump != nullptr && !g_WindowPump()) g_Running = 0;
}

void Run_PostQuit()
{
    g_QuitPosted = true;
}
