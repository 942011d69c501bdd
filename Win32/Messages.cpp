// The message pump of the main thread over the window layer's queue.
#include "Win32/Messages.h"

#include "Host/Window/Window.h"
#include "Win32/RunConfig.h"

void Run_ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
        {
            g_Running = 0;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The quit message goes to the thread's queue, which the main window's pump drains.
void Run_PostQuit()
{
    PostQuitMessage(0);
}
