// The message pump of the main thread over the window layer's queue.
#include "Files/Base/Messages.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/ZVError.h"
#include "Host/Win32/CloseSignals.h"
#include "Host/Window/Window.h"

namespace
{
MessagePumpFunction g_WindowPump;

// Without a main window the thread's queue still carries the posted quit.
bool DrainQueue()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}
} // namespace

void Run_SetWindowMessagePump(MessagePumpFunction pump)
{
    g_WindowPump = pump;
}

void Run_ProcessMessages()
{
    // A debugger's watch may run on the link's worker while a dialog holds the main thread, whose window and
    // close requests these are: whatever built-in it calls, a watch pumps none of them.
    if (g_WatchEvaluation) return;
    if (!(g_WindowPump != nullptr ? g_WindowPump() : DrainQueue())) g_Running = 0;
    if (!g_StartingUp && Host_TakeCloseRequest()) g_Running = 0;
}

// The quit message goes to the thread's queue, which the main window's pump drains.
void Run_PostQuit()
{
    PostQuitMessage(0);
}
