// The window layer over the main window of the display layer, the view-mouse mapping and the system
// built-ins (priority, clipboard, handles, title).
#include "Files/IO/Graphics_Window.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Utf8.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/MainWindow.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/IO/IO_Main.h"
#include "Host/Win32/Priority.h"
#include "Host/Window/Clipboard.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Wraps the main window for the game and converts points between window and room. Position, cursor
// and title act on the window at once, while a new size is recorded as a request and carried out
// by a later display change. Each view's port and room rectangle sit in g_ViewMouse; the mapping
// functions read them there and take the letterbox and scaling into account on the way from mouse
// to room. The F_ functions at the end take script arguments and pass them on to the system.
int32_t s_CursorConstant;
// -1 means that no base size was set, and the getters then answer the window's own size.
int32_t s_BaseWidth = -1, s_BaseHeight = -1;

// The scale is used as a divisor, so zero, infinity and NaN are replaced by 1.
float PortScale(float scale)
{
    return std::isfinite(scale) && scale != 0.0f ? scale : 1.0f;
}

// Rounds to the nearest integer, halves to even, as the mapping's results are rounded.
int32_t RoundEven(double v)
{
    if (!std::isfinite(v)) return 0;
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    v = std::nearbyint(v);
    // The limits are tested before the cast, because converting a double outside the int32_t range
    // is undefined.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return int32_t(-2147483647 - 1);
    return int32_t(v);
}

// Whether a room coordinate lies in a view's span, from its start (shown at the port's first pixel) over its
// size; a negative size shows the span mirrored, from the start back.
bool InViewSpan(double p, double start, double size)
{
    // The start belongs to the span and the end does not, so views side by side never both claim
    // their shared edge: 100 with size 50 holds 100 but not 150. With size -50 it runs from 100
    // down to just above 50.
    return size >= 0 ? start <= p && p < start + size : start + size < p && p <= start;
}

int32_t Trunc(double v)
{
    return std::isfinite(v) ? Real_ClampInt32(v) : 0;
}

// Cursor constant to the display layer's cursor table (arrow, none, cross, I-beam, NE-SW, N-S, NW-SE, W-E,
// up arrow, wait, hand, no, app-starting, help, size-all).
// A screen coordinate held far beyond any desktop but well inside 32 bits, so that the window system's own
// sums with frames, captions and sizes never overflow.
constexpr int64_t kScreenLimit = 1 << 24;
int32_t ScreenCoordinate(int64_t value)
{
    return int32_t(std::clamp(value, -kScreenLimit, kScreenLimit));
}

// Several constants share a slot: -12 and -21 both give the hand, and -13 to -18 all give slot 11.
// An unknown constant gives -1, which the caller must not use as an index.
int32_t CursorSlot(int32_t constant)
{
    switch (constant)
    {
    case 0:
    case -2:
        return 0;
    case -1:
    case -5:
        return 1;
    case -3:
        return 2;
    case -4:
        return 3;
    case -6:
        return 4;
    case -7:
        return 5;
    case -8:
        return 6;
    case -9:
        return 7;
    case -10:
        return 8;
    case -11:
        return 9;
    case -12:
    case -21:
        return 10;
    case -19:
        return 12;
    case -20:
        return 13;
    case -22:
        return 14;
    default:
        return constant >= -18 && constant <= -13 ? 11 : -1;
    }
}
} // namespace

// Puts the remembered values back to "not set" between games; the window itself is not touched
// here.
void Window_ResetForGame()
{
    s_CursorConstant = 0;
    s_BaseWidth = s_BaseHeight = -1;
    g_WindowMinWidth = g_WindowMaxWidth = g_WindowMinHeight = g_WindowMaxHeight = -1;
}

// Places the client area, not the outer frame, at the given point, so the borders and caption are
// subtracted first. With an outer width of 816, a client width of 800 and a caption of 23, a y of
// 100 puts the outer top at 100 - 8 - 23 = 69.
void Window_SetPosition(int32_t x, int32_t y)
{
    if (g_hMainWindow == nullptr) return;
    RECT outer{}, client{};
    if (!GetWindowRect(g_hMainWindow, &outer) || !GetClientRect(g_hMainWindow, &client)) return;
    // Half the extra width is one side border, and the same thickness is taken for the top. The
    // 64-bit sums keep extreme positions from overflowing before they are clamped.
    const int64_t frame = ((int64_t(outer.right) - outer.left) - client.right) / 2;
    // WS_CAPTION is made of two style bits, one of them WS_BORDER, so the whole mask is compared:
    // a window with a thin border alone has no caption.
    bool borderless = (GetWindowLongW(g_hMainWindow, GWL_STYLE) & WS_CAPTION) != WS_CAPTION;
    const int64_t caption = borderless ? 0 : GetSystemMetrics(SM_CYCAPTION);
    SetWindowPos(g_hMainWindow, nullptr, ScreenCoordinate(x - frame), ScreenCoordinate(y - frame - caption), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// Answers the screen position of the client area's corner, the same point Window_SetPosition
// takes; 0 also stands for a missing window.
int32_t Window_GetX()
{
    POINT p{0, 0};
    if (g_hMainWindow == nullptr || !ClientToScreen(g_hMainWindow, &p)) return 0;
    return p.x;
}

int32_t Window_GetY()
{
    POINT p{0, 0};
    if (g_hMainWindow == nullptr || !ClientToScreen(g_hMainWindow, &p)) return 0;
    return p.y;
}

int32_t Window_GetWidth()
{
    RECT r{};
    if (g_hMainWindow == nullptr || !GetClientRect(g_hMainWindow, &r))
    {
        RunnerConsole.Output("GetClientRect failed\n");
        return 0;
    }
    return r.right - r.left;
}

int32_t Window_GetHeight()
{
    RECT r{};
    if (g_hMainWindow == nullptr || !GetClientRect(g_hMainWindow, &r)) return 0;
    return r.bottom - r.top;
}

// Does not resize anything itself: it stores the request and starts the countdown to a display
// change. Sizes of zero or less are ignored.
void Window_SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    g_RequestedWidth = width;
    g_RequestedHeight = height;
    if (g_FullScreen)
    {
        // The windowed size to return to: a reset made in full screen before leaving it takes the request.
        g_PendingWidth = width;
        g_PendingHeight = height;
        return;
    }
    RECT r{};
    // The client area already has this size, so no display change is started; the request above
    // has still been noted.
    if (g_hMainWindow != nullptr && GetClientRect(g_hMainWindow, &r) && r.right == width && r.bottom == height)
        return;
    // Restarting at 10 merges a run of calls into one change: 0 or 7 becomes 10. A longer wait,
    // such as 25, is not cut short, and a count of 1 is left to finish.
    if (g_DisplayChangeCountdown <= 10 && g_DisplayChangeCountdown != 1) g_DisplayChangeCountdown = 10;
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // The next display change keeps the game's position instead of centring the window.
    g_UserResize = true;
}

// The four limits are stored as given; -1 is their value after Window_ResetForGame.
void Window_SetMinWidth(int32_t size)
{
    g_WindowMinWidth = size;
}
void Window_SetMaxWidth(int32_t size)
{
    g_WindowMaxWidth = size;
}
void Window_SetMinHeight(int32_t size)
{
    g_WindowMinHeight = size;
}
void Window_SetMaxHeight(int32_t size)
{
    g_WindowMaxHeight = size;
}

int32_t Window_GetBaseWidth()
{
    return s_BaseWidth >= 0 ? s_BaseWidth : g_WindowWidth;
}

int32_t Window_GetBaseHeight()
{
    return s_BaseHeight >= 0 ? s_BaseHeight : g_WindowHeight;
}

void Window_SetBaseSize(int32_t width, int32_t height)
{
    s_BaseWidth = width;
    s_BaseHeight = height;
}

void Window_SetCursor(int32_t cursor)
{
    s_CursorConstant = cursor;
    g_CurrentCursorConstant = cursor;
    int32_t slot = CursorSlot(cursor);
    // An unknown constant is remembered for Window_GetCursor but leaves the cursor on screen as it
    // was.
    if (slot < 0) return;
    g_CurrentCursor = g_Cursors[slot];
    // With the cursor hidden by the options the choice is still kept in g_CurrentCursor, just not
    // shown.
    if (g_Options.showCursor) SetCursor(g_CurrentCursor);
}

int32_t Window_GetCursor()
{
    return s_CursorConstant;
}

// The screen draw clears the window and the view area with the colour, always opaque.
void Window_SetColour(int32_t colour)
{
    g_WindowColour = (uint32_t(colour) & 0xFFFFFFu) | 0xFF000000u;
}

int32_t Window_GetColour()
{
    // Drops the opaque alpha that Window_SetColour added, so 0x123456 is stored as 0xFF123456 and
    // read back as 0x123456.
    return int32_t(g_WindowColour & 0xFFFFFFu);
}

// Writes eight numbers per monitor: the part of the given rectangle on it, then the monitor's own
// rectangle. A rectangle from x 1800 to 2100 over two monitors 1920 wide, side by side, gives 1800
// to 1920 and 1920 to 2100.
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, double* out, int32_t capacity)
{
    ZV_ASSERT(out != nullptr, "the monitor rectangles have somewhere to go");
    for (int32_t i = 0; i < g_AdapterCount; ++i)
    {
        // A monitor whose eight numbers do not fit is skipped whole, yet it still counts in the
        // result, so a caller can tell how much room is needed.
        if ((i + 1) * 8 > capacity) continue;
        double* r = out + i * 8;
        // Zeros first: a monitor the rectangle misses keeps four zeros before its own rectangle,
        // and one without a size keeps eight.
        std::fill(r, r + 8, 0.0);
        const DisplayAdapter& a = g_pAdapters[i];
        // The desktop has no task bars here: a monitor's work area is its whole rectangle.
        if (a.width <= 0 || a.height <= 0) continue;
        const double left = a.x, top = a.y, right = double(a.x) + a.width, bottom = double(a.y) + a.height;
        // The comparisons are strict, so a rectangle that just touches a monitor's edge has no
        // part on it.
        if (x2 > left && x1 < right && y2 > top && y1 < bottom)
        {
            r[0] = std::max(x1, left);
            r[1] = std::max(y1, top);
            r[2] = std::min(x2, right);
            r[3] = std::min(y2, bottom);
        }
        r[4] = left;
        r[5] = top;
        r[6] = right;
        r[7] = bottom;
    }
    return g_AdapterCount;
}

void Window_MouseSet(int32_t x, int32_t y)
{
    // Without the focus the pointer belongs to another window and is not moved.
    if (g_hMainWindow == nullptr || !Window_HasFocus()) return;
    POINT p{ScreenCoordinate(x), ScreenCoordinate(y)};
    // When the conversion fails, the outer window's corner serves as the origin instead.
    if (!ClientToScreen(g_hMainWindow, &p))
    {
        RECT r{};
        GetWindowRect(g_hMainWindow, &r);
        p = {ScreenCoordinate(int64_t(r.left) + x), ScreenCoordinate(int64_t(r.top) + y)};
    }
    SetCursorPos(p.x, p.y);
}

int32_t Window_MouseGetX()
{
    return IO_RawMouseX[0];
}

int32_t Window_MouseGetY()
{
    return IO_RawMouseY[0];
}

double Window_ViewMouseGetX(int32_t view)
{
    int32_t l, t, r, b;
    Window_GetApplicationRect(&l, &t, &r, &b);
    // These zeros are the answer for a view that is not in use, because ViewMouse_WindowToRoom
    // then leaves its outputs alone.
    int32_t x = 0, y = 0;
    ViewMouse_WindowToRoom(view, IO_RawMouseX[0] - l, IO_RawMouseY[0] - t, &x, &y);
    return x;
}

double Window_ViewMouseGetY(int32_t view)
{
    int32_t l, t, r, b;
    Window_GetApplicationRect(&l, &t, &r, &b);
    int32_t x = 0, y = 0;
    ViewMouse_WindowToRoom(view, IO_RawMouseX[0] - l, IO_RawMouseY[0] - t, &x, &y);
    return y;
}

double Window_GetViewsMouseX(int32_t device)
{
    int32_t x = 0, y = 0;
    Window_DeviceMouseToRoom(&x, &y, device);
    return x;
}

double Window_GetViewsMouseY(int32_t device)
{
    int32_t x = 0, y = 0;
    Window_DeviceMouseToRoom(&x, &y, device);
    return y;
}

// Writes the rounded input first, so an unknown, unused or empty view returns the point unchanged.
// For a view at 100, 320 wide, on a port at 0, 640 wide, room x 260 gives 160 * 640 / 320 = 320.
// The result is in port units: neither the letterbox offset nor the port scale is applied.
void Window_RoomToWindow(int32_t view, float x, float y, int32_t* outX, int32_t* outY)
{
    *outX = RoundEven(x);
    *outY = RoundEven(y);
    if (view < 0 || view >= VIEW_MOUSE_ENTRIES) return;
    const ViewMouseEntry& e = g_ViewMouse[view];
    if (!e.inUse || e.viewW == 0 || e.viewH == 0) return;
    // Angles this small count as no turn, which spares the trigonometry and its rounding.
    if (std::fabs(e.angle) < 0.01f)
    {
        *outX = RoundEven(e.portX + (double(x) - e.viewX) * e.portW / e.viewW);
        *outY = RoundEven(e.portY + (double(y) - e.viewY) * e.portH / e.viewH);
        return;
    }
    // The view is turned about its centre in room units and then stretched onto its port, as the screen draw and the
    // mouse mapping take it: turning after the stretch would put a view of another aspect than its port elsewhere.
    double a = Graphics_AngleWithinTurn(e.angle) * M_PI / 180.0;
    // Distances from the view's centre, the point of the turn. At 90 degrees a point 10 to the
    // right (10, 0) becomes (0, -10) before the stretch onto the port.
    double ex = double(x) - e.viewX - e.viewW / 2.0, ey = double(y) - e.viewY - e.viewH / 2.0;
    *outX = RoundEven(e.portX + e.portW / 2.0 + (std::cos(a) * ex + std::sin(a) * ey) * e.portW / e.viewW);
    *outY = RoundEven(e.portY + e.portH / 2.0 + (-std::sin(a) * ex + std::cos(a) * ey) * e.portH / e.viewH);
}

bool Window_HasFocus()
{
    return g_HasFocus;
}

// Activity and focus are one and the same flag here.
bool Window_IsActive()
{
    return g_HasFocus;
}

void Window_GetGUIMatrix(float* matrix)
{
    D3DMATRIX view, inverse;
    float xs, ys, xo, yo;
    GUI_ComputeTransform(&view, &inverse, &xs, &ys, &xo, &yo);
    // The caller gets the inverse transform and must have room for 16 floats; the other results
    // are dropped.
    std::memcpy(matrix, &inverse, sizeof(float) * 16);
}

void ViewMouse_Set(int32_t index, float portX, float portY, float portW, float portH, float viewX, float viewY,
                   float viewW, float viewH, float angle, int32_t surfaceId)
{
    if (index < 0 || index >= VIEW_MOUSE_ENTRIES) return;
    ViewMouseEntry& e = g_ViewMouse[index];
    // Counted only when the slot was free, so setting a view again does not raise g_ViewMouseCount
    // twice.
    if (!e.inUse) ++g_ViewMouseCount;
    // The entry holds the view's rectangle before the port's, the reverse of the parameter order;
    // a swap here would compile without complaint.
    e = {1, viewX, viewY, viewW, viewH, portX, portY, portW, portH, angle, surfaceId};
}

// Only the flag is dropped and the old rectangles stay behind, so readers must test inUse first.
// Clearing a free slot does not lower the count again.
void ViewMouse_Clear(int32_t index)
{
    if (index < 0 || index >= VIEW_MOUSE_ENTRIES) return;
    if (g_ViewMouse[index].inUse) --g_ViewMouseCount;
    g_ViewMouse[index].inUse = 0;
}

// Takes a point measured from the application rectangle's corner, not the client area's; callers
// subtract the letterbox first. For an invalid or unused view, or a port without width or height,
// the outputs are not written, so callers must preset them.
void ViewMouse_WindowToRoom(int32_t view, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY)
{
    if (view < 0 || view >= VIEW_MOUSE_ENTRIES) return;
    const ViewMouseEntry& e = g_ViewMouse[view];
    if (!e.inUse || e.portW == 0 || e.portH == 0) return;
    int32_t l, t, r, b;
    Window_GetApplicationRect(&l, &t, &r, &b);
    // The letterbox is taken off both sides: a client width of 1920 with a left edge of 240 leaves
    // 1440. With an application width of 720 and a port scale of 1, fx is 0.5, so x 400 becomes
    // 200. On a port at 0, 640 wide, showing a view at 100, 320 wide, that is room x 100 + 200 *
    // 320 / 640 = 200.
    double spanX = double(g_ClientWidth) - 2.0 * l, spanY = double(g_ClientHeight) - 2.0 * t;
    // A window with no client area has nothing to scale from: take the pixels as they are.
    double fx = spanX > 0 ? double(Window_ApplicationWidth()) / spanX / PortScale(g_PortScaleX) : 1.0;
    double fy = spanY > 0 ? double(Window_ApplicationHeight()) / spanY / PortScale(g_PortScaleY) : 1.0;
    // A port the game placed near an end of the 32-bit range lies further from the point than 32 bits hold.
    const int64_t px = int64_t(Trunc(fx * x)) - Trunc(e.portX);
    const int64_t py = int64_t(Trunc(fy * y)) - Trunc(e.portY);
    double dx = double(px) * e.viewW / e.portW, dy = double(py) * e.viewH / e.portH;
    if (std::fabs(e.angle) < 0.01f)
    {
        *roomX = RoundEven(e.viewX + dx);
        *roomY = RoundEven(e.viewY + dy);
        return;
    }
    // The negated angle undoes the turn of Window_RoomToWindow: at 90 degrees (0, -10) from the
    // centre goes back to (10, 0).
    double a = -Graphics_AngleWithinTurn(e.angle) * M_PI / 180.0;
    double ex = dx - e.viewW / 2.0, ey = dy - e.viewH / 2.0;
    *roomX = RoundEven(e.viewX + e.viewW / 2.0 + std::cos(a) * ex + std::sin(a) * ey);
    *roomY = RoundEven(e.viewY + e.viewH / 2.0 - std::sin(a) * ex + std::cos(a) * ey);
}

// Lets this layer ask about the running room. Either pointer may be null and is tested before the
// call; without ViewInWindow no view counts, and the mapping over the whole room is used.
WindowRoomHooks g_WindowRoomHooks;

// Finds the view under a window point and answers the room position in it. Views are tried from
// the highest index down, so where ports overlap the higher one wins. Without a view that counts,
// the point is scaled over the whole room.
void ViewMouse_WindowToRoomViews(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY)
{
    int32_t l, t, r, b;
    Window_GetApplicationRect(&l, &t, &r, &b);
    const bool room = Run_Room != nullptr;
    auto counts = [](int32_t i)
    { return g_ViewMouse[i].inUse && g_WindowRoomHooks.ViewInWindow != nullptr && g_WindowRoomHooks.ViewInWindow(i); };
    if (room)
    {
        bool any = false;
        for (int32_t i = VIEW_MOUSE_ENTRIES - 1; i >= 0; --i)
        {
            if (!counts(i)) continue;
            any = true;
            const ViewMouseEntry& e = g_ViewMouse[i];
            // A view whose port covers no pixel (empty, or of a negative side) shows nothing in the window: it has
            // no result of its own to hold against its rectangle.
            if (!(e.portW > 0 && e.portH > 0)) continue;
            ViewMouse_WindowToRoom(i, x - l, y - t, roomX, roomY);
            // The mapping works for points outside the port too, so checking the result against
            // the view's rectangle tells whether the point really lies in this view.
            if (InViewSpan(*roomX, e.viewX, e.viewW) && InViewSpan(*roomY, e.viewY, e.viewH)) return;
        }
        // No view held the point, so the result of the last one mapped, the lowest index with a
        // real port, stands. If none had a real port, the outputs keep what the caller put there.
        if (any) return;
    }
    double spanX = double(g_ClientWidth) - 2.0 * l, spanY = double(g_ClientHeight) - 2.0 * t;
    int32_t width = 0, height = 0;
    if (room && g_WindowRoomHooks.Size != nullptr) g_WindowRoomHooks.Size(&width, &height);
    // A room 1000 wide over a span of 500 gives a factor of 2, so 50 pixels in is room x 100.
    // Without a room or a span the pixels are kept.
    double fx = room && spanX > 0 ? double(width) / spanX : 1.0;
    double fy = room && spanY > 0 ? double(height) / spanY : 1.0;
    *roomX = Trunc(double(x - l) * fx);
    *roomY = Trunc(double(y - t) * fy);
}

void Window_DeviceMouseToRoom(int32_t* x, int32_t* y, int32_t device)
{
    // An index outside the device arrays gives 0, 0 instead of reading past them.
    if (device < 0 || device >= IO_MOUSE_DEVICES)
    {
        *x = *y = 0;
        return;
    }
    Window_PointToRoom(IO_RawMouseX[device], IO_RawMouseY[device], x, y);
}

void Window_PointToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY)
{
    if (Run_Room != nullptr)
        ViewMouse_WindowToRoomViews(x, y, roomX, roomY);
    else
    {
        // Without a room the position still loses the letterbox, so that it lines up with the image.
        int32_t l, t, r, b;
        Window_GetApplicationRect(&l, &t, &r, &b);
        *roomX = x - l;
        *roomY = y - t;
    }
}

// Rewrites '#' as a carriage return and "\#" as a plain '#', and answers the length in characters,
// not bytes. The text never grows, so the write position cannot overtake the read position and the
// buffer is always large enough.
int32_t Text_HashToNewline(char* text)
{
    ZV_ASSERT(text != nullptr, "a text is given to be rewritten in place");
    char* out = text;
    int32_t count = 0;
    for (const char* p = text; *p != 0; ++p)
    {
        if (*p == '#')
        {
            // Looks at what was written last, not at the input. In "a\#b" the backslash is already
            // out and counted, so it is replaced without counting again: "a#b", 3 characters.
            if (out > text && out[-1] == '\\')
                out[-1] = '#';
            else
            {
                *out++ = 13;
                ++count;
            }
            continue;
        }
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
        // letter counts once.
        if ((uint8_t(*p) & 0xC0) != 0x80) ++count;
        *out++ = *p;
    }
    *out = 0;
    return count;
}

void F_SetProgramPriority(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The nearest whole number decides, so 1.6 acts as 2; a missing argument means 0, normal
    // priority.
    int32_t priority = count > 0 ? Real_ClampInt32(std::round(ZVGetReal(arguments, 0))) : 0;
    DWORD processClass = NORMAL_PRIORITY_CLASS;
    int threadPriority = THREAD_PRIORITY_NORMAL;
    // Only 2, 3 and -3 change the process class. The others leave it at normal, so going from 3 to
    // 1 also takes the process out of the realtime class.
    switch (priority)
    {
    case 1:
        threadPriority = THREAD_PRIORITY_ABOVE_NORMAL;
        break;
    case 2:
        processClass = HIGH_PRIORITY_CLASS;
        threadPriority = THREAD_PRIORITY_HIGHEST;
        break;
    case 3:
        processClass = REALTIME_PRIORITY_CLASS;
        threadPriority = THREAD_PRIORITY_TIME_CRITICAL;
        break;
    case -3:
        processClass = IDLE_PRIORITY_CLASS;
        threadPriority = THREAD_PRIORITY_IDLE;
        break;
    case -2:
        threadPriority = THREAD_PRIORITY_LOWEST;
        break;
    case -1:
        threadPriority = THREAD_PRIORITY_BELOW_NORMAL;
        break;
    default:
        break;
    }
    SetPriorityClass(GetCurrentProcess(), processClass);
    // This affects the calling thread alone, while the class above covers the whole process.
    SetThreadPriority(GetCurrentThread(), threadPriority);
    RValue_SetUndefined(result);
}

void F_ClipboardHasText(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = 0;
    result->val = IsClipboardFormatAvailable(CF_TEXT) ? 1.0 : 0.0;
}

// Converts the clipboard's UTF-16 text to UTF-8. If the clipboard cannot be opened or holds no
// text, the result is an empty string.
void F_ClipboardGetText(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    std::string text;
    if (OpenClipboard(g_hMainWindow))
    {
        if (const auto* wide = static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT)))
        {
            for (const WCHAR* p = wide; *p != 0; ++p)
            {
                uint32_t c = *p;
                // Two surrogates make one character: D83D DE00 gives 0x1F600, written as F0 9F 98
                // 80. Looking one unit ahead stays within the text, as its closing zero fails the
                // test.
                if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
                {
                    c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
                    ++p;
                }
                // The size of the code point sets the number of bytes: 0xE9 takes two, C3 A9, and
                // 0x20AC takes three, E2 82 AC.
                if (c < 0x80)
                    text += char(c);
                else if (c < 0x800)
                {
                    text += char(0xC0 | (c >> 6));
                    text += char(0x80 | (c & 0x3F));
                }
                else if (c < 0x10000)
                {
                    text += char(0xE0 | (c >> 12));
                    text += char(0x80 | ((c >> 6) & 0x3F));
                    text += char(0x80 | (c & 0x3F));
                }
                else
                {
                    text += char(0xF0 | (c >> 18));
                    text += char(0x80 | ((c >> 12) & 0x3F));
                    text += char(0x80 | ((c >> 6) & 0x3F));
                    text += char(0x80 | (c & 0x3F));
                }
            }
        }
        // The text belongs to the clipboard and may be used just until it is closed, so the
        // conversion is finished by now.
        CloseClipboard();
    }
    ZVCreateString(result, text.c_str());
}

void F_ClipboardSetText(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* text = count > 0 ? RValueStringPtr(&arguments[0]) : nullptr;
    if (text == nullptr)
    {
        result->kind = 0;
        result->val = 0;
        return;
    }
    if (!OpenClipboard(g_hMainWindow)) return;
    EmptyClipboard();
    // An empty text adds nothing, so the call then simply clears the clipboard.
    if (text[0] != 0)
    {
        std::u16string wide = Utf8_ToUtf16(text);
        SetClipboardData(CF_UNICODETEXT, wide.data());
    }
    CloseClipboard();
}

void F_WindowHandle(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Kind 3 carries a raw pointer; it is null while there is no window.
    result->kind = 3;
    result->ptr = g_hMainWindow;
}

void F_WindowDevice(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = 3;
    result->ptr = g_pD3DDevice;
}

void F_SetApplicationTitle(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* text = count > 0 ? RValueStringPtr(&arguments[0]) : nullptr;
    // Without a text or a window the title stays as it is.
    if (text == nullptr || g_hMainWindow == nullptr) return;
    SetWindowTextA(g_hMainWindow, text);
}
