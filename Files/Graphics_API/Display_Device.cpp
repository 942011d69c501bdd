// The Direct3D device of the main window: creation with its fallbacks, graphics start-up, the frame's
// scene and present, reset after a loss or a display change, and shut-down.
#include "Files/Graphics_API/Display.h"

#include "Files/Base/Checked.h"
#include "Files/Base/FrameServices.h"
#include "Files/Base/Messages.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Host/System/HostError.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

IDirect3D9* g_pD3D;
IDirect3D9Ex* g_pD3DEx;
IDirect3DDevice9* g_pD3DDevice;
D3DPRESENT_PARAMETERS g_PresentParams;
bool g_PlainD3D9 = true;
bool g_VSync;
int32_t g_MultisampleLevel;
D3DSWAPEFFECT g_MultisampleSwapEffect = D3DSWAPEFFECT_COPY;
uint32_t g_MultisampleSupport;
int32_t g_RenderTargetLimit = 1;
D3DCAPS9 g_D3DCaps;
int32_t g_SceneDepth;
int64_t g_PresentDuration;
bool g_ManualClear;
bool g_ManualClearQuad;
bool g_KeepAspect;

namespace
{
int32_t s_WhiteTexture = -1;
DeviceTexture* s_pWhiteTexture;
// The full-screen window size the device last refused to follow (-1 none).
int32_t s_RefusedFollowWidth = -1, s_RefusedFollowHeight = -1;

UINT PresentInterval()
{
    if (g_AlternateSync) return D3DPRESENT_INTERVAL_ONE;
    return g_VSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
}

void ClearAll()
{
    Graphics_Clear(0, 1.0f, 0, CLEAR_TARGET | CLEAR_DEPTH | CLEAR_STENCIL);
}

HRESULT CreateDeviceWith(HWND window, DWORD behaviour)
{
    IDirect3D9* d3d = g_PlainD3D9 ? g_pD3D : g_pD3DEx;
    const DisplayModeEntry* best = Display_FindBestMode(static_cast<int32_t>(g_PresentParams.BackBufferWidth),
                                                        static_cast<int32_t>(g_PresentParams.BackBufferHeight));
    UINT adapter = best ? static_cast<UINT>(best->adapterOrdinal) : D3DADAPTER_DEFAULT;
    return d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window, behaviour, &g_PresentParams, &g_pD3DDevice);
}
// A side of a window rectangle with its frame, held inside 32 bits (the game chooses the client size).
LONG OuterSide(LONG low, LONG high)
{
    return Int64_ClampInt32(int64_t{high} - low);
}

} // namespace

void Display_CheckIntelAdapter()
{
    if (!g_VanillaGraphics && g_AdapterCount > 0)
    {
        // The description is lowered as it is copied, so that a description filling its field still fits.
        const char* description = g_pAdapters[0].description;
        char lower[sizeof g_pAdapters[0].description];
        size_t length = 0;
        for (; length + 1 < sizeof lower && description[length] != 0; ++length)
            lower[length] = static_cast<char>(std::tolower(static_cast<unsigned char>(description[length])));
        lower[length] = 0;
        if (std::strstr(lower, "intel"))
        {
            g_ManualClear = g_ManualClearQuad = true;
            RunnerConsole.Output("Switching to manual clears\n");
        }
    }
    if (g_IntelWorkaround || g_IntelDrawPath) g_ManualClear = g_ManualClearQuad = true;
}

bool Display_CreateDevice(HWND window, int32_t width, int32_t height, uint32_t flags)
{
    if (Dwm_Load())
    {
        RunnerConsole.Output("Enable DwmEnableMMCSS\n");
        DwmEnableMMCSS(TRUE);
        g_PlainD3D9 = false;
    }
    else if (g_PlainD3D9)
        g_AlternateSync = false;

    g_VSync = (flags & CREATE_VSYNC) != 0;
    // Each game of the restart loop filters as its own options say, not as the game before it did.
    g_Interpolate = (flags & CREATE_INTERPOLATE) != 0;
    if (g_Interpolate) std::fill(std::begin(g_StageInterpolate), std::end(g_StageInterpolate), true);
    DWORD behaviour = ((flags & CREATE_SOFTWARE_VERTEX) || g_SoftwareVertexProcessing)
                          ? (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE)
                          : (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE);
    g_KeepAspect = (flags & CREATE_KEEP_ASPECT) != 0;

    // The null device is chosen before the Direct3D object that makes devices is made.
    D3D9Host_UseNullDevice(g_NullGraphics);
    if (g_PlainD3D9)
    {
        RunnerConsole.Output("Create D3D9 interface\n");
        g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!g_pD3D)
        {
            Display_ShowMessage("Failed to create Direct3D 9 device");
            return false;
        }
    }
    else
    {
        RunnerConsole.Output("Create D3D9Ex interface\n");
        if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, &g_pD3DEx)) || !g_pD3DEx)
        {
            Display_ShowMessage("Failed to create Direct3D 9ex device");
            return false;
        }
        g_pD3D = g_pD3DEx;
    }

    RunnerConsole.Output("Enumerate Adapters\n");
    Display_EnumerateModes();
    Display_CheckIntelAdapter();
    if ((flags & CREATE_FULLSCREEN) && g_AdapterCount > 0)
    {
        width = g_pAdapters[0].width;
        height = g_pAdapters[0].height;
    }
    RunnerConsole.Output("Selected Resolution: %dx%d\n", width, height);
    RunnerConsole.Output("Prepare to create device\n");

    g_PresentParams = {};
    g_PresentParams.BackBufferWidth = static_cast<UINT>(width);
    g_PresentParams.BackBufferHeight = static_cast<UINT>(height);
    g_PresentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
    g_PresentParams.BackBufferCount = g_AlternateSync ? 2 : 1;
    g_PresentParams.SwapEffect = g_AlternateSync ? D3DSWAPEFFECT_FLIPEX : D3DSWAPEFFECT_COPY;
    g_PresentParams.hDeviceWindow = window;
    g_PresentParams.EnableAutoDepthStencil = TRUE;
    g_PresentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
    g_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    g_PresentParams.PresentationInterval = PresentInterval();
    g_PresentParams.Windowed = (flags & CREATE_FULLSCREEN) ? FALSE : TRUE;
    g_FullScreen = (flags & CREATE_FULLSCREEN) != 0;
    // A windowed size to return to belongs to the full screen it was kept for, not to a device made after it.
    g_PendingWidth = g_PendingHeight = -1;
    s_RefusedFollowWidth = s_RefusedFollowHeight = -1;
    g_MultisampleSwapEffect = g_PresentParams.SwapEffect;
    // The device is made without multisampling: its resets keep to that until this game's display_reset asks for
    // a level, whatever level the game before it in the restart loop asked for.
    g_MultisampleLevel = 0;

    RunnerConsole.Output("Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, %s\n",
                         (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? "Software vertex processing"
                                                                           : "Hardware vertex processing");
    HRESULT hr = CreateDeviceWith(window, behaviour);
    if (FAILED(hr) && g_AlternateSync)
    {
        g_AlternateSync = false;
        g_PresentParams.PresentationInterval = PresentInterval();
        g_PresentParams.BackBufferCount = 1;
        g_PresentParams.SwapEffect = D3DSWAPEFFECT_COPY;
        hr = CreateDeviceWith(window, behaviour);
    }
    if (FAILED(hr))
    {
        g_PresentParams.AutoDepthStencilFormat = D3DFMT_D16;
        g_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
        RunnerConsole.Output("Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing\n");
        hr = CreateDeviceWith(window, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE);
        if (FAILED(hr))
        {
            Display_ReportHostError("Creating the device failed");
            Display_ShowMessage("Failed to create Direct3D Device. Please check that your drivers are up-to-date. "
                                "Alternatively try switching your computer to a lower resolution to reduce graphics "
                                "memory requirements.");
            std::exit(-1);
        }
    }

    RunnerConsole.Output("Creating screen render target\n");
    g_BackBufferWidth = static_cast<int32_t>(g_PresentParams.BackBufferWidth);
    g_BackBufferHeight = static_cast<int32_t>(g_PresentParams.BackBufferHeight);
    RunnerConsole.Output("Get Device Caps\n");
    g_pD3DDevice->GetDeviceCaps(&g_D3DCaps);
    g_MultisampleSupport = 0;
    for (int32_t samples : {2, 4, 8, 16})
        if (SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE,
                                                         static_cast<D3DMULTISAMPLE_TYPE>(samples), nullptr)))
            g_MultisampleSupport |= static_cast<uint32_t>(samples);
    g_RenderTargetLimit = std::min<int32_t>(4, static_cast<int32_t>(g_D3DCaps.NumSimultaneousRTs));
    g_RequestedWidth = g_RequestedHeight = -1;
    RunnerConsole.Output("Graphics initialisation end...\n");
    return true;
}

bool Graphics_Init(HWND window, int32_t width, int32_t height, uint32_t flags)
{
    // Starting again over a live device would orphan it and every texture made on it: the start state below
    // empties the texture table.
    if (g_pD3DDevice != nullptr || g_pD3D != nullptr)
    {
        Texture_FreeAll();
        Graphics_Shutdown();
    }
    int32_t graphicsWidth = std::min(width, g_ClientWidth), graphicsHeight = std::min(height, g_ClientHeight);
    int32_t depth = Display_GetColourDepth();
    if (depth != 16 && depth != 32)
    {
        Display_ShowMessage("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change "
                            "this in your display properties and run again.");
        return false;
    }
    bool created = Display_CreateDevice(window, graphicsWidth, graphicsHeight, flags);
    // The new device has no lights and lighting off: the shaders' light tables start so too, not with the
    // lights of the game before it.
    Light_ForgetDevice();
    Light_ResetTables();
    // Nor does a legacy 3D or 2D primitive the game before left open reach this game, nor its corner marks.
    D3D_PrimitiveDiscard();
    Draw_PrimitiveDiscard();
    Texture_SetCornerId(false);
    // The graphics size is the window's part the game draws into; the view transform below follows it.
    g_GraphicsWidth = graphicsWidth;
    g_GraphicsHeight = graphicsHeight;

    // Nor its world matrix, the matrices it pushed, or the sprite culling a projection or camera matrix it set
    // switched off.
    Graphics_ResetTransforms();
    Texture_ClearTable();
    RenderStateCache::Reset();
    Graphics_RestoreRenderStates();
    ClearAll();
    if (g_pD3DDevice)
    {
        FlushVertexBatch();
        Graphics_SetViewport(0, 0, g_BackBufferWidth, g_BackBufferHeight);
        Graphics_SetViewProjection(0.0f, 0.0f, static_cast<float>(g_BackBufferWidth),
                                   static_cast<float>(g_BackBufferHeight), 0.0f);
    }
    Graphics_Start();
    if (!s_pWhiteTexture)
    {
        const uint32_t white = 0xFFFFFFFFu;
        s_WhiteTexture = Texture_CreateFromPixels(1, 1, &white, 4);
        s_pWhiteTexture = s_WhiteTexture >= 0 ? Texture_GetDeviceTexture(s_WhiteTexture) : nullptr;
    }
    return created;
}

DeviceTexture* Graphics_GetWhiteTexture()
{
    return s_pWhiteTexture;
}

void Graphics_Start()
{
    g_SceneDepth = 0;
    FrameService_Run(DISPLAY_SERVICE_START);
    FrameService_Run(DISPLAY_SERVICE_TEXTURES_MADE);
}

bool Graphics_BeginFrame()
{
    if (!g_pD3DDevice) return false;
    Profiler::BeginMarker(6, 25);
    if (g_SceneDepth == 0)
    {
        HRESULT hr = g_pD3DDevice->TestCooperativeLevel();
        if (hr == D3DERR_DEVICENOTRESET || (hr == D3DERR_DEVICELOST && !g_PlainD3D9)) Graphics_ResetDevice();
        g_pD3DDevice->BeginScene();
        RenderTarget_PopAll();
        Surface_UnwindStack();
        RECT client{};
        if (g_hMainWindow && GetClientRect(g_hMainWindow, &client))
        {
            g_ClientWidth = client.right;
            g_ClientHeight = client.bottom;
        }
        FrameService_Run(DISPLAY_SERVICE_BEGIN_SCENE);
        g_SceneDepth = 1;
    }
    Profiler::EndMarker();
    return true;
}

bool Graphics_EndFrame(bool present)
{
    if (!g_pD3DDevice) return false;
    Profiler::BeginMarker(6, 26);
    if (g_SceneDepth == 1)
    {
        FlushVertexBatch();
        // Targets the game left pushed are given back before the overlay, which draws on the screen and never
        // on a surface of the game's.
        RenderTarget_PopAll();
        FrameService_Run(DISPLAY_SERVICE_END_SCENE);
        g_SceneDepth = 0;
        FlushVertexBatch();
        Batch_ResetFrame();
        g_pD3DDevice->EndScene();
        RenderTarget_PopAll();
        Surface_UnwindStack();
    }
    // What the device could not do while drawing (a program that did not build, targets that make no
    // framebuffer) fails no call the runner checks; it is told once a frame.
    Display_ReportHostError("Graphics");
    Profiler::EndMarker();
    FrameService_Run(DISPLAY_SERVICE_FRAME_DONE);
    uint64_t start = Timing_Time();
    FrameStats_Pass(FRAME_PASS_PRESENT);
    if (present) Display_Present();
    FrameStats_Pass(FRAME_PASS_OTHER);
    g_PresentDuration = static_cast<int64_t>(Timing_Time() - start);
    return true;
}

void Display_ShowWindowFirst()
{
    if (!g_WindowShowPending || !g_hMainWindow) return;
    g_WindowShowPending = false;
    int32_t passes = (g_CreationFlags & CREATE_BORDERLESS) ? 1 : 10;
    for (int32_t i = 0; i < passes; ++i)
    {
        ShowWindow(g_hMainWindow, SW_SHOW);
        UpdateWindow(g_hMainWindow);
        Run_ProcessMessages();
    }
}

void Display_ReportHostError(const char* what)
{
    const char* text = Host_GetError();
    if (*text == '\0') return;
    RunnerConsole.Output("%s: %s\n", what, text);
    Host_ClearError();
}

bool Display_Present()
{
    Display_ShowWindowFirst();
    if (!g_pD3DDevice) return false;
    if (g_AlternateSync && g_VSync && g_DisplayChangeCountdown != 1)
    {
        D3DRASTER_STATUS status{};
        while (SUCCEEDED(g_pD3DDevice->GetRasterStatus(0, &status)) && !status.InVBlank)
        {
        }
    }
    return SUCCEEDED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr));
}

namespace
{
// A reset leaves the device with its own start state; what the game set and still holds goes back to it: the
// port, the matrices, the lights and the current shader. A port that no longer fits the back buffer is left to
// the next one the runner sets.
void RestoreGameDeviceState()
{
    if (int64_t{g_ViewportX} + g_ViewportWidth <= g_BackBufferWidth &&
        int64_t{g_ViewportY} + g_ViewportHeight <= g_BackBufferHeight)
        Graphics_SetDeviceViewport(g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight);
    Matrices_RestoreDevice();
    Light_RestoreDevice();
    Shader_RestoreDevice();
}
} // namespace

bool Graphics_ResetDevice()
{
    Surface_FreeAll();
    bool ok = Display_ResetDevice();
    if (ok)
    {
        ClearAll();
        Graphics_ReapplyRenderStates();
        RestoreGameDeviceState();
    }
    return ok;
}

bool Display_ResetDevice()
{
    if (!g_FullScreen && g_PendingWidth > 0 && g_PendingHeight > 0)
    {
        if (g_RequestedWidth < 0)
        {
            g_RequestedWidth = g_PendingWidth;
            g_RequestedHeight = g_PendingHeight;
        }
        g_PendingWidth = g_PendingHeight = -1;
    }
    RenderTarget_PopAll();
    Surface_UnwindStack();
    D3DDISPLAYMODE mode{};
    if (!g_pD3DDevice || !g_pD3D || FAILED(g_pD3D->GetAdapterDisplayMode(0, &mode))) return false;
    if (g_MultisampleLevel &&
        FAILED(g_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, mode.Format, !g_FullScreen,
                                                  static_cast<D3DMULTISAMPLE_TYPE>(g_MultisampleLevel), nullptr)))
    {
        g_MultisampleLevel = 0;
        g_MultisampleSwapEffect = D3DSWAPEFFECT_COPY;
    }
    g_PresentParams.PresentationInterval = PresentInterval();

    // Read before the parameters are edited for this reset: a refused one leaves the device as it was.
    const bool deviceWasFullScreen = !g_PresentParams.Windowed;
    bool requested = g_RequestedWidth > 0 && g_RequestedHeight > 0;
    int32_t width = requested ? g_RequestedWidth : g_BackBufferWidth;
    int32_t height = requested ? g_RequestedHeight : g_BackBufferHeight;
    if (g_FullScreen)
    {
        g_PresentParams.Windowed = FALSE;
        SetWindowLongW(g_hMainWindow, GWL_STYLE, static_cast<LONG>(g_FullScreenStyle | WS_VISIBLE));
        if (g_AdapterCount > 0)
        {
            width = g_pAdapters[0].width;
            height = g_pAdapters[0].height;
        }
        else
        {
            width = static_cast<int32_t>(mode.Width);
            height = static_cast<int32_t>(mode.Height);
        }
    }
    else
    {
        g_PresentParams.Windowed = TRUE;
        SetWindowLongW(g_hMainWindow, GWL_STYLE, static_cast<LONG>(g_WindowedStyle | WS_VISIBLE));
        if (!requested)
        {
            width = g_SavedWindowedWidth;
            height = g_SavedWindowedHeight;
            g_ClientWidth = width;
            g_ClientHeight = height;
        }
        Display_SendIcons();
    }
    g_PresentParams.BackBufferWidth = static_cast<UINT>(width);
    g_PresentParams.BackBufferHeight = static_cast<UINT>(height);
    g_PresentParams.BackBufferCount = g_AlternateSync ? 2 : 1;
    g_PresentParams.SwapEffect = g_AlternateSync ? D3DSWAPEFFECT_FLIPEX : g_MultisampleSwapEffect;
    g_PresentParams.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(g_MultisampleLevel);

    HRESULT hr = g_pD3DDevice->Reset(&g_PresentParams);
    if (FAILED(hr))
    {
        RunnerConsole.Output("Reset() Failed: %X\n", static_cast<unsigned>(hr));
        if (g_AlternateSync)
        {
            g_AlternateSync = false;
            g_PresentParams.PresentationInterval = PresentInterval();
            g_PresentParams.BackBufferCount = 1;
            g_PresentParams.SwapEffect = g_MultisampleSwapEffect;
            hr = g_pD3DDevice->Reset(&g_PresentParams);
        }
        if (FAILED(hr))
        {
            g_MultisampleLevel = 0;
            g_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
            g_MultisampleSwapEffect = D3DSWAPEFFECT_DISCARD;
            g_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
            RunnerConsole.Output("Change SWAP+Multisample type effect, try Reset() again\n");
            hr = g_pD3DDevice->Reset(&g_PresentParams);
            if (FAILED(hr))
            {
                // Parameters the device refuses are refused again on every later reset: the size asked for
                // goes, and the next reset keeps the size the device has.
                if (hr == D3DERR_INVALIDCALL)
                {
                    g_RequestedWidth = g_RequestedHeight = -1;
                    // So does a windowed size to return to that was asked for in full screen, which no device
                    // took before: the next frame leaves full screen at the size the device has, where every
                    // later reset would try the refused size again and the device stay in full screen.
                    if (!g_FullScreen && width == g_SavedWindowedWidth && height == g_SavedWindowedHeight &&
                        (width != g_BackBufferWidth || height != g_BackBufferHeight))
                    {
                        g_SavedWindowedWidth = g_BackBufferWidth;
                        g_SavedWindowedHeight = g_BackBufferHeight;
                        g_DisplayChangeCountdown = 1;
                    }
                    // A leave of full screen at a size asked for in the same frame: the next frame leaves at the
                    // windowed size to go back to, where nothing asked again and the device stayed in full screen
                    // while the game was told it was in a window.
                    else if (!g_FullScreen && deviceWasFullScreen && requested)
                        g_DisplayChangeCountdown = 1;
                }
                return false;
            }
        }
    }

    // The back buffer has the full-screen size only once the device took it; a refused one keeps the size before.
    if (g_FullScreen)
    {
        g_BackBufferWidth = width;
        g_BackBufferHeight = height;
    }

    // A full-screen request that the display did not carry out (no window manager to do it) leaves the window
    // at its size: the back buffer, and so the layout, follow the size the window really has.
    RECT client{};
    if (g_FullScreen && GetClientRect(g_hMainWindow, &client) && client.right > 0 && client.bottom > 0 &&
        (client.right != width || client.bottom != height))
    {
        g_PresentParams.BackBufferWidth = static_cast<UINT>(client.right);
        g_PresentParams.BackBufferHeight = static_cast<UINT>(client.bottom);
        if (SUCCEEDED(g_pD3DDevice->Reset(&g_PresentParams)))
        {
            g_BackBufferWidth = client.right;
            g_BackBufferHeight = client.bottom;
        }
        else
        {
            // A size the device refuses leaves it as the reset before made it: that reset stands, and the
            // device still needs what follows (its states are its own start states). The window's size is not
            // followed again, which would reset the device, and free every surface, each frame.
            g_PresentParams.BackBufferWidth = static_cast<UINT>(width);
            g_PresentParams.BackBufferHeight = static_cast<UINT>(height);
            s_RefusedFollowWidth = client.right;
            s_RefusedFollowHeight = client.bottom;
        }
    }

    if (requested)
    {
        if (!g_FullScreen)
        {
            g_BackBufferWidth = g_RequestedWidth;
            g_BackBufferHeight = g_RequestedHeight;
        }
        Graphics_SetWindowSize(g_BackBufferWidth, g_BackBufferHeight);
    }
    if (!g_FullScreen)
    {
        if (requested)
        {
            width = g_SavedWindowedWidth = g_RequestedWidth;
            height = g_SavedWindowedHeight = g_RequestedHeight;
        }
        else
        {
            width = g_SavedWindowedWidth;
            height = g_SavedWindowedHeight;
        }
        g_ClientWidth = g_BackBufferWidth = width;
        g_ClientHeight = g_BackBufferHeight = height;
        if (!g_UserResize)
        {
            RECT rect{0, 0, width, height};
            AdjustWindowRectEx(&rect, g_WindowedStyle, FALSE, 0);
            int32_t x = (Display_GetWidth() - width) / 2, y = (Display_GetHeight() - height) / 2;
            SetWindowPos(g_hMainWindow, HWND_NOTOPMOST, Int64_ClampInt32(int64_t{x} + rect.left),
                         Int64_ClampInt32(int64_t{y} + rect.top), OuterSide(rect.left, rect.right),
                         OuterSide(rect.top, rect.bottom), 0);
            Graphics_SetWindowSize(g_ClientWidth, g_ClientHeight);
        }
        else if (requested)
        {
            // A window the game placed keeps its corner; a reset that came before the countdown's resize frames
            // (a display_reset in the same frame) still gives it the size asked for, which a window the user
            // sized already has.
            RECT client{};
            if (GetClientRect(g_hMainWindow, &client) && (client.right != width || client.bottom != height))
                Display_ApplyWindowRect();
        }
    }
    else if (requested)
    {
        g_SavedWindowedWidth = g_RequestedWidth;
        g_SavedWindowedHeight = g_RequestedHeight;
    }
    g_UserResize = false;
    ClearAll();
    g_RequestedWidth = g_RequestedHeight = -1;
    Graphics_ReapplyRenderStates();
    RestoreGameDeviceState();
    return true;
}

void Display_FollowWindowSize()
{
    if (!g_FullScreen || g_DisplayChangeCountdown != 0 || g_hMainWindow == nullptr) return;
    RECT client{};
    if (!GetClientRect(g_hMainWindow, &client) || client.right <= 0 || client.bottom <= 0) return;
    if (client.right == s_RefusedFollowWidth && client.bottom == s_RefusedFollowHeight) return;
    if (client.right != g_BackBufferWidth || client.bottom != g_BackBufferHeight) g_DisplayChangeCountdown = 1;
}

void Graphics_ResizeWindow()
{
    Display_ApplyWindowRect();
}

void Display_ApplyWindowRect()
{
    RECT outer{};
    if (g_FullScreen || g_RequestedWidth < 0 || !g_hMainWindow || !GetWindowRect(g_hMainWindow, &outer)) return;
    // A size no back buffer can have is refused by the reset that ends the countdown: the window keeps the size
    // the device has, where it took the size asked for and the picture was stretched over it (and the window's
    // report of the size it then had asked for a back buffer as large as the window system allows).
    if ((g_D3DCaps.MaxTextureWidth > 0 && DWORD(g_RequestedWidth) > g_D3DCaps.MaxTextureWidth) ||
        (g_D3DCaps.MaxTextureHeight > 0 && DWORD(g_RequestedHeight) > g_D3DCaps.MaxTextureHeight))
        return;
    RECT rect{0, 0, g_RequestedWidth, g_RequestedHeight};
    AdjustWindowRectEx(&rect, g_WindowedStyle, FALSE, 0);
    SetWindowPos(g_hMainWindow, HWND_NOTOPMOST, outer.left, outer.top, OuterSide(rect.left, rect.right),
                 OuterSide(rect.top, rect.bottom), 0);
    Graphics_SetWindowSize(g_RequestedWidth, g_RequestedHeight);
}

void Display_ApplyPendingReset()
{
    Display_ShowWindowFirst();
    // A leave asked for in this frame has cleared the flag, but the device stays in full screen until the next
    // frame's start: the box must not come up over it either.
    const bool deviceInFullScreen = g_pD3DDevice != nullptr && !g_PresentParams.Windowed;
    if (!g_FullScreen && !deviceInFullScreen) return;
    g_FullScreen = false;
    // What the game draws after the message goes where it went before it, in the same port and view: the
    // surfaces survive this reset, and leaving full screen must not give the frame the window's view. So too
    // between frames, where a room change runs the new room's events and a surface may be being drawn into.
    const bool inScene = g_SceneDepth != 0;
    Surface_HoldStack();
    const int32_t port[4] = {g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight};
    const float view[5] = {g_ViewRectX, g_ViewRectY, g_ViewRectWidth, g_ViewRectHeight, g_ViewRectAngle};
    // The bounds sprites are culled against, which the GUI layer sets to its own rectangle.
    const int32_t bounds[4] = {g_ViewBoundsLeft, g_ViewBoundsTop, g_ViewBoundsRight, g_ViewBoundsBottom};
    const bool orthographic = g_Orthographic;
    const float nearPlane = g_NearPlane, farPlane = g_FarPlane;
    // Unwinding the surface stack for the reset gives back the culling switch of its first set.
    const bool cullingOff = g_SpriteCullingOff;
    D3DMATRIX viewMatrix, projection;
    GetTransformMatrix(MATRIX_VIEW, &viewMatrix);
    // As given, without the half-pixel correction that setting it adds again.
    GetGivenTransformMatrix(MATRIX_PROJECTION, &projection);
    if (inScene) Graphics_EndFrame(false);
    // A reset the device refuses leaves it as it was, the surfaces with it: drawing goes back where it went too.
    Display_ResetDevice();
    if (inScene) Graphics_BeginFrame();
    Surface_ResumeStack();
    Graphics_SetViewport(port[0], port[1], port[2], port[3]);
    Graphics_SetViewProjection(view[0], view[1], view[2], view[3], view[4]);
    g_ViewBoundsLeft = bounds[0];
    g_ViewBoundsTop = bounds[1];
    g_ViewBoundsRight = bounds[2];
    g_ViewBoundsBottom = bounds[3];
    g_Orthographic = orthographic;
    g_NearPlane = nearPlane;
    g_FarPlane = farPlane;
    g_SpriteCullingOff = cullingOff;
    SetTransformMatrix(MATRIX_VIEW, &viewMatrix);
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
    Graphics_MarkTransformDirty();
}

void Display_SetAntialias(int32_t level)
{
    if (level == 2 || level == 4 || level == 8 || level == 16)
    {
        g_MultisampleLevel = level;
        g_MultisampleSwapEffect = D3DSWAPEFFECT_DISCARD;
    }
    else
    {
        g_MultisampleLevel = 0;
        g_MultisampleSwapEffect = D3DSWAPEFFECT_COPY;
    }
}

void Display_SetVSync(bool flag)
{
    g_VSync = flag;
}

bool Display_ShadersSupported()
{
    return (g_D3DCaps.VertexShaderVersion & 0xFFFF) >= 0x0200 && (g_D3DCaps.PixelShaderVersion & 0xFFFF) >= 0x0200;
}

void Graphics_Shutdown()
{
    // The device's textures go with it; their owners make them again on the next device.
    FrameService_Run(DISPLAY_SERVICE_SHUTDOWN);
    FrameService_Run(DISPLAY_SERVICE_FONT_GONE);
    FrameService_Run(DISPLAY_SERVICE_TEXTURES_GONE);
    if (s_WhiteTexture >= 0) Texture_Free(s_WhiteTexture);
    s_WhiteTexture = -1;
    s_pWhiteTexture = nullptr;
    Surface_Shutdown();
    VertexBuffer_FreeDeviceBuffers();
    Batch_FreePool();
    Graphics_ReleaseDevice();
}

void Graphics_ReleaseDevice()
{
    RenderTarget_PopAll();
    Surface_UnwindStack();
    if (g_pD3DDevice)
        while (g_pD3DDevice->Release() > 0)
        {
        }
    g_pD3DDevice = nullptr;
    if (g_pD3DEx)
        g_pD3DEx->Release();
    else if (g_pD3D)
        g_pD3D->Release();
    g_pD3DEx = nullptr;
    g_pD3D = nullptr;
    g_RequestedWidth = g_RequestedHeight = -1;
    g_SceneDepth = 0;
    Display_FreeModes();
}

void Display_ReportFPS()
{
    FrameService_Run(DISPLAY_SERVICE_REPORT_FPS);
}
