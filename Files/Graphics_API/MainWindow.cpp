// The main window's caption, full-screen request and picture rectangle.
#include "Files/Graphics_API/MainWindow.h"

#include "Files/Base/Checked.h"
#include "Files/Base/RValue.h"
#include "Files/Base/Utf8.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Platform/MemoryManager.h"

#include <cmath>

namespace
{
char* s_pCaption;

int32_t Trunc(double v)
{
    return std::isfinite(v) ? Real_ClampInt32(v) : 0;
}
} // namespace

void Window_SetFullscreen(bool on)
{
    if (g_FullScreen == on) return;
    // A return to full screen asked for before the device left it (a leave and a return in one frame) keeps the
    // size the window goes back to: the back buffer still has the screen's.
    const bool deviceInFullScreen = g_pD3DDevice != nullptr && !g_PresentParams.Windowed;
    if (on && !deviceInFullScreen)
    {
        // The windowed size to return to: one the game asked for that no reset has carried out yet, else the
        // size the back buffer has.
        const bool requested = g_RequestedWidth > 0 && g_RequestedHeight > 0;
        g_PendingWidth = requested ? g_RequestedWidth : g_BackBufferWidth;
        g_PendingHeight = requested ? g_RequestedHeight : g_BackBufferHeight;
    }
    g_FullScreen = on;
    g_DisplayChangeCountdown = 1;
}

bool Window_GetFullscreen()
{
    return g_FullScreen;
}

void Window_SetCaption(const char* text, bool)
{
    // Copied before the old caption goes: the text may be the caption itself.
    char* caption = ZVStrDup(text != nullptr ? text : "");
    MemoryManager::Free(s_pCaption);
    s_pCaption = caption;
    if (g_hMainWindow == nullptr) return;
    SetWindowTextW(g_hMainWindow, Utf8_ToUtf16(s_pCaption).c_str());
}

const char* Window_GetCaption()
{
    return s_pCaption != nullptr ? s_pCaption : "";
}

// The size of the picture the window shows: the application surface's own while it exists, since a resize the
// game asks for is made by the next frame's drawing, and until then the last frame's picture is on the window.
int32_t Window_ApplicationWidth()
{
    int32_t width = 0, height = 0;
    AppSurface_DrawSize(&width, &height);
    return width > 0 ? width : g_BackBufferWidth > 0 ? g_BackBufferWidth : g_ClientWidth;
}

int32_t Window_ApplicationHeight()
{
    int32_t width = 0, height = 0;
    AppSurface_DrawSize(&width, &height);
    return height > 0 ? height : g_BackBufferHeight > 0 ? g_BackBufferHeight : g_ClientHeight;
}

void Window_GetApplicationRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    int32_t W = g_BackBufferWidth, H = g_BackBufferHeight;
    *left = 0;
    *top = 0;
    *right = W;
    *bottom = H;
    // The picture is letterboxed while the application surface is in use: a switch the game makes takes effect
    // with the next frame's drawing, and until then the picture on the window is the one the last frame copied.
    if (!g_KeepAspect || !AppSurface_InUse() || Window_ApplicationWidth() <= 0 || Window_ApplicationHeight() <= 0)
        return;
    float aw = float(Window_ApplicationWidth()), ah = float(Window_ApplicationHeight());
    float a = aw / ah;
    if (float(H) > float(W) / a)
    {
        float imageHeight = ah / aw * float(W);
        *top = Trunc((float(H) - imageHeight) / 2.0f);
        *bottom = Trunc(float(*top) + imageHeight);
    }
    else
    {
        float imageWidth = float(H) * a;
        *left = Trunc((float(W) - imageWidth) / 2.0f);
        *right = Trunc(float(*left) + imageWidth);
    }
}
