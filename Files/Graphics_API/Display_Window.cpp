// The main window: its class, creation at the game's size, cursors, the window procedure (its input messages go
// to the input module) and the pump.
#include "Files/Graphics_API/Display.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Messages.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/MainWindow.h"
#include "Platform/Console.h"

#include <algorithm>

HWND g_hMainWindow;
DWORD g_WindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
DWORD g_FullScreenStyle = WS_POPUP;
bool g_FullScreen;
bool g_HasFocus = true;
int32_t g_ClientWidth = 640, g_ClientHeight = 480;
int32_t g_WindowWidth = 640, g_WindowHeight = 480;
int32_t g_BackBufferWidth, g_BackBufferHeight;
int32_t g_SavedWindowedWidth, g_SavedWindowedHeight;
int32_t g_RequestedWidth = -1, g_RequestedHeight = -1;
int32_t g_PendingWidth = -1, g_PendingHeight = -1;
bool g_UserResize;
bool g_FirstSize = true;
bool g_WindowShowPending = true;
bool g_Sizing;
int32_t g_MouseCaptureCount;
int32_t g_RightShiftScanCode;
int32_t g_WindowMinWidth = -1, g_WindowMaxWidth = -1, g_WindowMinHeight = -1, g_WindowMaxHeight = -1;
HCURSOR g_Cursors[DISPLAY_CURSOR_COUNT];
HCURSOR g_CurrentCursor;
int32_t g_CurrentCursorConstant;
uint32_t g_CreationFlags;
int32_t g_DisplayChangeCountdown;

namespace
{
const WCHAR kWindowClass[] = u"ZVVantorelZV";
constexpr uintptr_t kIconResource = 152;
HICON s_BigIcon;
HICON s_SmallIcon;
bool s_CloseHeld;
DisplayMessageHandler s_MessageHandler;
void (*s_CloseShortcutHandler)();
void (*s_DeactivateHandler)();

// In the order of the window built-ins' cursor table; the second entry is "no cursor".
constexpr uintptr_t kCursorIds[DISPLAY_CURSOR_COUNT] = {
    IDC_ARROW,   0,        IDC_CROSS, IDC_IBEAM, IDC_SIZENESW,    IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE,
    IDC_UPARROW, IDC_WAIT, IDC_HAND,  IDC_NO,    IDC_APPSTARTING, IDC_HELP,   IDC_SIZEALL};
} // namespace

void Display_SendIcons()
{
    if (!g_hMainWindow) return;
    SendMessageW(g_hMainWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(s_BigIcon));
    SendMessageW(g_hMainWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(s_SmallIcon));
}

HWND Display_GetMainWindow()
{
    return g_hMainWindow;
}
bool Display_WindowExists()
{
    return g_hMainWindow != nullptr;
}

bool Display_WindowLost()
{
    return g_hMainWindow != nullptr && !IsWindow(g_hMainWindow);
}

void Display_ReleaseHeldClose()
{
    if (!s_CloseHeld) return;
    s_CloseHeld = false;
    if (g_hMainWindow != nullptr) PostMessageW(g_hMainWindow, WM_CLOSE, 0, 0);
}

void Display_SetMessageHandler(DisplayMessageHandler handler)
{
    s_MessageHandler = handler;
}

void Display_SetCloseShortcutHandler(void (*handler)())
{
    s_CloseShortcutHandler = handler;
}

void Display_SetDeactivateHandler(void (*handler)())
{
    s_DeactivateHandler = handler;
}

void Display_CreateWindow(int32_t width, int32_t height)
{
    uint32_t flags = g_GameHeader.infoFlags;
    g_CreationFlags = flags;
    g_FirstSize = true;
    // Each pass of the restart loop makes its window anew, hidden until its first present.
    g_WindowShowPending = true;
    s_CloseHeld = false;
    // Nor does a display change the game before asked for and a game change overtook reach this window: no
    // reset is pending, no place the game chose is kept, and no drag or held button is in progress.
    g_DisplayChangeCountdown = 0;
    g_UserResize = false;
    g_Sizing = false;
    g_MouseCaptureCount = 0;
    int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int32_t caption =
        (flags & CREATE_BORDERLESS) ? 0 : GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    g_ClientWidth = g_WindowWidth = std::min(width, screenWidth);
    g_ClientHeight = g_WindowHeight = std::min(height, screenHeight - caption);
    g_SavedWindowedWidth = width;
    g_SavedWindowedHeight = height;

    if (flags & CREATE_BORDERLESS)
        g_WindowedStyle = WS_POPUP;
    else if (flags & CREATE_RESIZABLE)
        g_WindowedStyle = WS_OVERLAPPEDWINDOW;
    else
        g_WindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    DWORD style = (flags & CREATE_FULLSCREEN) ? g_FullScreenStyle : g_WindowedStyle;

    RECT rect{(screenWidth - g_ClientWidth) / 2, (screenHeight - g_ClientHeight) / 2, 0, 0};
    rect.right = rect.left + g_ClientWidth;
    rect.bottom = rect.top + g_ClientHeight;
    RunnerConsole.Output("AdjustWindowRectEx\n");
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    int32_t outerWidth = rect.right - rect.left, outerHeight = rect.bottom - rect.top;

    s_BigIcon = LoadImageIconW(nullptr, kIconResource, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    if (!s_BigIcon) DebugConsole.Output("Unable to load icon\n");
    s_SmallIcon = LoadImageIconW(nullptr, kIconResource, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    if (!s_SmallIcon) DebugConsole.Output("Unable to load small icon\n");
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = Display_WindowProc;
    cls.hIcon = s_BigIcon;
    cls.hIconSm = s_SmallIcon;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    cls.lpszClassName = kWindowClass;
    RunnerConsole.Output("RegisterClassEx\n");
    if (!RegisterClassExW(&cls)) RunnerConsole.Output("RegisterClassEx failed\n");

    RunnerConsole.Output("CreateWindowEx\n");
    g_hMainWindow =
        CreateWindowExW(0, kWindowClass, u"", style, (screenWidth - outerWidth) / 2, (screenHeight - outerHeight) / 2,
                        outerWidth, outerHeight, nullptr, nullptr, nullptr, nullptr);
    if (!g_hMainWindow)
    {
        DebugConsole.Output("Failed to create mainwindow\n");
        Display_ReportHostError("CreateWindowEx");
        return;
    }
    Window_SetCaption(g_GameHeader.pDisplayName, false);
    Display_SendIcons();

    if ((flags & CREATE_SHOW_CURSOR) && g_Options.showCursor)
    {
        g_CurrentCursor = LoadCursorW(nullptr, IDC_ARROW);
        g_CurrentCursorConstant = 0;
    }
    else
    {
        g_CurrentCursor = nullptr;
        g_CurrentCursorConstant = -1;
    }
    for (int32_t i = 0; i < DISPLAY_CURSOR_COUNT; ++i)
        g_Cursors[i] = kCursorIds[i] ? LoadCursorW(nullptr, kCursorIds[i]) : nullptr;
    SetCursor(g_CurrentCursor);
    Run_SetWindowMessagePump(Display_PumpMessages);
}

void Display_DestroyWindow(HWND window)
{
    if (!window) return;
    if (window == g_hMainWindow)
    {
        Run_SetWindowMessagePump(nullptr);
        g_hMainWindow = nullptr;
    }
    DestroyWindow(window);
    UnregisterClassW(kWindowClass, nullptr);
    // The window's last messages (its quit request among them) must not end the next run's first frame.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
}

bool Display_PumpMessages()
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

void Display_BringToFront()
{
    if (!g_hMainWindow) return;
    ShowWindow(g_hMainWindow, SW_SHOW);
    BringWindowToTop(g_hMainWindow);
    SetForegroundWindow(g_hMainWindow);
    SetFocus(g_hMainWindow);
}

LRESULT Display_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN && wParam == static_cast<WPARAM>(VK_F4) && g_ExitChain && s_CloseShortcutHandler)
        s_CloseShortcutHandler();
    LRESULT answer = 0;
    if (s_MessageHandler && s_MessageHandler(window, message, wParam, lParam, &answer)) return answer;
    switch (message)
    {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SIZE:
        if (g_Sizing || g_FullScreen) break;
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
        {
            if (g_FirstSize)
            {
                g_FirstSize = false;
                break;
            }
            g_UserResize = true;
            RECT client{};
            GetClientRect(window, &client);
            // A client area with no width or no height (a window squeezed to its caption) is no size to draw
            // at: the request is cleared, and the device keeps the size it has.
            if (client.right <= 0 || client.bottom <= 0)
                g_RequestedWidth = g_RequestedHeight = -1;
            else
            {
                g_RequestedWidth = client.right;
                g_RequestedHeight = client.bottom;
            }
            g_DisplayChangeCountdown = 10;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && lParam == 0 && s_DeactivateHandler) s_DeactivateHandler();
        break;
    case WM_SETFOCUS:
        g_HasFocus = true;
        return 0;
    case WM_KILLFOCUS:
        g_HasFocus = false;
        return 0;
    case WM_CLOSE:
        // Destroyed while the game is still loading, the window would take the device's surface with it and
        // the game would start without either.
        if (g_StartingUp && window == g_hMainWindow)
        {
            s_CloseHeld = true;
            return 0;
        }
        // A close taken inside a frame (a built-in that pumps messages: io_clear, keyboard_clear, the waits)
        // ends the run after that frame; the frame goes on drawing into the window and the device made for
        // it, and shut-down destroys the window after the device.
        if (g_SceneDepth != 0 && window == g_hMainWindow)
        {
            PostQuitMessage(0);
            return 0;
        }
        DestroyWindow(window);
        return 0;
    case WM_ACTIVATEAPP:
        g_HasFocus = wParam != 0;
        break;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT)
        {
            SetCursor(g_Options.showCursor ? g_CurrentCursor : nullptr);
            return 1;
        }
        break;
    case WM_GETMINMAXINFO:
        if (g_ClientWidth > 0)
        {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            RECT outer{}, client{};
            int32_t frameX = 0, frameY = 0;
            if (GetWindowRect(window, &outer) && GetClientRect(window, &client))
            {
                frameX = (outer.right - outer.left) - client.right;
                frameY = (outer.bottom - outer.top) - client.bottom;
            }
            // The game's limits come from its code: with the frame added they are held inside 32 bits.
            if (g_WindowMinWidth > 0) info->ptMinTrackSize.x = Int64_ClampInt32(int64_t{g_WindowMinWidth} + frameX);
            if (g_WindowMinHeight > 0) info->ptMinTrackSize.y = Int64_ClampInt32(int64_t{g_WindowMinHeight} + frameY);
            if (g_WindowMaxWidth > 0) info->ptMaxTrackSize.x = Int64_ClampInt32(int64_t{g_WindowMaxWidth} + frameX);
            if (g_WindowMaxHeight > 0) info->ptMaxTrackSize.y = Int64_ClampInt32(int64_t{g_WindowMaxHeight} + frameY);
        }
        break;
    case WM_NCACTIVATE:
        if (wParam == 1 && !g_HasFocus)
        {
            g_HasFocus = true;
            SetFocus(window);
        }
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 13 && g_Options.altEnterSwitch)
            Window_SetFullscreen(!g_FullScreen);
        break;
    case WM_SIZING:
        g_Sizing = true;
        return 0;
    case WM_EXITSIZEMOVE:
        if (g_Sizing)
        {
            g_Sizing = false;
            g_UserResize = true;
            RECT client{};
            GetClientRect(window, &client);
            g_RequestedWidth = std::max<int32_t>(1, client.right);
            g_RequestedHeight = std::max<int32_t>(1, client.bottom);
            g_DisplayChangeCountdown = 10;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
