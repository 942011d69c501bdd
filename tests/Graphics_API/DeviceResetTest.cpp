// What the game set on the device before a reset is what the device draws with after it.
#include "DeviceRunnerFixture.h"

#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Host/D3D9/D3D9.h"
#include "Host/Window/RealSize.h"

#include <cstring>

using DeviceResetTest = DeviceRunnerOnBothDevices;
INSTANTIATE_TEST_SUITE_P(Devices, DeviceResetTest, ::testing::Values(false, true), DeviceResetTest::DeviceName);

// The world matrix is the game's until it sets another: a reset (a resize, a switch to full screen) leaves it
// on the device, so the next frames draw where the ones before did.
TEST_P(DeviceResetTest, TheWorldMatrixOutlivesAReset)
{
    D3DMATRIX moved;
    Matrix_Identity(&moved);
    moved._41 = 40.0f;
    moved._42 = 30.0f;
    SetTransformMatrix(MATRIX_WORLD, &moved);
    ASSERT_TRUE(Graphics_ResetDevice());
    D3DMATRIX onDevice{};
    ASSERT_EQ(g_pD3DDevice->GetTransform(D3DTS_WORLD, &onDevice), D3D_OK);
    EXPECT_FLOAT_EQ(onDevice._41, 40.0f);
    EXPECT_FLOAT_EQ(onDevice._42, 30.0f);

    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    DrawQuad(0, 0, 8, 8, 0xFF00FF00u);
    if (GetParam()) return; // the null device shows nothing
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 44, 34), 0xFF00FF00u) << "drawn moved by the world matrix";
    EXPECT_EQ(Pixel(pixels, 4, 4), 0xFF000000u);
}

// Lights, the material and the ambient colour the game defined light its 3D drawing after a reset as before;
// a light it never defined or enabled stays as the reset left it.
TEST_P(DeviceResetTest, DefinedLightsAndTheAmbientColourOutliveAReset)
{
    Light_DefineAmbient(0xFF336699u);
    Light_DefineDirection(1, 0.0f, 0.0f, -1.0f, 0xFF0000FFu);
    Light_DefinePoint(2, 1.0f, 2.0f, 3.0f, 50.0f, 0xFF00FF00u);
    Light_Enable(1, true);
    Light_Enable(2, true);
    Light_Enable(2, false);
    D3DMATERIAL9 material{};
    D3DLIGHT9 before[3]{};
    ASSERT_EQ(g_pD3DDevice->GetMaterial(&material), D3D_OK);
    for (DWORD i = 1; i < 3; ++i)
        g_pD3DDevice->GetLight(i, &before[i]);
    ASSERT_TRUE(Graphics_ResetDevice());

    DWORD ambient = 0;
    g_pD3DDevice->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0xFF996633u);
    D3DMATERIAL9 materialAfter{};
    g_pD3DDevice->GetMaterial(&materialAfter);
    EXPECT_EQ(std::memcmp(&material, &materialAfter, sizeof material), 0);
    for (DWORD i = 1; i < 3; ++i)
    {
        D3DLIGHT9 after{};
        ASSERT_EQ(g_pD3DDevice->GetLight(i, &after), D3D_OK) << i;
        EXPECT_EQ(std::memcmp(&before[i], &after, sizeof after), 0) << i;
    }
    BOOL on = FALSE;
    g_pD3DDevice->GetLightEnable(1, &on);
    EXPECT_TRUE(on);
    g_pD3DDevice->GetLightEnable(2, &on);
    EXPECT_FALSE(on);
    g_pD3DDevice->GetLightEnable(0, &on);
    EXPECT_FALSE(on);
}

// A reset in the middle of a frame (a display built-in called from a Draw event) leaves the port the runner
// holds on the device, not the whole back buffer.
TEST_P(DeviceResetTest, TheViewportOutlivesAResetInTheMiddleOfAFrame)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth / 2, kHeight / 2);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    ASSERT_TRUE(Graphics_ResetDevice());
    D3DVIEWPORT9 port{};
    ASSERT_EQ(g_pD3DDevice->GetViewport(&port), D3D_OK);
    EXPECT_EQ(port.Width, DWORD(kWidth / 2));
    EXPECT_EQ(port.Height, DWORD(kHeight / 2));
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    DrawQuad(0, 0, kWidth, kHeight, 0xFF00FF00u);
    if (GetParam()) return;
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, kWidth / 4, kHeight / 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, kWidth * 3 / 4, kHeight * 3 / 4), 0u) << "outside the port: as the reset cleared it";
}

// A reset while surfaces are being drawn into, one in the middle of the target stack and one at a further
// index: every surface goes, both stacks are empty, and the rest of the frame draws on the back buffer.
TEST_P(DeviceResetTest, SurfacesBeingDrawnIntoGoWithTheResetAndDrawingFallsBackToTheBackBuffer)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    const int32_t outer = Surface_Create(16, 16, -1);
    const int32_t inner = Surface_Create(16, 16, -1);
    const int32_t second = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    ASSERT_TRUE(Surface_SetTarget(0, inner));
    if (g_RenderTargetLimit > 1)
    {
        ASSERT_TRUE(Surface_SetTarget(1, second));
    }
    DrawQuad(0, 0, 16, 16, 0xFFFF0000u);
    ASSERT_TRUE(Graphics_ResetDevice());
    for (int32_t id : {outer, inner, second})
        EXPECT_FALSE(Surface_Exists(id)) << id;
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(RenderTarget_StackDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(g_pD3DDevice->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_EQ(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(target, back);
    target->Release();
    back->Release();
    target = nullptr;
    g_pD3DDevice->GetRenderTarget(1, &target);
    EXPECT_EQ(target, nullptr);
    if (target) target->Release();

    EXPECT_FALSE(Surface_ResetTarget()) << "nothing is left to reset";
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    DrawQuad(0, 0, 8, 8, 0xFF00FF00u);
    if (!GetParam())
    {
        EXPECT_EQ(Pixel(Pixels(), 4, 4), 0xFF00FF00u);
    }
    EXPECT_TRUE(Graphics_EndFrame(false));
}

// The window squeezed to one pixel and brought back: each reset gives the back buffer, the graphics size and
// the port the size asked for, and the frame after the last one draws over the whole window again.
TEST_P(DeviceResetTest, AOnePixelWindowAndBackAgain)
{
    const struct
    {
        int32_t width, height;
    } sizes[] = {{1, 1}, {kWidth, 1}, {1, kHeight}, {kWidth, kHeight}};
    for (const auto& size : sizes)
    {
        Window_SetSize(size.width, size.height);
        Graphics_ResizeWindow();
        ASSERT_TRUE(Graphics_ResetDevice()) << size.width << "x" << size.height;
        g_DisplayChangeCountdown = 0;
        EXPECT_EQ(g_BackBufferWidth, size.width);
        EXPECT_EQ(g_BackBufferHeight, size.height);
        EXPECT_EQ(g_GraphicsWidth, size.width);
        EXPECT_EQ(g_GraphicsHeight, size.height);
        D3DVIEWPORT9 port{};
        g_pD3DDevice->GetViewport(&port);
        EXPECT_EQ(port.Width, DWORD(size.width)) << size.width << "x" << size.height;
        EXPECT_EQ(port.Height, DWORD(size.height)) << size.width << "x" << size.height;
    }
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    DrawQuad(0, 0, kWidth, kHeight, 0xFF00FF00u);
    if (!GetParam())
    {
        const std::vector<uint32_t> pixels = Pixels();
        EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF00FF00u);
        EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF00FF00u);
    }
}

// A size the device refuses fails its reset once; the resets the game asks for afterwards (display_reset to
// change the vertical sync, say) keep the size the device has instead of failing on the refused one again.
TEST_P(DeviceResetTest, ARefusedSizeDoesNotFailTheResetsAfterIt)
{
    Window_SetSize(1000000, 1000000);
    Graphics_ResizeWindow();
    EXPECT_FALSE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    Display_SetVSync(true);
    EXPECT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
    EXPECT_EQ(g_RequestedWidth, -1);
    Display_SetVSync(false);
}

namespace
{
// A display that carries out no full-screen request: the window keeps the size it had.
bool WindowKeepsItsSize(SDL_Window*, int* width, int* height)
{
    *width = 160;
    *height = 120;
    return true;
}
} // namespace

// The game asks for a window size and for full screen in the same frame: full screen comes first, and leaving
// it gives the window the size the game asked for last, not the one it had before.
TEST_P(DeviceResetTest, TheSizeAskedForBeforeFullScreenIsTheSizeLeavingItGives)
{
    static_assert(kWidth == 160 && kHeight == 120, "the display above keeps the fixture's window size");
    HostWindow_SetRealSizeOverride(WindowKeepsItsSize);
    Window_SetSize(100, 80);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    Window_SetFullscreen(false);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    HostWindow_SetRealSizeOverride(nullptr);
    EXPECT_EQ(g_BackBufferWidth, 100);
    EXPECT_EQ(g_BackBufferHeight, 80);
}

// A window size the game asks for while in full screen is the size leaving it gives, also when another reset in
// full screen (a display_reset, the display's own size followed) came between the two.
TEST_P(DeviceResetTest, TheSizeAskedForInFullScreenIsTheSizeLeavingItGivesAfterAnotherReset)
{
    HostWindow_SetRealSizeOverride(WindowKeepsItsSize);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    Window_SetSize(100, 80);
    ASSERT_TRUE(Graphics_ResetDevice());
    Window_SetFullscreen(false);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    HostWindow_SetRealSizeOverride(nullptr);
    EXPECT_EQ(g_BackBufferWidth, 100);
    EXPECT_EQ(g_BackBufferHeight, 80);
}

// A game that ends in full screen, then a windowed game of the restart loop: the window size the first would have
// returned to is not the second's, whose resets keep its own window size.
TEST_P(DeviceResetTest, TheNextGameDoesNotReturnToTheWindowSizeTheGameBeforeLeftFullScreenFor)
{
    HostWindow_SetRealSizeOverride(WindowKeepsItsSize);
    Window_SetSize(100, 80);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    HostWindow_SetRealSizeOverride(nullptr);
    g_DisplayChangeCountdown = 0;
    // The game's end and the next game's start: the device and the window go, and are made again.
    Graphics_Shutdown();
    Display_DestroyWindow(g_hMainWindow);
    Display_CreateWindow(kWidth, kHeight);
    ASSERT_NE(g_hMainWindow, nullptr);
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
}

// A window the game placed and sized (window_set_rectangle) whose reset comes before the resize frames ran (a
// display_reset in the same frame): the reset gives the window the size asked for, where the game put it.
TEST_P(DeviceResetTest, APlacedWindowResetBeforeItsResizeTakesTheSizeAskedFor)
{
    Window_SetRectangle(10, 20, 100, 80);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    EXPECT_EQ(g_BackBufferWidth, 100);
    EXPECT_EQ(Window_GetWidth(), 100);
    EXPECT_EQ(Window_GetHeight(), 80);
    EXPECT_EQ(Window_GetX(), 10);
    EXPECT_EQ(Window_GetY(), 20);
}

namespace
{
// A display whose full screen is 320 x 240; a window keeps its own size.
bool FullScreenIsQuarterVga(SDL_Window* window, int* width, int* height)
{
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return false;
    *width = 320;
    *height = 240;
    return true;
}
} // namespace

// In full screen, a leave and a return asked for in one frame (window_set_fullscreen(false) then (true)) keep the
// window size to go back to: leaving full screen later gives the window the size it had, not the screen's.
TEST_P(DeviceResetTest, LeavingAndReturningToFullScreenInOneFrameKeepsTheSizeToGoBackTo)
{
    HostWindow_SetRealSizeOverride(FullScreenIsQuarterVga);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    ASSERT_EQ(g_BackBufferWidth, 320);
    Window_SetFullscreen(false);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    Window_SetFullscreen(false);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    HostWindow_SetRealSizeOverride(nullptr);
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
}

// A window size asked for in full screen that no device can take (window_set_size past the largest back buffer):
// leaving full screen is refused, and the next frame leaves it at the size the device has, where the refused size
// stayed the one to return to and every later reset was refused, the device kept in full screen.
TEST_P(DeviceResetTest, ARefusedWindowSizeAskedForInFullScreenStillLetsTheGameLeaveIt)
{
    HostWindow_SetRealSizeOverride(FullScreenIsQuarterVga);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    Window_SetSize(1000000, 1000000);
    ASSERT_TRUE(Graphics_ResetDevice()) << "in full screen the size is only kept";
    Window_SetFullscreen(false);
    g_DisplayChangeCountdown = 0;
    EXPECT_FALSE(Graphics_ResetDevice());
    EXPECT_EQ(g_DisplayChangeCountdown, 1) << "the next frame resets again";
    g_DisplayChangeCountdown = 0;
    EXPECT_TRUE(Graphics_ResetDevice());
    EXPECT_TRUE(g_PresentParams.Windowed);
    EXPECT_EQ(g_BackBufferWidth, 320);
    EXPECT_EQ(g_BackBufferHeight, 240);
    EXPECT_TRUE(Graphics_ResetDevice()) << "and the resets after it";
    g_DisplayChangeCountdown = 0;
    HostWindow_SetRealSizeOverride(nullptr);
}

// The game leaves full screen and shows a message in the same frame (window_set_fullscreen(false), then
// show_message): the leave is carried out before the box comes up, as it is for a box shown in full screen, where
// the cleared flag let the box come up over the full-screen device, which left it only at the next frame.
TEST_P(DeviceResetTest, AMessageShownInTheFrameThatLeavesFullScreenComesUpOverTheWindow)
{
    HostWindow_SetRealSizeOverride(FullScreenIsQuarterVga);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    // The window is shown, as the first frame's present shows it, before the game goes on.
    Display_ShowWindowFirst();
    ASSERT_FALSE(g_PresentParams.Windowed);
    Window_SetFullscreen(false);
    Display_ApplyPendingReset();
    HostWindow_SetRealSizeOverride(nullptr);
    EXPECT_TRUE(g_PresentParams.Windowed) << "the device is no longer in full screen when the box comes up";
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
    RECT client{};
    ASSERT_TRUE(GetClientRect(g_hMainWindow, &client));
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    // A box shown in a frame without a display change leaves the device as it is.
    g_DisplayChangeCountdown = 0;
    Display_ApplyPendingReset();
    EXPECT_TRUE(g_PresentParams.Windowed);
    EXPECT_EQ(g_BackBufferWidth, kWidth);
}
