// Display, window and screen-capture built-ins: thin conversions over the display and window layers.
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Function/TextArgument.h"

#include "Files/Base/Checked.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Run/Run_Main.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>

using namespace GraphicsArgs;

namespace
{

// A number of the window and display groups, truncated and held to the range given. A text or script object that
// converts to no number is 0, as a real that is no number is, and not the low end of the range: a position there
// puts the window far off every screen.
int32_t HeldInt(const Args& a, int32_t i, int32_t low = INT32_MIN, int32_t high = INT32_MAX)
{
    const double value = a.Real(i);
    return std::isnan(value) ? 0 : Real_ClampInt32(value, low, high);
}

// A window or mouse position, truncated and held where the window's frame, caption and place on the screen can
// still be added to it or taken off it.
int32_t WindowPosition(const Args& a, int32_t i)
{
    return HeldInt(a, i, INT32_MIN / 2, INT32_MAX / 2);
}

// The display is the player's: a recording keeps what the game read of it (the game chooses its scale by it).
GRAPHICS_BUILTIN(F_DisplayGetWidth) { ZVSetReal(result, double(Replay_Int(REPLAY_DISPLAY, Display_GetWidth()))); }
GRAPHICS_BUILTIN(F_DisplayGetHeight) { ZVSetReal(result, double(Replay_Int(REPLAY_DISPLAY, Display_GetHeight()))); }
GRAPHICS_BUILTIN(F_DisplayGetColourDepth) { ZVSetReal(result, Display_GetColourDepth()); }
GRAPHICS_BUILTIN(F_DisplayGetFrequency) { ZVSetReal(result, Display_GetFrequency()); }
// No display here rotates.
GRAPHICS_BUILTIN(F_DisplayGetOrientation) { ZVSetReal(result, 0.0); }

// A refused mode still resets the device, so that what the game sees matches the device again. A reset frees
// every surface: asked for while the screen is drawn or while a surface is the target, it would take the surface
// being drawn into and what the frame drew there, so it waits for the next frame's start, where display changes
// are made.
void ModeChanged(RValue* result, bool changed)
{
    ZVSetBool(result, changed);
    if (Draw_ScreenInProgress() || Surface_StackDepth() > 0)
    {
        if (g_DisplayChangeCountdown == 0) g_DisplayChangeCountdown = 1;
        return;
    }
    Graphics_ResetDevice();
}

// A mode's size, rate or depth past the integer range, as a real or a 64-bit integer, is held at the range's end,
// which no mode has: an integer read would leave a real out of the mode (any value) and take a 64-bit integer's
// low word, a mode the game did not ask for.
int32_t ModeValue(const Args& a, int32_t i)
{
    return HeldInt(a, i);
}

GRAPHICS_BUILTIN(F_DisplaySetSize)
{
    Args a{argumentCount, arguments};
    ModeChanged(result, Display_SetSize(ModeValue(a, 0), ModeValue(a, 1)));
}

GRAPHICS_BUILTIN(F_DisplaySetColourDepth)
{
    Args a{argumentCount, arguments};
    ModeChanged(result, Display_SetColourDepth(ModeValue(a, 0)));
}

GRAPHICS_BUILTIN(F_DisplaySetFrequency)
{
    Args a{argumentCount, arguments};
    ModeChanged(result, Display_SetFrequency(ModeValue(a, 0)));
}

GRAPHICS_BUILTIN(F_DisplaySetAll)
{
    Args a{argumentCount, arguments};
    ModeChanged(result, Display_SetAll(ModeValue(a, 0), ModeValue(a, 1), ModeValue(a, 2), ModeValue(a, 3)));
}

GRAPHICS_BUILTIN(F_DisplayTestAll)
{
    Args a{argumentCount, arguments};
    ZVSetBool(result, Display_TestAll(ModeValue(a, 0), ModeValue(a, 1), ModeValue(a, 2), ModeValue(a, 3)));
}

GRAPHICS_BUILTIN(F_DisplayReset)
{
    Args a{argumentCount, arguments};
    Display_SetAntialias(a.Int(0) & 0xFF);
    Display_SetVSync(a.Bool(1));
    g_DisplayChangeCountdown = 1;
}

// A recorded or played-back run answers the pointer the frame's input holds, which its recording keeps, where the
// live pointer of a played-back run is wherever the player's mouse lies.
GRAPHICS_BUILTIN(F_DisplayMouseGetX)
{
    ZVSetReal(result, IO_RecordActive() || IO_PlaybackActive() ? IO_Current.cursorX : Display_MouseGetX());
}
GRAPHICS_BUILTIN(F_DisplayMouseGetY)
{
    ZVSetReal(result, IO_RecordActive() || IO_PlaybackActive() ? IO_Current.cursorY : Display_MouseGetY());
}

GRAPHICS_BUILTIN(F_DisplayMouseSet)
{
    Args a{argumentCount, arguments};
    Display_MouseSet(a.Int(0), a.Int(1));
}

GRAPHICS_BUILTIN(F_DrawEnableDrawEvent)
{
    Args a{argumentCount, arguments};
    g_AutomaticDraw = a.Bool(0) ? 1 : 0;
}

GRAPHICS_BUILTIN(F_DisplayGetVertexBufferMethod) { ZVSetReal(result, Run_GetVertexBufferMethod()); }

// A method that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32 bits) is no method, as
// any number other than 0, 1 or 2 is: the batch is flushed and nothing else changes.
GRAPHICS_BUILTIN(F_DisplaySetVertexBufferMethod)
{
    Args a{argumentCount, arguments};
    Batch_SetMethod(a.Index(0));
}

GRAPHICS_BUILTIN(F_DisplayGetAlternateSync) { ZVSetBool(result, g_AlternateSync); }

GRAPHICS_BUILTIN(F_DisplaySetAlternateSync)
{
    Args a{argumentCount, arguments};
    g_AlternateSync = a.Bool(0);
    g_DisplayChangeCountdown = 1;
}

GRAPHICS_BUILTIN(F_DrawEnableSwfAA)
{
    Args a{argumentCount, arguments};
    g_VectorAntiAlias = a.Bool(0);
}

GRAPHICS_BUILTIN(F_DrawSetSwfAALevel)
{
    Args a{argumentCount, arguments};
    float level = float(a.Real(0));
    if (!(level >= 0.0f)) level = 0.0f;
    if (level > 1.0f) level = 1.0f;
    g_VectorAntiAliasLevel = level;
}

GRAPHICS_BUILTIN(F_DrawGetSwfAALevel) { ZVSetReal(result, g_VectorAntiAliasLevel); }

// The window group.
GRAPHICS_BUILTIN(F_WindowNoEffect) {}
GRAPHICS_BUILTIN(F_WindowAlwaysZero) { ZVSetReal(result, 0.0); }
GRAPHICS_BUILTIN(F_WindowGetVisible) { ZVSetBool(result, IO_WindowVisible); }

GRAPHICS_BUILTIN(F_WindowSetFullscreen)
{
    Args a{argumentCount, arguments};
    Window_SetFullscreen(a.Bool(0));
}

GRAPHICS_BUILTIN(F_WindowGetFullscreen) { ZVSetBool(result, Window_GetFullscreen()); }

GRAPHICS_BUILTIN(F_WindowSetCaption)
{
    Args a{argumentCount, arguments};
    Window_SetCaptionDirect(a.String(0));
}

GRAPHICS_BUILTIN(F_WindowGetCaption)
{
    const char* caption = Window_GetCaption();
    ZVCreateString(result, caption != nullptr ? caption : "");
}

GRAPHICS_BUILTIN(F_WindowSetCursor)
{
    Args a{argumentCount, arguments};
    Window_SetCursor(a.Whole(0));
}

GRAPHICS_BUILTIN(F_WindowGetCursor) { ZVSetReal(result, Window_GetCursor()); }

GRAPHICS_BUILTIN(F_WindowSetColour)
{
    Args a{argumentCount, arguments};
    Window_SetColour(int32_t(a.Colour(0)));
}

GRAPHICS_BUILTIN(F_WindowGetColour) { ZVSetReal(result, double(uint32_t(Window_GetColour()))); }

// A size limit beyond the integer range, as a real or a 64-bit integer, is held at the range's end, where an
// integer read would give the lowest integer (no limit) or the low word (a limit of a few pixels).
int32_t WindowLimit(const Args& a, int32_t i)
{
    return HeldInt(a, i);
}

GRAPHICS_BUILTIN(F_WindowSetMinWidth)
{
    Args a{argumentCount, arguments};
    Window_SetMinWidth(WindowLimit(a, 0));
}

GRAPHICS_BUILTIN(F_WindowSetMaxWidth)
{
    Args a{argumentCount, arguments};
    Window_SetMaxWidth(WindowLimit(a, 0));
}

GRAPHICS_BUILTIN(F_WindowSetMinHeight)
{
    Args a{argumentCount, arguments};
    Window_SetMinHeight(WindowLimit(a, 0));
}

GRAPHICS_BUILTIN(F_WindowSetMaxHeight)
{
    Args a{argumentCount, arguments};
    Window_SetMaxHeight(WindowLimit(a, 0));
}

GRAPHICS_BUILTIN(F_WindowSetPosition)
{
    Args a{argumentCount, arguments};
    Window_SetPosition(WindowPosition(a, 0), WindowPosition(a, 1));
}

// A window side beyond half the integer range, as a real or a 64-bit integer past 32 bits too, is held there,
// where its frame can still be added to it (no device holds such a side: the reset that follows fails and keeps
// the back buffer); an integer read would drop it or take its low word as the side.
int32_t WindowSide(const Args& a, int32_t i)
{
    return HeldInt(a, i, INT32_MIN, INT32_MAX / 2);
}

GRAPHICS_BUILTIN(F_WindowSetSize)
{
    Args a{argumentCount, arguments};
    Window_SetSize(WindowSide(a, 0), WindowSide(a, 1));
}

GRAPHICS_BUILTIN(F_WindowSetRectangle)
{
    Args a{argumentCount, arguments};
    Window_SetRectangle(WindowPosition(a, 0), WindowPosition(a, 1), WindowSide(a, 2), WindowSide(a, 3));
}

GRAPHICS_BUILTIN(F_WindowCenter)
{
    RECT outer{};
    if (g_hMainWindow == nullptr || !GetWindowRect(g_hMainWindow, &outer)) return;
    const int32_t width = outer.right - outer.left;
    const int32_t height = outer.bottom - outer.top;
    SetWindowPos(g_hMainWindow, nullptr, (Display_GetWidth() - width) / 2, (Display_GetHeight() - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

GRAPHICS_BUILTIN(F_WindowGetX) { ZVSetReal(result, Window_GetX()); }
GRAPHICS_BUILTIN(F_WindowGetY) { ZVSetReal(result, Window_GetY()); }
GRAPHICS_BUILTIN(F_WindowGetWidth) { ZVSetReal(result, Window_GetWidth()); }
GRAPHICS_BUILTIN(F_WindowGetHeight) { ZVSetReal(result, Window_GetHeight()); }

GRAPHICS_BUILTIN(F_WindowGetVisibleRects)
{
    Args a{argumentCount, arguments};
    // Eight reals per monitor; a machine with more monitors than this reports the first ones.
    constexpr int32_t kCapacity = 8 * 16;
    double rects[kCapacity];
    const int32_t monitors = Window_GetVisibleRects(a.Real(0), a.Real(1), a.Real(2), a.Real(3), rects, kCapacity);
    const int32_t shown = monitors < 0 ? 0 : (monitors > kCapacity / 8 ? kCapacity / 8 : monitors);
    SetRealArray(result, rects, shown * 8);
}

GRAPHICS_BUILTIN(F_WindowMouseGetX) { ZVSetReal(result, Window_MouseGetX()); }
GRAPHICS_BUILTIN(F_WindowMouseGetY) { ZVSetReal(result, Window_MouseGetY()); }

GRAPHICS_BUILTIN(F_WindowMouseSet)
{
    Args a{argumentCount, arguments};
    Window_MouseSet(WindowPosition(a, 0), WindowPosition(a, 1));
}

// A view that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32 bits) is none, not view 0.
GRAPHICS_BUILTIN(F_WindowViewMouseGetX)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Window_ViewMouseGetX(a.Index(0)));
}

GRAPHICS_BUILTIN(F_WindowViewMouseGetY)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Window_ViewMouseGetY(a.Index(0)));
}

GRAPHICS_BUILTIN(F_WindowViewsMouseGetX) { ZVSetReal(result, Window_GetViewsMouseX(0)); }
GRAPHICS_BUILTIN(F_WindowViewsMouseGetY) { ZVSetReal(result, Window_GetViewsMouseY(0)); }

// Screen capture: the client size recorded at the start of the frame bounds what can be read.
void SaveScreen(const char* name, int64_t x, int64_t y, int64_t w, int64_t h)
{
    if (name == nullptr) return;
    if (x < 0)
    {
        w += x;
        x = 0;
    }
    if (y < 0)
    {
        h += y;
        y = 0;
    }
    if (x + w > g_ClientWidth) w = g_ClientWidth - x;
    if (y + h > g_ClientHeight) h = g_ClientHeight - y;
    if (w <= 0 || h <= 0) return;
    // Clipped to the client area, every value now fits 32 bits.
    int32_t readWidth = int32_t(w), readHeight = int32_t(h);
    auto* pixels = static_cast<uint8_t*>(
        Graphics_ReadBackBuffer(g_ClientWidth, g_ClientHeight, int32_t(x), int32_t(y), &readWidth, &readHeight));
    if (pixels == nullptr) return;
    if (readWidth > 0 && readHeight > 0)
    {
        // Captures are always opaque, whatever alpha the back buffer holds.
        const size_t count = size_t(readWidth) * size_t(readHeight);
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t* p = pixels + i * 4;
            const uint8_t blue = p[0];
            p[0] = p[2];
            p[2] = blue;
            p[3] = 255;
        }
        write_png_file(name, pixels, readWidth, readHeight);
    }
    MemoryManager::Free(pixels);
}

GRAPHICS_BUILTIN(F_ScreenSave)
{
    Args a{argumentCount, arguments};
    SaveScreen(a.String(0), 0, 0, g_ClientWidth, g_ClientHeight);
}

// The rectangle is clipped in 64 bits: a side beyond the integer range, as a real or a 64-bit integer, reaches
// the edge, where an integer read would give the lowest integer or the low word.
int64_t CaptureSide(const Args& a, int32_t i)
{
    return HeldInt(a, i);
}

// The name is copied before the sides are converted: a script object's valueOf, run by a conversion, may free
// the text the game's variable held.
GRAPHICS_BUILTIN(F_ScreenSavePart)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 0);
    const int64_t x = CaptureSide(a, 1), y = CaptureSide(a, 2), w = CaptureSide(a, 3), h = CaptureSide(a, 4);
    SaveScreen(name.Get(), x, y, w, h);
}

} // namespace

void Window_SetCaptionDirect(const char* text)
{
    Window_SetCaption(text != nullptr ? text : "", false);
}

void GraphicsFunctions_AddDisplay()
{
    Function_Add("display_get_width", F_DisplayGetWidth, 0, false);
    Function_Add("display_get_height", F_DisplayGetHeight, 0, false);
    Function_Add("display_get_colordepth", F_DisplayGetColourDepth, 0, false);
    Function_Add("display_get_frequency", F_DisplayGetFrequency, 0, false);
    Function_Add("display_get_orientation", F_DisplayGetOrientation, 0, false);
    Function_Add("display_set_size", F_DisplaySetSize, 2, true);
    Function_Add("display_set_colordepth", F_DisplaySetColourDepth, 1, true);
    Function_Add("display_set_frequency", F_DisplaySetFrequency, 1, true);
    Function_Add("display_set_all", F_DisplaySetAll, 4, true);
    Function_Add("display_test_all", F_DisplayTestAll, 4, true);
    Function_Add("display_reset", F_DisplayReset, 1, true);
    Function_Add("display_mouse_get_x", F_DisplayMouseGetX, 0, false);
    Function_Add("display_mouse_get_y", F_DisplayMouseGetY, 0, false);
    Function_Add("display_mouse_set", F_DisplayMouseSet, 2, false);
    Function_Add("draw_enable_drawevent", F_DrawEnableDrawEvent, 1, false);
    Function_Add("display_get_windows_vertex_buffer_method", F_DisplayGetVertexBufferMethod, 0, false);
    Function_Add("display_set_windows_vertex_buffer_method", F_DisplaySetVertexBufferMethod, 1, false);
    Function_Add("display_get_windows_alternate_sync", F_DisplayGetAlternateSync, 0, false);
    Function_Add("display_set_windows_alternate_sync", F_DisplaySetAlternateSync, 1, false);
}

void GraphicsFunctions_AddVectorAntiAlias()
{
    Function_Add("draw_enable_swf_aa", F_DrawEnableSwfAA, 1, true);
    Function_Add("draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1, true);
    Function_Add("draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0, true);
}

void GraphicsFunctions_AddWindow()
{
    Function_Add("window_set_visible", F_WindowNoEffect, 1, false);
    Function_Add("window_get_visible", F_WindowGetVisible, 0, false);
    Function_Add("window_set_fullscreen", F_WindowSetFullscreen, 1, false);
    Function_Add("window_get_fullscreen", F_WindowGetFullscreen, 0, false);
    Function_Add("window_set_showborder", F_WindowNoEffect, 1, false);
    Function_Add("window_set_showicons", F_WindowNoEffect, 1, false);
    Function_Add("window_set_stayontop", F_WindowNoEffect, 1, false);
    Function_Add("window_set_sizeable", F_WindowNoEffect, 1, false);
    Function_Add("window_get_showborder", F_WindowAlwaysZero, 0, false);
    Function_Add("window_get_showicons", F_WindowAlwaysZero, 0, false);
    Function_Add("window_get_stayontop", F_WindowAlwaysZero, 0, false);
    Function_Add("window_get_sizeable", F_WindowAlwaysZero, 0, false);
    Function_Add("window_set_caption", F_WindowSetCaption, 1, false);
    Function_Add("window_get_caption", F_WindowGetCaption, 0, false);
    Function_Add("window_set_cursor", F_WindowSetCursor, 1, false);
    Function_Add("window_get_cursor", F_WindowGetCursor, 0, false);
    Function_Add("window_set_color", F_WindowSetColour, 1, false);
    Function_Add("window_set_colour", F_WindowSetColour, 1, false);
    Function_Add("window_get_color", F_WindowGetColour, 0, false);
    Function_Add("window_get_colour", F_WindowGetColour, 0, false);
    Function_Add("window_set_min_width", F_WindowSetMinWidth, 1, false);
    Function_Add("window_set_max_width", F_WindowSetMaxWidth, 1, false);
    Function_Add("window_set_min_height", F_WindowSetMinHeight, 1, false);
    Function_Add("window_set_max_height", F_WindowSetMaxHeight, 1, false);
    Function_Add("window_set_position", F_WindowSetPosition, 2, false);
    Function_Add("window_set_size", F_WindowSetSize, 2, false);
    Function_Add("window_set_rectangle", F_WindowSetRectangle, 4, false);
    Function_Add("window_center", F_WindowCenter, 0, false);
    Function_Add("window_default", F_WindowNoEffect, 0, false);
    Function_Add("window_get_x", F_WindowGetX, 0, false);
    Function_Add("window_get_y", F_WindowGetY, 0, false);
    Function_Add("window_get_width", F_WindowGetWidth, 0, false);
    Function_Add("window_get_height", F_WindowGetHeight, 0, false);
    Function_Add("window_get_visible_rects", F_WindowGetVisibleRects, 4, false);
    Function_Add("window_mouse_get_x", F_WindowMouseGetX, 0, false);
    Function_Add("window_mouse_get_y", F_WindowMouseGetY, 0, false);
    Function_Add("window_mouse_set", F_WindowMouseSet, 2, false);
    Function_Add("window_view_mouse_get_x", F_WindowViewMouseGetX, 1, false);
    Function_Add("window_view_mouse_get_y", F_WindowViewMouseGetY, 1, false);
    Function_Add("window_view_mouse_set", F_WindowNoEffect, 3, false);
    Function_Add("window_views_mouse_get_x", F_WindowViewsMouseGetX, 0, false);
    Function_Add("window_views_mouse_get_y", F_WindowViewsMouseGetY, 0, false);
    Function_Add("window_views_mouse_set", F_WindowNoEffect, 2, false);
}

void GraphicsFunctions_AddScreenCapture()
{
    Function_Add("screen_save", F_ScreenSave, 1, false);
    Function_Add("screen_save_part", F_ScreenSavePart, 5, false);
}
