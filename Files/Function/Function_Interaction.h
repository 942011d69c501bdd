// The interaction built-ins: dialogs, error reports, file-name dialogs, the high-score table, splash and
// picture settings kept for compatibility, keyboard maps and checks, and input clearing.
#pragma once

#include "Files/Debug/Debug_NetworkInterface.h"

#include <cstdint>

void Function_Interaction_Init();

// Held around a modal dialog: the window leaves full screen first (a pending display reset is applied), and only
// then, while a debugger is connected, a worker answers it until the scope ends, so that the worker never runs
// beside the device's reset. When the worker has stopped, what the game's window was sent while the dialog was up
// is handled, so that the input clearing after the dialog drops it too. The texts the dialog shows are converted
// before the scope: that may run game code.
class ModalDialogScope
{
public:
    ModalDialogScope() = default;

private:
    struct WindowReady
    {
        WindowReady();
        ~WindowReady();
        WindowReady(const WindowReady&) = delete;
        WindowReady& operator=(const WindowReady&) = delete;
    };
    const WindowReady m_Window;
    const DebugDialogScope m_Debugger;
};

// Settings stored by the splash and picture built-ins; nothing in this build reads them.
struct SplashSettings
{
    char* caption = nullptr;
    bool fullscreen = false, border = true, top = false, main = true, cursor = true, interrupt = true,
         stopKey = true, stopMouse = true, adapt = true;
    int32_t width = 0, height = 0;
    int32_t colour = 0;
    double scale = 1.0;
    bool pictureFullscreen = false, pictureBorder = true;
    int32_t pictureBackground = 0;
};
extern SplashSettings g_SplashSettings;
// device_mouse_dbclick_enable's flag.
extern bool g_MouseDoubleClickEnabled;
