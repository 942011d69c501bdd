// The runner's device: start-up through Graphics_Init, frames, the reset path, display modes and settings.
#include "DeviceRunnerFixture.h"

#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Run/Run_Main.h"
#include "Host/System/HostError.h"
#include "Host/Window/RealSize.h"
#include "Platform/MemoryManager.h"

#include <cmath>

TEST(DisplayModeTest, SmallestModeNotSmallerWins)
{
    DisplayModeEntry modes[] = {{800, 600, 32, 60, 0, 0}, {1024, 768, 32, 60, 1, 0}, {1280, 1024, 32, 60, 2, 0}};
    const DisplayModeEntry* best = Display_FindBestModeIn(modes, 3, 1024, 768);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->width, 1024);
    best = Display_FindBestModeIn(modes, 3, 900, 700);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->width, 1024);
}

TEST(DisplayModeTest, TooLargeAsksForTheNearestAreaPreferring32BitsThenSixtyHertz)
{
    // 2000 x 2000 = 4,000,000: 1600 x 1200 (1,920,000) and 3200 x 1200 (3,840,000) are beaten by
    // 2000 x 2000-equal areas; among equal distances 32 bits and then the rate nearest 60 Hz win.
    DisplayModeEntry modes[] = {{1600, 1200, 32, 60, 0, 0},
                                {2500, 1500, 16, 60, 1, 0},
                                {2500, 1500, 32, 85, 2, 0},
                                {2500, 1500, 32, 59, 3, 0},
                                {2500, 1500, 32, 75, 4, 0}};
    const DisplayModeEntry* best = Display_FindBestModeIn(modes, 5, 2000, 2000);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->modeNumber, 3);
    EXPECT_EQ(Display_FindBestModeIn(nullptr, 0, 640, 480), nullptr);
}

using DeviceStartTest = DeviceRunnerFixture;

TEST_F(DeviceStartTest, StartUpLeavesTheDeviceInItsStartState)
{
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
    EXPECT_EQ(g_GraphicsWidth, kWidth);
    EXPECT_EQ(g_ViewportWidth, kWidth);
    EXPECT_GE(g_RenderTargetLimit, 1);
    EXPECT_LE(g_RenderTargetLimit, 4);
    EXPECT_TRUE(Display_ShadersSupported());
    DWORD value = 0;
    g_pD3DDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 1u);
    g_pD3DDevice->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(Graphics_GetFogMode(), 1);
    EXPECT_EQ(g_MultisampleSupport & 1u, 0u);
}

TEST_F(DeviceStartTest, FramesOpenAndCloseTheSceneOnce)
{
    EXPECT_TRUE(Graphics_BeginFrame());
    EXPECT_EQ(g_SceneDepth, 1);
    EXPECT_TRUE(Graphics_BeginFrame()) << "a second begin inside the scene does nothing";
    EXPECT_TRUE(Graphics_EndFrame(true));
    EXPECT_EQ(g_SceneDepth, 0);
    EXPECT_TRUE(Graphics_EndFrame(true));
    D3D9HostStats stats{};
    D3D9Host_GetStats(g_pD3DDevice, &stats);
    EXPECT_EQ(stats.presents, 2u);
}

TEST_F(DeviceStartTest, AFailureTheHostKeptWhileDrawingIsToldOnceAtTheEndOfTheFrame)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Host_SetError("render targets do not form a complete framebuffer (%04x)", 0x8cd6u);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Graphics_EndFrame(false));
    EXPECT_TRUE(Graphics_BeginFrame());
    EXPECT_TRUE(Graphics_EndFrame(false));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "Graphics: render targets do not form a complete framebuffer (8cd6)\n";
    const size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "told once, then cleared";
    EXPECT_STREQ(Host_GetError(), "");
}

TEST_F(DeviceStartTest, StartingAgainReleasesTheFirstDeviceAndKeepsTheWhiteTexture)
{
    IDirect3D9* first = g_pD3D;
    first->AddRef();
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    ASSERT_NE(g_pD3DDevice, nullptr);
    EXPECT_EQ(first->Release(), 0u) << "the first Direct3D object is still held";
    DeviceTexture* white = Graphics_GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    auto* pixel = static_cast<uint32_t*>(Graphics_ReadTexturePixels(white, 0, 0, 1, 1));
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(*pixel, 0xFFFFFFFFu) << "the white texture lives on the new device";
    MemoryManager::Free(pixel);
}

// A game that ends in 3D mode: the next game of the restart loop starts in 2D as a new process does, its depth
// test off and its drawing at depth 0 in the 2D view, y growing downwards.
TEST_F(DeviceStartTest, TheNextGameStartsIn2DWhateverTheGameBeforeLeft)
{
    Graphics_Set3DMode(true);
    Graphics_SetDepth(100);
    RenderStateCache::Reset();
    EXPECT_FALSE(g_3DMode) << "the game's end";
    Graphics_Set3DMode(true);
    Graphics_SetDepth(100);
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    EXPECT_FALSE(g_3DMode);
    EXPECT_EQ(Graphics_GetDepth(), 0.0f);
    EXPECT_TRUE(g_Orthographic);
    DWORD depthTest = 1;
    g_pD3DDevice->GetRenderState(D3DRS_ZENABLE, &depthTest);
    EXPECT_EQ(depthTest, 0u);
    ASSERT_TRUE(Graphics_BeginFrame());
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    DrawQuad(0, 0, 8, 8, 0xFFFF0000u);
    EXPECT_EQ(Pixel(Pixels(), 2, 2), 0xFFFF0000u) << "the top-left corner";
}

// A game that asks for linear filtering, then a game of the restart loop that does not: the second draws its
// textures and its application surface unfiltered, as its own process would.
TEST_F(DeviceStartTest, EachGameStartsWithItsOwnFilteringOption)
{
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, CREATE_INTERPOLATE));
    EXPECT_TRUE(g_Interpolate);
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    EXPECT_FALSE(g_Interpolate) << "the filtering of the game before";
    Graphics_RestoreRenderStates();
    DWORD filter = 0;
    g_pD3DDevice->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
    EXPECT_EQ(filter, DWORD(D3DTEXF_POINT));
}

// The next game of the restart loop starts with an empty transform stack, as a new process does, where it found
// the matrices the game before it pushed and left there.
TEST_F(DeviceStartTest, TheNextGameStartsWithAnEmptyTransformStack)
{
    Graphics_TransformSetTranslation(5, 6, 7);
    ASSERT_TRUE(Graphics_TransformStackPush());
    ASSERT_TRUE(Graphics_TransformStackPush());
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    EXPECT_TRUE(Graphics_TransformStackEmpty());
    EXPECT_FALSE(Graphics_TransformStackPop());
    EXPECT_EQ(g_Matrices[MATRIX_WORLD]._41, 0.0f) << "the world is the identity";
}

// A game restarted (game_restart) draws through no world matrix the game before it left, returns to none of the
// matrices it pushed and culls its sprites again, as the next game of the restart loop does.
TEST_F(DeviceStartTest, ARestartedGameStartsWithTheIdentityWorldAndAnEmptyTransformStack)
{
    Graphics_TransformSetTranslation(float(kWidth), 0, 0);
    ASSERT_TRUE(Graphics_TransformStackPush());
    Graphics_SetProjectionOrtho(0, 0, float(kWidth), float(kHeight), 0);
    Run_EndGame();
    EXPECT_TRUE(Graphics_TransformStackEmpty());
    EXPECT_FALSE(Graphics_TransformStackPop());
    EXPECT_FALSE(g_SpriteCullingOff);
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    DrawQuad(0, 0, 8, 8, 0xFF00FF00u);
    EXPECT_EQ(Pixel(Pixels(), 4, 4), 0xFF00FF00u) << "drawn where the game put it";
}

// Nor does it keep sprite culling switched off by the game before's projection or camera matrix, which left
// every sprite of the next game drawn in full wherever it lay.
TEST_F(DeviceStartTest, TheNextGameStartsWithSpriteCullingOn)
{
    Graphics_SetProjectionOrtho(0, 0, float(kWidth), float(kHeight), 0);
    ASSERT_TRUE(g_SpriteCullingOff);
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    EXPECT_FALSE(g_SpriteCullingOff);
}

TEST_F(DeviceStartTest, LostDeviceIsResetAtTheNextFrameWithItsStates)
{
    Graphics_SetBlendMode(1);
    RenderStateCache::Flush();
    D3D9Host_SimulateDeviceLost(g_pD3DDevice);
    EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_TRUE(Graphics_BeginFrame());
    EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
    DWORD value = 0;
    g_pD3DDevice->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    Graphics_Clear(0xFF00FF00u, 1.0f, 0, CLEAR_TARGET);
    EXPECT_EQ(Pixel(Pixels(), 1, 1), 0xFF00FF00u);
}

TEST_F(DeviceStartTest, RequestedSizeIsTakenByTheNextReset)
{
    g_RequestedWidth = 100;
    g_RequestedHeight = 90;
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(g_BackBufferWidth, 100);
    EXPECT_EQ(g_BackBufferHeight, 90);
    EXPECT_EQ(g_SavedWindowedWidth, 100);
    EXPECT_EQ(g_RequestedWidth, -1);
    EXPECT_EQ(g_GraphicsWidth, 100);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, 100u);
    EXPECT_EQ(desc.Height, 90u);
}

// A size the game asks for that no back buffer can have: the reset fails, the device keeps its back buffer and
// the next frame draws as before.
TEST_F(DeviceStartTest, ARequestedSizeBeyondTheDeviceFailsTheResetAndKeepsTheBackBuffer)
{
    for (int32_t side : {100000, 2000000000, INT32_MAX})
    {
        Window_SetSize(side, side);
        Graphics_ResizeWindow();
        EXPECT_FALSE(Graphics_ResetDevice()) << side;
        g_RequestedWidth = g_RequestedHeight = -1;
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        back->Release();
        EXPECT_EQ(desc.Width, UINT(kWidth)) << side;
        EXPECT_EQ(desc.Height, UINT(kHeight)) << side;
    }
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    DrawQuad(0, 0, 8, 8, 0xFF00FF00u);
    EXPECT_EQ(Pixel(Pixels(), 4, 4), 0xFF00FF00u);
}

namespace
{
// The size the window keeps on a display that carries out no full-screen request (no window manager), and
// the one a window manager gives it once it has carried one out.
int s_ShownWidth = 0, s_ShownHeight = 0;
bool WindowAsTheDisplayLeftIt(SDL_Window*, int* width, int* height)
{
    *width = s_ShownWidth;
    *height = s_ShownHeight;
    return true;
}
} // namespace

TEST_F(DeviceStartTest, FullScreenTakesTheSizeTheWindowReallyHas)
{
    s_ShownWidth = kWidth;
    s_ShownHeight = kHeight;
    HostWindow_SetRealSizeOverride(WindowAsTheDisplayLeftIt);
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0; // as the frame that carries out the switch leaves it
    EXPECT_EQ(g_BackBufferWidth, kWidth) << "the window did not grow: neither does the back buffer";
    EXPECT_EQ(g_BackBufferHeight, kHeight);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, UINT(kWidth));
    EXPECT_EQ(desc.Height, UINT(kHeight));
    Display_FollowWindowSize();
    EXPECT_EQ(g_DisplayChangeCountdown, 0) << "nothing to follow while the sizes agree";

    // A window manager that finishes the switch later: the next frame resets to the new size.
    s_ShownWidth = 2 * kWidth;
    s_ShownHeight = 2 * kHeight;
    Display_FollowWindowSize();
    EXPECT_EQ(g_DisplayChangeCountdown, 1);
    g_DisplayChangeCountdown = 0;
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(g_BackBufferWidth, 2 * kWidth);
    EXPECT_EQ(g_BackBufferHeight, 2 * kHeight);

    // Back to a window: the size it had before, and nothing to follow any more.
    s_ShownWidth = kWidth;
    s_ShownHeight = kHeight;
    Window_SetFullscreen(false);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
    Display_FollowWindowSize();
    EXPECT_EQ(g_DisplayChangeCountdown, 0);
    HostWindow_SetRealSizeOverride(nullptr);
}

// A window that the user squeezes to its caption (no client height, or no client width) asks for no new
// size: the frames that follow keep the graphics size, the viewport and the projection they had.
TEST_F(DeviceStartTest, AWindowSqueezedToNothingKeepsTheGraphicsSize)
{
    const struct
    {
        int32_t width, height;
    } squeezed[] = {{kWidth, 0}, {0, kHeight}};
    for (const auto& side : squeezed)
    {
        s_ShownWidth = side.width;
        s_ShownHeight = side.height;
        HostWindow_SetRealSizeOverride(WindowAsTheDisplayLeftIt);
        g_FirstSize = false;
        SendMessageW(g_hMainWindow, WM_SIZE, SIZE_RESTORED, 0);
        // The frame loop's countdown: the window follows the request, then the device is reset.
        while (g_DisplayChangeCountdown > 1)
        {
            Graphics_ResizeWindow();
            --g_DisplayChangeCountdown;
        }
        if (g_DisplayChangeCountdown == 1)
        {
            ASSERT_TRUE(Graphics_ResetDevice());
        }
        g_DisplayChangeCountdown = 0;
        HostWindow_SetRealSizeOverride(nullptr);
        int32_t width = 0, height = 0;
        Graphics_GetScreenSize(&width, &height);
        EXPECT_EQ(width, kWidth) << side.width << "x" << side.height;
        EXPECT_EQ(height, kHeight) << side.width << "x" << side.height;
        EXPECT_EQ(g_ViewportHeight, kHeight) << side.width << "x" << side.height;
        EXPECT_EQ(g_BackBufferHeight, kHeight) << side.width << "x" << side.height;
        D3DMATRIX projection;
        GetTransformMatrix(MATRIX_PROJECTION, &projection);
        EXPECT_TRUE(std::isfinite(projection._22) && projection._22 != 0.0f) << side.width << "x" << side.height;
    }
}

TEST_F(DeviceStartTest, AntialiasFallsBackWhenTheLevelIsRefused)
{
    Display_SetAntialias(16); // more samples than the software renderer offers
    EXPECT_EQ(g_MultisampleLevel, 16);
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(g_MultisampleLevel, 0);
    Display_SetAntialias(3);
    EXPECT_EQ(g_MultisampleSwapEffect, D3DSWAPEFFECT_COPY);
}

// A game that asks for antialiasing, then a game of the restart loop that does not: the second's device starts
// without it, and so do its resets, as its own process would.
TEST_F(DeviceStartTest, TheNextGameStartsWithoutTheAntialiasTheGameBeforeAskedFor)
{
    Display_SetAntialias(4);
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    EXPECT_EQ(g_MultisampleLevel, 0);
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(g_PresentParams.MultiSampleType, D3DMULTISAMPLE_NONE) << "the antialias of the game before";
    Display_SetAntialias(0);
}

TEST_F(DeviceStartTest, DisplaySettingsAnswerForTheCurrentMode)
{
    int32_t depth = Display_GetColourDepth();
    EXPECT_TRUE(depth == 16 || depth == 32);
    EXPECT_GT(Display_GetFrequency(), 0);
    EXPECT_TRUE(Display_TestAll(0, 0, 0, depth)) << "only the depth is tested";
    EXPECT_FALSE(Display_TestAll(12345, 0, 0, 0));
    ASSERT_GT(g_AdapterCount, 0);
    EXPECT_GT(g_pAdapters[0].modeCount, 0);
    EXPECT_EQ(g_pAdapters[0].width, Display_GetWidth());
}

// Every pass of the restart loop makes its window anew, hidden: the first present of each pass shows it, as
// the first pass's is shown.
TEST_F(DeviceStartTest, EachPassShowsItsOwnWindowAtItsFirstPresent)
{
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(Graphics_BeginFrame());
        ASSERT_TRUE(Graphics_EndFrame(true));
        EXPECT_NE(GetWindowLongW(g_hMainWindow, GWL_STYLE) & WS_VISIBLE, 0) << "pass " << pass;
        Graphics_Shutdown();
        Display_DestroyWindow(g_hMainWindow);
        Display_CreateWindow(kWidth, kHeight);
        ASSERT_NE(g_hMainWindow, nullptr);
        EXPECT_EQ(GetWindowLongW(g_hMainWindow, GWL_STYLE) & WS_VISIBLE, 0) << "made hidden";
        ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    }
}

// A game that asks for a display change and hands over to another game before the change is made: the next
// game's window starts with nothing pending, so its first frames do not reset the device (taking the surfaces
// its Create events made), and its resets centre the window rather than keep the place the game before chose.
TEST_F(DeviceStartTest, TheNextGameStartsWithNoDisplayChangePending)
{
    Window_SetRectangle(3, 4, 100, 80);
    Window_SetFullscreen(true);
    ASSERT_EQ(g_DisplayChangeCountdown, 1);
    Graphics_Shutdown();
    Display_DestroyWindow(g_hMainWindow);
    Display_CreateWindow(kWidth, kHeight);
    ASSERT_NE(g_hMainWindow, nullptr);
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    EXPECT_EQ(g_DisplayChangeCountdown, 0);
    Window_SetPosition(3, 4);
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(Window_GetX(), (Display_GetWidth() - kWidth) / 2) << "centred by the reset";
    EXPECT_EQ(Window_GetY(), (Display_GetHeight() - kHeight) / 2);
}
