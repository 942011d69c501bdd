// Clears of the current target: through the device, and drawn as a quad for the manual-clear drivers.
#include "DeviceRunnerFixture.h"

#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"

#include <cstring>

class ClearTest : public DeviceRunnerFixture
{
protected:
    void TearDown() override
    {
        g_ManualClear = g_ManualClearQuad = false;
        DeviceRunnerFixture::TearDown();
    }
    static uint32_t SurfacePixel(int32_t id, int32_t x, int32_t y)
    {
        TBitmap* bitmap = Surface_ToBitmap(id, x, y, 1, 1);
        if (bitmap == nullptr) return 0;
        uint32_t p;
        std::memcpy(&p, bitmap->GetRows(0, nullptr, nullptr), 4);
        delete bitmap;
        return p;
    }
};

TEST_F(ClearTest, ClearedFrameHoldsTheColourWithRedAndBlueExchanged)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    // Engine colour: red in the low byte, alpha on top.
    Graphics_Clear(0x80302010u, 1.0f, 0, CLEAR_TARGET | CLEAR_DEPTH | CLEAR_STENCIL);
    auto pixels = Pixels();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(Pixel(pixels, 0, 0), 0x80102030u);
    EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0x80102030u);
    EXPECT_TRUE(Graphics_EndFrame(true));
}

TEST_F(ClearTest, NothingIsClearedWithoutFlagsOrOutsideAScene)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF0000FFu, 1.0f, 0, CLEAR_TARGET);
    Graphics_Clear(0xFF00FF00u, 1.0f, 0, 0);
    EXPECT_EQ(Pixel(Pixels(), 5, 5), 0xFFFF0000u);
    Graphics_EndFrame(false);
    Graphics_Clear(0xFFFFFFFFu, 1.0f, 0, CLEAR_TARGET);
    EXPECT_EQ(Pixel(Pixels(), 5, 5), 0xFFFF0000u);
}

TEST_F(ClearTest, ManualClearDrawsTheColourOverTheWholeTarget)
{
    g_ManualClear = g_ManualClearQuad = true;
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_SetBlendMode(1);
    Graphics_Clear(0xFF336699u, 1.0f, 0, CLEAR_TARGET | CLEAR_DEPTH);
    auto pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF996633u);
    EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF996633u);
    // The states and matrices are as they were, the half-pixel correction included.
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_ONE));
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_ZENABLE), 0u);
    EXPECT_TRUE(g_HalfPixel);
    D3DMATRIX projection;
    GetTransformMatrix(MATRIX_PROJECTION, &projection);
    EXPECT_FLOAT_EQ(projection._11, 2.0f / kWidth);
}

// Texture blending off (the texture's colour alone) leaves a clear as it is: the quad of a manual clear has
// no texture, and drawn so it painted the target white whatever the colour.
TEST_F(ClearTest, AClearHoldsItsColourWithTextureBlendingOff)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    for (const bool manual : {false, true})
    {
        SCOPED_TRACE(manual ? "drawn as a quad" : "through the device");
        g_ManualClear = g_ManualClearQuad = manual;
        Graphics_SetTextureBlending(false);
        Graphics_Clear(0xFF336699u, 1.0f, 0, CLEAR_TARGET);
        const auto pixels = Pixels();
        EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF996633u);
        EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF996633u);
        EXPECT_FALSE(Graphics_GetTextureStageBlend()) << "the game's blending comes back";
        Graphics_SetTextureBlending(true);
    }
}

TEST_F(ClearTest, ManualDepthClearLeavesColourAndResetsDepth)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF0000FFu, 1.0f, 0, CLEAR_TARGET | CLEAR_DEPTH);
    // Depth at 0.5 everywhere: a quad behind it (z far) must then fail the depth test.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
    g_ManualClear = g_ManualClearQuad = true;
    Graphics_Clear(0xFF00FF00u, 1.0f, 0, CLEAR_DEPTH);
    g_ManualClear = g_ManualClearQuad = false;
    auto pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 10, 10), 0xFFFF0000u) << "a depth-only clear must leave the colour";

    Graphics_Set3DMode(true);
    Graphics_SetProjectionOrtho(0, 0, kWidth, kHeight, 0);
    RenderStateCache::SetRenderState(GRS_ZFUNC, D3DCMP_LESSEQUAL);
    // A quad at view depth 16000 + 8000 lies at normalised depth about 0.75: behind 0.25, in front of 1.
    DrawQuad(0, 0, kWidth, kHeight, 0xFF0000FFu, 8000.0f);
    EXPECT_EQ(Pixel(Pixels(), 10, 10), 0xFF0000FFu) << "depth was not cleared to 1";
    Graphics_Set3DMode(false);
}

// With two targets bound, a manual clear covers the game's port of each, as the device's clear does, and drawing
// after it keeps to that port: binding each target in turn gave the device the whole surface as its port.
TEST_F(ClearTest, ManualClearOfTwoTargetsKeepsToThePort)
{
    if (g_RenderTargetLimit < 2) GTEST_SKIP() << "one render target at a time on this device";
    const int32_t first = Surface_Create(16, 16, -1), second = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Graphics_BeginFrame());
    ASSERT_TRUE(Surface_SetTarget(0, first));
    ASSERT_TRUE(Surface_SetTarget(1, second));
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    Graphics_SetViewport(0, 0, 8, 8);
    g_ManualClear = g_ManualClearQuad = true;
    Graphics_Clear(0xFF0000FFu, 1.0f, 0, CLEAR_TARGET);
    D3DVIEWPORT9 port{};
    g_pD3DDevice->GetViewport(&port);
    EXPECT_EQ(port.Width, 8u);
    EXPECT_EQ(port.Height, 8u);
    for (const int32_t id : {first, second})
    {
        EXPECT_EQ(SurfacePixel(id, 2, 2), 0xFFFF0000u) << id;
        EXPECT_EQ(SurfacePixel(id, 12, 12), 0xFF000000u) << id << ": outside the port";
    }
    while (Surface_ResetTarget())
    {
    }
    Surface_FreeAll();
}

// A manual clear gives every target back at the index it was bound at, one bound past an empty index included.
TEST_F(ClearTest, ManualClearKeepsEachTargetAtItsIndex)
{
    if (g_RenderTargetLimit < 3) GTEST_SKIP() << "fewer than three render targets on this device";
    const int32_t first = Surface_Create(16, 16, -1), third = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Graphics_BeginFrame());
    ASSERT_TRUE(Surface_SetTarget(0, first));
    ASSERT_TRUE(Surface_SetTarget(2, third));
    IDirect3DSurface9* before[3] = {};
    for (DWORD i = 0; i < 3; ++i)
        if (SUCCEEDED(g_pD3DDevice->GetRenderTarget(i, &before[i]))) before[i]->Release();
    ASSERT_EQ(before[1], nullptr);
    g_ManualClear = g_ManualClearQuad = true;
    Graphics_Clear(0xFF0000FFu, 1.0f, 0, CLEAR_TARGET);
    for (DWORD i = 0; i < 3; ++i)
    {
        IDirect3DSurface9* now = nullptr;
        if (SUCCEEDED(g_pD3DDevice->GetRenderTarget(i, &now))) now->Release();
        EXPECT_EQ(now, before[i]) << "index " << i;
    }
    EXPECT_EQ(SurfacePixel(third, 2, 2), 0xFFFF0000u);
    while (Surface_ResetTarget())
    {
    }
    Surface_FreeAll();
}
