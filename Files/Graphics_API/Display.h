// The main window and the Direct3D device that draws into it: creation, the window procedure, the frame's
// scene and present, device reset after a loss or a display change, and shut-down.
#pragma once

#include "Host/D3D9/D3D9.h"
#include "Host/Window/Window.h"

#include <cstdint>

// Display state.
extern IDirect3D9* g_pD3D;
extern IDirect3D9Ex* g_pD3DEx;
extern IDirect3DDevice9* g_pD3DDevice;
extern D3DPRESENT_PARAMETERS g_PresentParams;
extern bool g_PlainD3D9;
extern bool g_VSync;
extern int32_t g_MultisampleLevel;
extern D3DSWAPEFFECT g_MultisampleSwapEffect;
extern uint32_t g_MultisampleSupport; // bit 2, 4, 8 or 16 per sample count the adapter accepts (display_aa)
extern int32_t g_RenderTargetLimit;
extern D3DCAPS9 g_D3DCaps;
extern int32_t g_SceneDepth;
extern int64_t g_PresentDuration; // microseconds
// Read by the batcher (first) and by Graphics_Clear (second).
extern bool g_ManualClear;
extern bool g_ManualClearQuad;
extern bool g_KeepAspect;

// Window state.
extern HWND g_hMainWindow;
extern DWORD g_WindowedStyle;
extern DWORD g_FullScreenStyle;
extern bool g_FullScreen;
extern bool g_HasFocus;
extern int32_t g_ClientWidth, g_ClientHeight;
extern int32_t g_WindowWidth, g_WindowHeight;
extern int32_t g_BackBufferWidth, g_BackBufferHeight;
extern int32_t g_SavedWindowedWidth, g_SavedWindowedHeight;
extern int32_t g_RequestedWidth, g_RequestedHeight;
// Left by the full-screen switch of the window built-ins; windowed resets take it as the requested size.
extern int32_t g_PendingWidth, g_PendingHeight;
extern bool g_UserResize;
extern bool g_FirstSize;
// The window is made hidden: its first present shows it (Display_ShowWindowFirst).
extern bool g_WindowShowPending;
extern bool g_Sizing;
extern int32_t g_MouseCaptureCount;
extern int32_t g_RightShiftScanCode;
extern int32_t g_WindowMinWidth, g_WindowMaxWidth, g_WindowMinHeight, g_WindowMaxHeight;
constexpr int32_t DISPLAY_CURSOR_COUNT = 15;
extern HCURSOR g_Cursors[DISPLAY_CURSOR_COUNT];
extern HCURSOR g_CurrentCursor;
extern int32_t g_CurrentCursorConstant;
extern uint32_t g_CreationFlags;
// 0 nothing pending; counts the frames down to a window resize and device reset.
extern int32_t g_DisplayChangeCountdown;

// Creation flags (the game header's option flags).
constexpr uint32_t CREATE_FULLSCREEN = 0x1;
constexpr uint32_t CREATE_VSYNC = 0x2;
constexpr uint32_t CREATE_SOFTWARE_VERTEX = 0x4;
constexpr uint32_t CREATE_INTERPOLATE = 0x8;
constexpr uint32_t CREATE_KEEP_ASPECT = 0x10;
constexpr uint32_t CREATE_SHOW_CURSOR = 0x20;
constexpr uint32_t CREATE_RESIZABLE = 0x40;
constexpr uint32_t CREATE_BORDERLESS = 0x4000;

void Display_CreateWindow(int32_t width, int32_t height);
// The window procedure's links to the modules above the window, each set by its module at start-up and
// skipped while unset: the input messages (answered by the window when the handler returns true with the
// answer it wrote), the close shortcut (Alt+F4 while the exit chain is on) and the window's loss of
// activation to another program.
using DisplayMessageHandler = bool (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer);
void Display_SetMessageHandler(DisplayMessageHandler handler);
void Display_SetCloseShortcutHandler(void (*handler)());
void Display_SetDeactivateHandler(void (*handler)());
bool Display_WindowExists();
HWND Display_GetMainWindow();
// The main window was made and is gone while the game still holds it (no close ended the game).
bool Display_WindowLost();
// A close of the main window asked for during start-up is held (the window stays); this asks for it again,
// once the main loop has begun, so that it ends the game as a close during play does.
void Display_ReleaseHeldClose();
// The window's big and small icons, again after a style change has dropped them.
void Display_SendIcons();
bool Graphics_Init(HWND window, int32_t width, int32_t height, uint32_t flags);
bool Display_CreateDevice(HWND window, int32_t width, int32_t height, uint32_t flags);
void Display_CheckIntelAdapter();
bool Graphics_BeginFrame();
bool Graphics_EndFrame(bool present);
// A failure that the host layer kept (its last error) goes to the runner's console once, after what the runner
// says of it; nothing when the host has kept none.
void Display_ReportHostError(const char* what);
bool Display_Present();
void Display_ShowWindowFirst();
bool Graphics_ResetDevice();
bool Display_ResetDevice();
void Graphics_ResizeWindow();
// While full screen: when the window's real size is not the back buffer's (a window manager finished or
// refused the switch), the next frame resets the device to it.
void Display_FollowWindowSize();
void Display_ApplyWindowRect();
void Display_ApplyPendingReset();
void Display_SetAntialias(int32_t level);
void Display_SetVSync(bool flag);
bool Display_ShadersSupported();
void Display_BringToFront();
void Display_DestroyWindow(HWND window);
void Graphics_Shutdown();
LRESULT Display_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// One pass of the window message pump; false once the window asked to quit.
bool Display_PumpMessages();

// Graphics start-up and shut-down steps of the matrix-and-clear module.
void Graphics_Start();
void Graphics_ReleaseDevice();
// The device texture of the 1 x 1 white texture slot (vector sprites fill shapes with it).
struct DeviceTexture;
DeviceTexture* Graphics_GetWhiteTexture();
