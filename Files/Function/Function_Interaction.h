// The interaction built-ins: dialogs, error reports, file-name dialogs, the high-score table, splash and
// picture settings kept for compatibility, keyboard maps and checks, and input clearing.
#pragma once

#include <cstdint>

void Function_Interaction_Init();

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
