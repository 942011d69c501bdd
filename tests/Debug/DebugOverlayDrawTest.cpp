// The overlay drawn at the end of a frame on the device: the timing bars across the window's width with
// their quarter ticks, and the frame-rate line in the built-in glyph sheet.
#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Run/Run_Main.h"
#include "tests/fixtures/SurfacePixels.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <iterator>
#include <thread>

namespace
{
class OverlayDraw : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceTexture_SetBuiltinImages();
        m_Flags = g_OverlayFlags;
        DeviceRunnerFixture::SetUp();
        Graphics_Start();
    }
    void TearDown() override
    {
        g_OverlayFlags = m_Flags;
        DeviceRunnerFixture::TearDown();
    }
    int32_t m_Flags = 0;
};
} // namespace

TEST_F(OverlayDraw, BarsTicksAndTheRateLine)
{
    g_OverlayFlags = DEBUG_OVERLAY_BARS;
    const uint64_t begun = Timing_Time();
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // A frame of at least a third of the scale: the "Total" bar reaches past the first tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const int32_t frames = DebugOverlay_GetFrameNumber();
    ASSERT_TRUE(Graphics_EndFrame(false));
    // No bar can reach further than the time the whole frame took, measured around it.
    const float reach = DebugOverlay_BarX(Timing_Time(), begun, kWidth);
    EXPECT_EQ(DebugOverlay_GetFrameNumber(), frames + 1);
    const std::vector<uint32_t> p = Device_ReadPixels(g_pD3DDevice);
    ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
    // "Total" is 0xFF000080 with red and blue exchanged for the vertex.
    EXPECT_EQ(Pixel(p, 20, 15), 0xFF800000u);
    // The first column past that reach that no tick crosses (ticks stand at multiples of a quarter).
    int32_t past = int32_t(std::ceil(reach)) + 1;
    while (past % (kWidth / 4) == 0 || (past + 1) % (kWidth / 4) == 0)
        ++past;
    if (past < kWidth - 1)
    {
        EXPECT_EQ(Pixel(p, past, 15), 0xFF000000u) << "the bar ends with the frame's time";
    }
    // Ticks are lines at x = 0, q, 2q, 3q and 4q (q a quarter of the width), from y 8 to 20.
    auto tick = [&](int32_t x, int32_t y)
    { return (Pixel(p, x - 1, y) & 0xFF) > 0x80 || (Pixel(p, x, y) & 0xFF) > 0x80; };
    EXPECT_TRUE(tick(kWidth / 2, 18)) << "the middle tick";
    EXPECT_TRUE(tick(3 * kWidth / 4, 18)) << "the third tick";
    EXPECT_FALSE(tick(kWidth / 2 + 4, 18));
    EXPECT_FALSE(tick(kWidth / 2, 22)) << "ticks end at 20";
    int32_t white = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 40; ++x)
            white += Pixel(p, x, y) == 0xFFFFFFFFu;
    EXPECT_GT(white, 10) << "the frame-rate line";
}

TEST_F(OverlayDraw, AGameHeldByTheDebuggerDrawsNoBarsButTheRateLine)
{
    g_OverlayFlags = DEBUG_OVERLAY_BARS;
    g_DebuggerHold = true;
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(Graphics_EndFrame(false));
    g_DebuggerHold = false;
    const std::vector<uint32_t> p = Device_ReadPixels(g_pD3DDevice);
    ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
    int32_t bars = 0, text = 0;
    for (int32_t x = 0; x < kWidth; ++x)
        bars += (Pixel(p, x, 15) & 0xFFFFFFu) != 0 ? 1 : 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 40; ++x)
            text += (Pixel(p, x, y) & 0xFFFFFFu) != 0 ? 1 : 0;
    EXPECT_EQ(bars, 0) << "neither bars nor ticks";
    EXPECT_GT(text, 10) << "the frame-rate line";
}

// The overlay gives back the projection the frame drew with: taken with its half-pixel correction and set
// again, it was moved by a second half pixel after every frame that showed the overlay.
TEST_F(OverlayDraw, TheFramesProjectionIsGivenBackAsItWas)
{
    g_OverlayFlags = DEBUG_OVERLAY_BARS;
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        D3DMATRIX given;
        Matrix_BuildOrtho(&given, float(kWidth), -float(kHeight), 1.0f, 32000.0f);
        SetTransformMatrix(MATRIX_PROJECTION, &given);
        const D3DMATRIX drawn = g_Matrices[MATRIX_PROJECTION];
        ASSERT_TRUE(Graphics_EndFrame(false));
        D3DMATRIX after;
        GetGivenTransformMatrix(MATRIX_PROJECTION, &after);
        EXPECT_EQ(after._41, given._41) << "frame " << frame;
        EXPECT_EQ(after._42, given._42) << "frame " << frame;
        EXPECT_EQ(g_Matrices[MATRIX_PROJECTION]._41, drawn._41) << "frame " << frame;
        EXPECT_EQ(g_Matrices[MATRIX_PROJECTION]._42, drawn._42) << "frame " << frame;
    }
}

TEST_F(OverlayDraw, NothingIsDrawnWhenItIsOff)
{
    g_OverlayFlags = 0;
    ASSERT_TRUE(Graphics_BeginFrame());
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(Graphics_EndFrame(false));
    const std::vector<uint32_t> p = Device_ReadPixels(g_pD3DDevice);
    ASSERT_FALSE(p.empty());
    for (uint32_t pixel : p)
        ASSERT_EQ(pixel, 0xFF000000u);
}

TEST_F(OverlayDraw, EachFrameCountsItsOwnTextureChangesAndDrawCalls)
{
    g_OverlayFlags = 0;
    const uint32_t pixel = 0xFFFFFFFFu;
    DeviceTexture* a = DeviceTexture_CreateFromPixels(&pixel, 1, 1, nullptr);
    DeviceTexture* b = DeviceTexture_CreateFromPixels(&pixel, 1, 1, nullptr);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(Graphics_BeginFrame());
        EXPECT_EQ(DeviceTexture_GetChangeCount(), 0) << "frame " << frame;
        EXPECT_EQ(Batch_GetDrawCalls(), 0) << "frame " << frame;
        Graphics_SetTexture(0, a);
        Graphics_SetTexture(0, b);
        Graphics_SetTexture(0, a);
        EXPECT_GE(DeviceTexture_GetChangeCount(), 2) << "frame " << frame;
        Graphics_SetTexture(0, nullptr);
        ASSERT_TRUE(Graphics_EndFrame(false));
    }
    DeviceTexture_Free(a);
    DeviceTexture_Free(b);
}

TEST_F(OverlayDraw, MenuBandCoversTheTopHundredRowsWithCloseAndTheSwitchesInPlace)
{
    g_OverlayFlags = DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES;
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    ASSERT_TRUE(Graphics_EndFrame(false));
    const std::vector<uint32_t> p = Device_ReadPixels(g_pD3DDevice);
    ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
    // 0xC0000000 over white leaves a quarter of it.
    auto banded = [&](int32_t x, int32_t y)
    { return (Pixel(p, x, y) & 0xFF) >= 0x38 && (Pixel(p, x, y) & 0xFF) <= 0x48; };
    EXPECT_TRUE(banded(kWidth / 2, 2));
    EXPECT_TRUE(banded(kWidth - 1, 99)) << "the band spans the width and its last row is 99";
    EXPECT_EQ(Pixel(p, kWidth / 2, 101), 0xFFFFFFFFu) << "below the band";
    // White text on the band: "CLOSE" from (width - 80, 80), "FPS : OFF" from (10, 10), "AUDIO : OFF" from
    // (10, 30); none of them left of x = 10 or above y = 10 (the centred version line at y = 40 is wider than
    // this window).
    auto whiteIn = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                n += Pixel(p, x, y) == 0xFFFFFFFFu;
        return n;
    };
    EXPECT_GT(whiteIn(kWidth - 80, 80, kWidth - 40, 95), 10) << "CLOSE";
    EXPECT_GT(whiteIn(10, 10, 60, 25), 10) << "FPS";
    EXPECT_GT(whiteIn(10, 30, 60, 45), 10) << "AUDIO";
    EXPECT_EQ(whiteIn(0, 0, 10, 38), 0);
    EXPECT_EQ(whiteIn(0, 0, kWidth, 10), 0);
}

// A surface the game leaves set as the target at the end of a frame is none of the overlay's business: the
// overlay is drawn on the screen, and the surface keeps what the game drew on it.
TEST_F(OverlayDraw, ASurfaceLeftAsTheTargetIsNotDrawnOn)
{
    g_OverlayFlags = DEBUG_OVERLAY_BARS;
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const int32_t surface = Surface_Create(kWidth, kHeight, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(25)); // a "Total" bar past x = 20
    ASSERT_TRUE(Graphics_EndFrame(false));

    const std::vector<uint32_t> kept = SurfacePixels(surface);
    ASSERT_EQ(kept.size(), size_t(kWidth) * kHeight);
    const auto changed = std::count_if(kept.begin(), kept.end(), [](uint32_t pixel) { return pixel != 0xFF00FF00u; });
    Surface_Free(surface, true);
    EXPECT_EQ(changed, 0) << "the surface keeps the game's picture";
    const std::vector<uint32_t> p = Device_ReadPixels(g_pD3DDevice);
    ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
    EXPECT_EQ(Pixel(p, 20, 15), 0xFF800000u) << "the bars are on the screen";
    EXPECT_EQ(Pixel(p, 20, 60), 0xFF000000u) << "the screen as the frame cleared it";
}

// A surface left as the target keeps its port recorded after its release: the overlay draws across the whole
// screen, in the screen's pixels, and gives the recorded port back as it found it.
TEST_F(OverlayDraw, ASmallSurfaceLeftAsTheTargetDoesNotMoveTheBars)
{
    g_OverlayFlags = DEBUG_OVERLAY_BARS;
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const int32_t surface = Surface_Create(2, 2, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    std::this_thread::sleep_for(std::chrono::milliseconds(25)); // a "Total" bar past x = 20
    ASSERT_TRUE(Graphics_EndFrame(false));
    const int32_t port[4] = {g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight};
    Surface_Free(surface, true);
    EXPECT_EQ(port[2], 2) << "the port the game left recorded";
    EXPECT_EQ(port[3], 2) << "the port the game left recorded";
    const std::vector<uint32_t> p = Device_ReadPixels(g_pD3DDevice);
    ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
    for (const int32_t x : {1, 20})
        EXPECT_EQ(Pixel(p, x, 15), 0xFF800000u) << "the bar at x = " << x;
    EXPECT_EQ(Pixel(p, 20, 25), 0xFF000000u) << "below the bars";
}

// The blend mode, the colour writes and the alpha test are the game's: they last from frame to frame until it
// sets them again. The overlay draws over them in its own way and gives them back as it found them.
TEST_F(OverlayDraw, TheGamesBlendColourWritesAndAlphaTestNeitherHideTheMenuNorAreLost)
{
    struct Case
    {
        const char* name;
        void (*set)();
    };
    const Case cases[] = {
        {"subtractive blend", [] { Graphics_SetBlendMode(3); }},
        {"a blend of zero and one", [] { Graphics_SetBlendModeExt(D3DBLEND_ZERO, D3DBLEND_ONE); }},
        {"colour writes off", [] { Graphics_SetColourWriteEnable(false, false, false, false); }},
        {"alpha test above 254",
         []
         {
             Graphics_SetAlphaTest(true);
             Graphics_SetAlphaTestRef(254);
         }},
    };
    const int32_t kept[] = {GRS_SRCBLEND, GRS_DESTBLEND, GRS_COLORWRITEENABLE, GRS_ALPHATESTENABLE};
    g_OverlayFlags = DEBUG_OVERLAY_MENU;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        c.set();
        uint32_t states[std::size(kept)];
        for (size_t i = 0; i < std::size(kept); ++i)
            states[i] = RenderStateCache::GetRenderState(kept[i]);
        ASSERT_TRUE(Graphics_EndFrame(false));
        const std::vector<uint32_t> p = Device_ReadPixels(g_pD3DDevice);
        ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
        // 0xC0000000 over white leaves a quarter of it.
        const uint32_t band = Pixel(p, kWidth / 2, 2) & 0xFF;
        EXPECT_TRUE(band >= 0x38 && band <= 0x48) << c.name << ": " << band;
        for (size_t i = 0; i < std::size(kept); ++i)
            EXPECT_EQ(RenderStateCache::GetRenderState(kept[i]), states[i]) << c.name << ", state " << kept[i];
        Graphics_SetBlendMode(0);
        Graphics_SetColourWriteEnable(true, true, true, true);
        Graphics_SetAlphaTest(false);
        Graphics_SetAlphaTestRef(0);
    }
}
