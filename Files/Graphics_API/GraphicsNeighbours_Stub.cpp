// Least stand-ins for the neighbours of the device layer that have not landed (surfaces, vertex buffers,
// readback, input, window built-ins, gamepads, pause event, profiler, debug overlay); owners delete theirs.
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsNeighbours.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
std::string s_Caption;
}

void VertexBuffer_FreeAll() {}
void IO_OnKeyDown(int32_t, int32_t) {}
void IO_OnKeyUp(int32_t) {}
void IO_OnChar(int32_t) {}
void IO_OnMouseDown(int32_t, int32_t, int32_t) {}
void IO_OnMouseUp(int32_t, int32_t, int32_t) {}
void IO_OnWheelUp(bool* handled)
{
    *handled = true;
}
void IO_OnWheelDown(bool* handled)
{
    *handled = true;
}
void IO_SetPendingMousePosition(int32_t, int32_t) {}
void Gamepad_Scan() {}

void Window_SetFullscreen(bool on)
{
    if (g_FullScreen == on) return;
    if (on)
    {
        g_PendingWidth = g_BackBufferWidth;
        g_PendingHeight = g_BackBufferHeight;
    }
    g_FullScreen = on;
    g_DisplayChangeCountdown = 1;
}

void Window_SetCaption(const char* text, bool)
{
    s_Caption = text ? text : "";
    if (g_hMainWindow)
    {
        std::u16string wide;
        for (const char* p = s_Caption.c_str(); *p; ++p)
            wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
        SetWindowTextW(g_hMainWindow, wide.c_str());
    }
}

const char* Window_GetCaption()
{
    return s_Caption.c_str();
}

void OS_RequestPauseEvent() {}
void DebugOverlay_Init() {}
void DebugOverlay_BeginFrame() {}
void DebugOverlay_EndFrame() {}
void DebugOverlay_ReportFPS() {}
