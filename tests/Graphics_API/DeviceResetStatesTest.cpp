// A reset keeps the render states the game set, and a reset the device refuses changes nothing.
#include "DeviceRunnerFixture.h"

#include "Files/Base/RunConfig.h"

#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Run/Run_Main.h"
#include "Host/D3D9/D3D9.h"
#include "Host/Window/RealSize.h"

class DeviceResetStatesTest : public DeviceRunnerOnBothDevices
{
protected:
    DWORD DeviceState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0xDEADBEEFu;
        g_pD3DDevice->GetRenderState(state, &value);
        return value;
    }
    DWORD DeviceSampler(DWORD stage, D3DSAMPLERSTATETYPE kind)
    {
        DWORD value = 0xDEADBEEFu;
        g_pD3DDevice->GetSamplerState(stage, kind, &value);
        return value;
    }
    // The surface is the game's target and the device's first one, at a port of its width, with one record on
    // the target stack.
    void ExpectDrawingInto(int32_t surface, uint32_t width)
    {
        EXPECT_EQ(Surface_GetTarget(), surface);
        EXPECT_EQ(RenderTarget_StackDepth(), 1);
        IDirect3DSurface9* target = nullptr;
        g_pD3DDevice->GetRenderTarget(0, &target);
        EXPECT_EQ(target, Texture_GetDeviceTexture(Surface_GetTexture(surface))->renderSurface);
        if (target) target->Release();
        D3DVIEWPORT9 port{};
        g_pD3DDevice->GetViewport(&port);
        EXPECT_EQ(port.Width, width);
    }
};
INSTANTIATE_TEST_SUITE_P(Devices, DeviceResetStatesTest, ::testing::Values(false, true),
                         DeviceResetStatesTest::DeviceName);

// Blending off, an alpha test, a colour mask, culling, no depth writes, blend factors of its own, linear
// filtering against the start-up option, repeat on one further stage and texture blending off: after a reset
// the device draws with each, and the cache reports what the device has.
TEST_P(DeviceResetStatesTest, TheGamesRenderStatesOutliveAReset)
{
    ASSERT_FALSE(g_Interpolate) << "the fixture starts without linear filtering";
    RenderStateCache::SetRenderState(GRS_ALPHABLENDENABLE, 0);
    Graphics_SetAlphaTest(true);
    Graphics_SetColourWriteEnable(true, false, true, false);
    Graphics_SetCulling(true);
    Graphics_SetZWriteEnable(false);
    Graphics_SetBlendModeExt(D3DBLEND_ONE, D3DBLEND_DESTCOLOR);
    Graphics_SetTextureInterpolation(true);
    Graphics_SetTextureRepeatExt(1, true);
    Graphics_SetTextureBlending(false);
    FlushVertexBatch();

    for (bool midFrame : {false, true})
    {
        if (midFrame)
        {
            ASSERT_TRUE(Graphics_BeginFrame());
        }
        ASSERT_TRUE(Graphics_ResetDevice()) << midFrame;
        FlushVertexBatch();
        const struct
        {
            D3DRENDERSTATETYPE device;
            int32_t engine;
            DWORD value;
        } states[] = {
            {D3DRS_ALPHABLENDENABLE, GRS_ALPHABLENDENABLE, 0u},
            {D3DRS_ALPHATESTENABLE, GRS_ALPHATESTENABLE, 1u},
            {D3DRS_COLORWRITEENABLE, GRS_COLORWRITEENABLE, 5u},
            {D3DRS_ZWRITEENABLE, GRS_ZWRITEENABLE, 0u},
            {D3DRS_SRCBLEND, GRS_SRCBLEND, DWORD(D3DBLEND_ONE)},
            {D3DRS_DESTBLEND, GRS_DESTBLEND, DWORD(D3DBLEND_DESTCOLOR)},
        };
        for (const auto& state : states)
        {
            EXPECT_EQ(DeviceState(state.device), state.value) << "device state " << state.device << " " << midFrame;
            EXPECT_EQ(RenderStateCache::GetRenderState(state.engine), state.value) << state.engine << " " << midFrame;
        }
        EXPECT_EQ(DeviceState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW)) << midFrame;
        for (DWORD stage : {0u, 1u, 7u})
        {
            EXPECT_EQ(DeviceSampler(stage, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR)) << stage << " " << midFrame;
            EXPECT_EQ(DeviceSampler(stage, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR)) << stage << " " << midFrame;
        }
        EXPECT_EQ(DeviceSampler(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP)) << midFrame;
        EXPECT_EQ(DeviceSampler(1, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP)) << midFrame;
        EXPECT_EQ(DeviceSampler(1, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP)) << midFrame;
        DWORD colourOp = 0;
        g_pD3DDevice->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
        EXPECT_EQ(colourOp, DWORD(D3DTOP_SELECTARG1)) << "texture blending stays off " << midFrame;
    }
}

// A game that ends with filtering, repeat and texture blending of its own: the next game (game_restart) starts
// with them as start-up set them, on the device as in what the game reads back, and its own changes to them
// reach the device; the cache had taken the start values for sent, so the device kept the old game's and a
// request for them changed nothing.
TEST_P(DeviceResetStatesTest, TheNextGameSamplesAsAtStartUpAndItsChangesReachTheDevice)
{
    ASSERT_FALSE(g_Interpolate) << "the fixture starts without linear filtering";
    for (bool changed : {true, false})
    {
        Graphics_SetTextureInterpolation(changed);
        Graphics_SetTextureRepeat(changed);
        Graphics_SetTextureBlending(!changed);
        FlushVertexBatch();
        Run_EndGame();
        FlushVertexBatch();
        EXPECT_FALSE(Graphics_GetTextureInterpolation()) << changed;
        EXPECT_FALSE(Graphics_GetTextureRepeat()) << changed;
        EXPECT_TRUE(Graphics_GetTextureStageBlend()) << changed;
        for (DWORD stage : {0u, 3u})
        {
            EXPECT_EQ(DeviceSampler(stage, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT)) << stage << " " << changed;
            EXPECT_EQ(DeviceSampler(stage, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP)) << stage << " " << changed;
        }
        DWORD colourOp = 0;
        g_pD3DDevice->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
        EXPECT_EQ(colourOp, DWORD(D3DTOP_MODULATE)) << changed;

        Graphics_SetTextureInterpolation(true);
        Graphics_SetTextureRepeat(true);
        FlushVertexBatch();
        EXPECT_EQ(DeviceSampler(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR)) << changed;
        EXPECT_EQ(DeviceSampler(0, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP)) << changed;
        Graphics_SetTextureInterpolation(false);
        Graphics_SetTextureRepeat(false);
    }
}

// A reset the device refuses, for a size no back buffer can have or for a depth format that is none, leaves
// the window out of full screen and the device presenting at the size it had.
TEST_P(DeviceResetStatesTest, ARefusedResetLeavesTheWindowAndTheSizeAsTheyWere)
{
    ASSERT_FALSE(D3D9Host_WindowIsFullScreen(g_hMainWindow));
    const struct
    {
        UINT width, height;
        D3DFORMAT depth;
    } refused[] = {{1000000u, 1000000u, D3DFMT_D24S8}, {64u, 48u, D3DFMT_A8R8G8B8}};
    for (const auto& params : refused)
    {
        D3DPRESENT_PARAMETERS p = g_PresentParams;
        p.Windowed = FALSE;
        p.BackBufferWidth = params.width;
        p.BackBufferHeight = params.height;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = params.depth;
        EXPECT_TRUE(FAILED(g_pD3DDevice->Reset(&p))) << params.width;
        EXPECT_FALSE(D3D9Host_WindowIsFullScreen(g_hMainWindow)) << params.width;
        D3D9HostStats before{}, after{};
        D3D9Host_GetStats(g_pD3DDevice, &before);
        g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
        D3D9Host_GetStats(g_pD3DDevice, &after);
        EXPECT_EQ(after.copyPixels - before.copyPixels, uint64_t(kWidth) * uint64_t(kHeight)) << params.width;
    }
}

// Textures the game bound to further stages (texture_set_stage, a shader's samplers) are bound there again
// after a reset in the middle of a frame; a surface bound to one goes with the reset and leaves the stage
// empty, as does a texture freed before it.
TEST_P(DeviceResetStatesTest, TexturesOnFurtherStagesAreBoundAgainAfterAReset)
{
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    DeviceTextureInfo info{};
    DeviceTexture* kept = DeviceTexture_CreateFromPixels(texels, 2, 2, &info);
    DeviceTexture* freed = DeviceTexture_CreateFromPixels(texels, 2, 2, &info);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(freed, nullptr);
    ASSERT_TRUE(Graphics_BeginFrame());
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_GE(surface, 0);
    Graphics_SetTexture(1, kept);
    Graphics_SetTexture(8, kept);
    Graphics_SetTexture(2, Texture_GetDeviceTexture(Surface_GetTexture(surface)));
    Graphics_SetTexture(3, freed);
    DeviceTexture_Free(freed);
    ASSERT_TRUE(Graphics_ResetDevice());

    IDirect3DBaseTexture9* bound = nullptr;
    for (DWORD stage : {1u, 8u})
    {
        bound = nullptr;
        ASSERT_EQ(g_pD3DDevice->GetTexture(stage, &bound), D3D_OK) << stage;
        EXPECT_NE(bound, nullptr) << stage;
        EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(kept->texture)) << stage;
        if (bound) bound->Release();
    }
    for (DWORD stage : {0u, 2u, 3u})
    {
        bound = nullptr;
        g_pD3DDevice->GetTexture(stage, &bound);
        EXPECT_EQ(bound, nullptr) << stage;
        if (bound) bound->Release();
    }
    Graphics_SetTexture(1, nullptr);
    Graphics_SetTexture(8, nullptr);
    ASSERT_TRUE(Graphics_ResetDevice());
    bound = nullptr;
    g_pD3DDevice->GetTexture(1, &bound);
    EXPECT_EQ(bound, nullptr) << "unbound by the game before the second reset";
    if (bound) bound->Release();
    DeviceTexture_Free(kept);
}

// A message box in the middle of a frame while in full screen resets the device to leave it: the surfaces
// being drawn into survive that reset, so the rest of the frame draws into them again, in the same port, and
// each surface_reset_target returns to the target below it.
TEST_P(DeviceResetStatesTest, LeavingFullScreenInTheMiddleOfAFrameKeepsDrawingIntoTheSurfaces)
{
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    ASSERT_TRUE(Graphics_BeginFrame());
    const int32_t outer = Surface_Create(32, 32, -1);
    const int32_t inner = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    ASSERT_TRUE(Surface_SetTarget(0, inner));
    Graphics_SetViewport(0, 0, 8, 8);
    D3DMATRIX projection;
    GetTransformMatrix(MATRIX_PROJECTION, &projection);
    projection._11 *= 0.5f;
    SetTransformMatrix(MATRIX_PROJECTION, &projection);
    D3DMATRIX onDevice{};
    g_pD3DDevice->GetTransform(D3DTS_PROJECTION, &onDevice);
    // Full screen had a graphics size of its own: leaving it gives the window's back, with its port and view.
    g_GraphicsWidth = kWidth * 2;

    Display_ApplyPendingReset();
    D3DMATRIX after{};
    GetTransformMatrix(MATRIX_PROJECTION, &after);
    EXPECT_FLOAT_EQ(after._11, projection._11) << "the projection drawn with inside the surface";
    g_pD3DDevice->GetTransform(D3DTS_PROJECTION, &after);
    EXPECT_FLOAT_EQ(after._11, projection._11);
    // Set again as it was given: its half-pixel correction is not added a second time.
    EXPECT_FLOAT_EQ(after._41, onDevice._41);
    EXPECT_FLOAT_EQ(after._42, onDevice._42);
    EXPECT_FALSE(g_FullScreen);
    ASSERT_TRUE(Surface_Exists(inner));
    EXPECT_EQ(Surface_GetTarget(), inner);
    EXPECT_EQ(Surface_StackDepth(), 2);
    EXPECT_EQ(RenderTarget_StackDepth(), 2);
    D3DVIEWPORT9 port{};
    g_pD3DDevice->GetViewport(&port);
    EXPECT_EQ(port.Width, 8u);
    EXPECT_EQ(port.Height, 8u);

    auto drawsInto = [](int32_t id) {
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* back = nullptr;
        g_pD3DDevice->GetRenderTarget(0, &target);
        g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        const DeviceTexture* texture = id < 0 ? nullptr : Texture_GetDeviceTexture(Surface_GetTexture(id));
        const bool same = target != nullptr && target == (id < 0 ? back : texture->renderSurface);
        if (target) target->Release();
        if (back) back->Release();
        return same;
    };
    EXPECT_TRUE(drawsInto(inner));
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), outer);
    EXPECT_TRUE(drawsInto(outer));
    g_pD3DDevice->GetViewport(&port);
    EXPECT_EQ(port.Width, 32u) << "the port the outer surface was given";
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_TRUE(drawsInto(-1));
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_TRUE(Graphics_EndFrame(false));
}

// The room drawn into the application surface under a projection of the game's own, which switches sprite culling
// off: a message box that leaves full screen keeps it off for the rest of the frame, where unwinding the stack for
// the reset gave back the switch as the application surface's set found it, and sprites were culled against a view
// the projection does not show.
TEST_P(DeviceResetStatesTest, LeavingFullScreenInTheMiddleOfAFrameKeepsSpriteCullingAsTheGameSetIt)
{
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    ASSERT_TRUE(Graphics_BeginFrame());
    g_ApplicationSurface = Surface_Create(kWidth, kHeight, -1);
    ASSERT_TRUE(Surface_SetTarget(0, g_ApplicationSurface));
    Graphics_SetProjectionOrtho(1000, 1000, 64, 64, 0);
    ASSERT_TRUE(g_SpriteCullingOff);

    Display_ApplyPendingReset();
    EXPECT_FALSE(g_FullScreen);
    EXPECT_EQ(Surface_GetTarget(), g_ApplicationSurface);
    EXPECT_TRUE(g_SpriteCullingOff);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_FALSE(g_SpriteCullingOff) << "the switch as it was before the application surface was set";
    EXPECT_TRUE(Graphics_EndFrame(false));
}

// A message box that leaves full screen while the GUI layer is drawn: the rest of the GUI events are culled against
// the GUI layer's rectangle still, where the view transform set again for the reset gave the window's, and what the
// game drew on a GUI larger than the window past the window's width was culled away.
TEST_P(DeviceResetStatesTest, LeavingFullScreenWhileTheGuiIsDrawnKeepsItsRectangle)
{
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    ASSERT_TRUE(Graphics_BeginFrame());
    g_GUIWidth = kWidth * 4;
    g_GUIHeight = kHeight * 4;
    GUI_SetDrawing(true);
    GUI_BeginDraw();
    int32_t before[4], after[4];
    Graphics_GetViewBounds(&before[0], &before[1], &before[2], &before[3]);
    ASSERT_EQ(before[2], kWidth * 4);

    Display_ApplyPendingReset();
    EXPECT_FALSE(g_FullScreen);
    Graphics_GetViewBounds(&after[0], &after[1], &after[2], &after[3]);
    GUI_SetDrawing(false);
    g_GUIWidth = g_GUIHeight = -1;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_TRUE(Graphics_EndFrame(false));
}

// The same between frames, where a room change runs the new room's Create events: a surface the game is drawing
// into stays its target across the message, where the reset took it away, so that the rest went to the back
// buffer and the game's surface_reset_target found nothing to reset.
TEST_P(DeviceResetStatesTest, LeavingFullScreenBetweenFramesKeepsDrawingIntoTheSurface)
{
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    ASSERT_EQ(g_SceneDepth, 0);
    const int32_t surface = Surface_Create(32, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Graphics_SetProjectionOrtho(0, 0, 32, 16, 0);

    Display_ApplyPendingReset();
    EXPECT_FALSE(g_FullScreen);
    EXPECT_TRUE(g_SpriteCullingOff);
    ExpectDrawingInto(surface, 32);
    D3DVIEWPORT9 port{};
    g_pD3DDevice->GetViewport(&port);
    EXPECT_EQ(port.Height, 16u);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_FALSE(g_SpriteCullingOff);
}

// Full screen at a size the device refuses: the reset fails and the back-buffer size stays the one the device
// has, so the port and the layout keep fitting what is drawn.
TEST_P(DeviceResetStatesTest, ARefusedFullScreenSizeLeavesTheBackBufferSize)
{
    DisplayAdapter huge{};
    huge.width = 1000000;
    huge.height = 1000000;
    DisplayAdapter* const adapters = g_pAdapters;
    const int32_t adapterCount = g_AdapterCount;
    g_pAdapters = &huge;
    g_AdapterCount = 1;
    Window_SetFullscreen(true);
    const bool reset = Graphics_ResetDevice();
    g_pAdapters = adapters;
    g_AdapterCount = adapterCount;
    g_DisplayChangeCountdown = 0;
    EXPECT_FALSE(reset);
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
    Window_SetFullscreen(false);
    EXPECT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    EXPECT_EQ(g_BackBufferWidth, kWidth);
    EXPECT_EQ(g_BackBufferHeight, kHeight);
}

namespace
{
// A full-screen window whose real size no back buffer can have: the reset to follow it is refused.
bool FullScreenPastTheLargestBackBuffer(SDL_Window* window, int* width, int* height)
{
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return false;
    *width = 1000000;
    *height = 1000000;
    return true;
}
} // namespace

// Full screen taken at the display's size, whose window then reports a size the device refuses: the reset that
// went through stands, with the game's render states sent again, where the refused follow-up failed the whole
// reset and left the device at its own start states (blending as it sets it) under a cache that held the game's.
TEST_P(DeviceResetStatesTest, ARefusedFollowUpToTheWindowsRealSizeKeepsTheFullScreenResetAndItsStates)
{
    Graphics_SetBlendModeExt(D3DBLEND_ONE, D3DBLEND_DESTCOLOR);
    Graphics_SetColourWriteEnable(true, false, true, true);
    FlushVertexBatch();
    HostWindow_SetRealSizeOverride(FullScreenPastTheLargestBackBuffer);
    Window_SetFullscreen(true);
    const bool reset = Graphics_ResetDevice();
    HostWindow_SetRealSizeOverride(nullptr);
    g_DisplayChangeCountdown = 0;
    EXPECT_TRUE(reset);
    ASSERT_GT(g_AdapterCount, 0);
    EXPECT_EQ(g_BackBufferWidth, g_pAdapters[0].width);
    EXPECT_EQ(g_PresentParams.BackBufferWidth, UINT(g_BackBufferWidth)) << "the parameters are the device's";
    EXPECT_EQ(DeviceState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(DeviceState(D3DRS_DESTBLEND), DWORD(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(DeviceState(D3DRS_COLORWRITEENABLE), 13u);
    Window_SetFullscreen(false);
    EXPECT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
}

// Nor does the next frame follow the window to the size the device refused, as every frame after it did, each
// reset freeing every surface the game made.
TEST_P(DeviceResetStatesTest, AWindowSizeTheDeviceRefusedToFollowIsNotFollowedEachFrame)
{
    HostWindow_SetRealSizeOverride(FullScreenPastTheLargestBackBuffer);
    Window_SetFullscreen(true);
    EXPECT_TRUE(Graphics_ResetDevice());
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        g_DisplayChangeCountdown = 0;
        Display_FollowWindowSize();
        EXPECT_EQ(g_DisplayChangeCountdown, 0) << frame;
        if (g_DisplayChangeCountdown == 1) Graphics_ResetDevice();
    }
    HostWindow_SetRealSizeOverride(nullptr);
    g_DisplayChangeCountdown = 0;
    Window_SetFullscreen(false);
    EXPECT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
}

// A message shown in full screen whose leaving reset the device refuses (a window size past the largest back
// buffer was asked for in full screen): the surface being drawn into stays the target, where the refused reset
// gave up the surface stack and drawing went to the back buffer, and the game's surface_reset_target found
// nothing to reset.
TEST_P(DeviceResetStatesTest, ARefusedLeaveOfFullScreenBeforeAMessageKeepsDrawingIntoTheSurface)
{
    Window_SetFullscreen(true);
    ASSERT_TRUE(Graphics_ResetDevice());
    Window_SetSize(1000000, 1000000);
    ASSERT_TRUE(Graphics_ResetDevice());
    g_DisplayChangeCountdown = 0;
    ASSERT_TRUE(Graphics_BeginFrame());
    const int32_t surface = Surface_Create(32, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, surface));

    Display_ApplyPendingReset();
    g_DisplayChangeCountdown = 0;
    ExpectDrawingInto(surface, 32);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), -1);
}
