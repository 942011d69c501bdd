// The render-state cache and the graphics state: dirty tracking, flushing to the device, the setters'
// effect on pixels, the world-transform stack, view bounds, culling rectangle and graphics size.
#include "DeviceRunnerFixture.h"

#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"

#include <bit>
#include <limits>

TEST(StateCacheTest, SettingTheRequestedValueAgainChangesNoMask)
{
    RenderStateCache::Reset();
    RenderStateCache::Flush();
    RenderStateCache::SetRenderState(GRS_ALPHAREF, 0);
    EXPECT_EQ(RenderStateCache::PendingMask(), 0u);
}

TEST(StateCacheTest, ReturningToTheAppliedValueClearsTheDirtyBit)
{
    RenderStateCache::Reset();
    RenderStateCache::Flush();
    RenderStateCache::SetRenderState(GRS_SRCBLEND, D3DBLEND_ONE);
    EXPECT_EQ(RenderStateCache::PendingMask(), 1ull << GRS_SRCBLEND);
    RenderStateCache::SetRenderState(GRS_SRCBLEND, 5);
    EXPECT_EQ(RenderStateCache::PendingMask(), 0u);
    RenderStateCache::SetSamplerState(3, GSS_ADDRESSV, 1);
    EXPECT_EQ(RenderStateCache::PendingMask(), 1ull << (3 * 4 + 3));
    RenderStateCache::SetSamplerState(3, GSS_ADDRESSV, 0);
    EXPECT_EQ(RenderStateCache::PendingMask(), 0u);
}

TEST(StateCacheTest, ReadsOutsideTheTablesAnswerZero)
{
    RenderStateCache::Reset();
    EXPECT_EQ(RenderStateCache::GetSamplerState(8, 0), 0u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, 4), 0u);
    EXPECT_EQ(RenderStateCache::GetRenderState(33), 0u);
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(std::bit_cast<float>(RenderStateCache::GetRenderState(GRS_FOGEND)), 1.0f);
}

TEST(StateCacheTest, SaveAndRestoreRequestTheSavedValuesAgain)
{
    RenderStateCache::Reset();
    RenderStateCache::Flush();
    RenderStateCache::SetRenderState(GRS_CULLMODE, 2);
    RenderStateCache::Save();
    RenderStateCache::SetRenderState(GRS_CULLMODE, 0);
    RenderStateCache::SetSamplerState(0, GSS_MAGFILTER, 1);
    RenderStateCache::Restore();
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_CULLMODE), 2u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, GSS_MAGFILTER), 0u);
    EXPECT_EQ(RenderStateCache::PendingMask(), 1ull << GRS_CULLMODE);
    uint32_t words[32];
    RenderStateCache::WriteToBuffer(words);
    EXPECT_EQ(words[GRS_CULLMODE - 1], 2u);
}

TEST(GraphicsStateTest, TransformStackHoldsFiftyOnePushes)
{
    Graphics_TransformStackClear();
    for (int i = 0; i < 51; ++i)
        ASSERT_TRUE(Graphics_TransformStackPush()) << "push " << i + 1;
    EXPECT_FALSE(Graphics_TransformStackPush());
    for (int i = 0; i < 51; ++i)
        ASSERT_TRUE(Graphics_TransformStackDiscard());
    EXPECT_TRUE(Graphics_TransformStackEmpty());
    EXPECT_FALSE(Graphics_TransformStackPop());
    EXPECT_FALSE(Graphics_TransformStackTop());
}

TEST(GraphicsStateTest, NearlyUnrotatedViewsUseWidenedBounds)
{
    Graphics_ComputeViewBounds(10, 20, 100, 50, 0.0005f);
    int32_t l, t, r, b;
    Graphics_GetViewBounds(&l, &t, &r, &b);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(t, 19);
    EXPECT_EQ(r, 110);
    EXPECT_EQ(b, 70);
    // A quarter turn swaps the sides about the centre (each truncated, so within a pixel).
    Graphics_ComputeViewBounds(0, 0, 100, 50, 90);
    Graphics_GetViewBounds(&l, &t, &r, &b);
    EXPECT_NEAR(l, 25, 1);
    EXPECT_NEAR(t, -25, 1);
    EXPECT_NEAR(r, 75, 1);
    EXPECT_NEAR(b, 75, 1);
}

// Views set by the game can lie anywhere a float reaches: the bounds and the culling rectangle made from them
// hold at the 32-bit limits instead of wrapping to the far side.
TEST(GraphicsStateTest, ViewsBeyondTheIntegerRangeHoldTheirBoundsAtItsLimits)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x, y, w, h, angle;
        int32_t left, top, right, bottom;
    } cases[] = {
        {0, 0, 1e20f, 1e20f, 0, 0, 0, INT32_MAX, INT32_MAX},
        {-1e20f, -3e9f, 1e10f, 1e10f, 0, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX},
        {0, 0, 2e10f, 2e10f, 45, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {0, 0, inf, inf, 0, 0, 0, INT32_MAX, INT32_MAX},
        {2147483520.0f, 0, 1000, 10, 0, 2147483520, 0, INT32_MAX, 10},
    };
    for (const Case& c : cases)
    {
        Graphics_ComputeViewBounds(c.x, c.y, c.w, c.h, c.angle);
        int32_t l, t, r, b;
        Graphics_GetViewBounds(&l, &t, &r, &b);
        EXPECT_EQ(l, c.left) << c.x << " " << c.w << " " << c.angle;
        EXPECT_EQ(t, c.top) << c.y << " " << c.h << " " << c.angle;
        EXPECT_EQ(r, c.right) << c.x << " " << c.w << " " << c.angle;
        EXPECT_EQ(b, c.bottom) << c.y << " " << c.h << " " << c.angle;
    }
    // The culling rectangle takes the bounds through the world matrix: the limits themselves (which a float
    // rounds beyond the range) and a tiny scale stay inside it.
    Graphics_ComputeViewBounds(-1e20f, -1e20f, 2e20f, 2e20f, 0);
    Graphics_TransformSetScaling(1e-20f, 1e-20f, 1);
    Graphics_MarkTransformDirty();
    Graphics_UpdateCullRect();
    EXPECT_EQ(g_CullMinX, INT32_MIN);
    EXPECT_EQ(g_CullMaxX, INT32_MAX);
    EXPECT_EQ(g_CullMinY, INT32_MIN);
    EXPECT_EQ(g_CullMaxY, INT32_MAX);
    Graphics_TransformSetIdentity();
    Graphics_MarkTransformDirty();
    Graphics_UpdateCullRect();
    EXPECT_EQ(g_CullMinX, INT32_MIN);
    EXPECT_EQ(g_CullMaxX, INT32_MAX);
}

TEST(GraphicsStateTest, DepthIsClampedIn3DAndZeroIn2D)
{
    Graphics_Set3DMode(true);
    Graphics_SetDepth(20000);
    EXPECT_EQ(Graphics_GetDepth(), 16000.0f);
    Graphics_Set3DMode(false);
    Graphics_SetDepth(20000);
    EXPECT_EQ(Graphics_GetDepth(), 0.0f);
}

TEST(GraphicsStateTest, AlphaTestWithoutADeviceHasNoEffect)
{
    ASSERT_EQ(g_pD3DDevice, nullptr);
    RenderStateCache::Reset();
    Graphics_SetAlphaTest(true);
    EXPECT_FALSE(Graphics_GetAlphaTest());
}

using StateTest = DeviceRunnerFixture;

TEST_F(StateTest, AfterResetEveryStateIsSentAgain)
{
    RenderStateCache::SetRenderState(GRS_ALPHAREF, 77);
    RenderStateCache::SetSamplerState(1, GSS_ADDRESSU, 1);
    RenderStateCache::Flush();
    D3D9Host_SimulateDeviceLost(g_pD3DDevice);
    ASSERT_TRUE(Graphics_BeginFrame());
    DWORD value = 0;
    g_pD3DDevice->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 77u) << "the reset device kept no state; the restore step must send it again";
    g_pD3DDevice->GetSamplerState(1, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    g_pD3DDevice->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3D_OK);
}

TEST_F(StateTest, FogOnTheDeviceUsesLinearTableFogInItsRange)
{
    Graphics_SetFog(true, 0x0000FF, 100, 1100);
    EXPECT_TRUE(g_FogEnabled);
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_FOGENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_FOGTABLEMODE), 3u);
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_FOGCOLOR), 0xFFFF0000u);
    // Orthographic: the range is taken into the projection's near-to-far span.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(RenderStateCache::GetRenderState(GRS_FOGSTART)), 99.0f / 31999.0f);
    Graphics_SetFog(false, 0, 0, 0);
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_FOGENABLE), 0u);
}

// In 3D mode a depth that is no number (from the game, or an instance's depth) draws at depth 0, where clamped
// it stayed no number and every 2D primitive after it was drawn nowhere.
TEST_F(StateTest, A2DDepthThatIsNoNumberDrawsAtDepthZeroIn3D)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET | CLEAR_DEPTH);
    Graphics_Set3DMode(true);
    Graphics_SetPerspective(false);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_SetDepth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Graphics_GetDepth(), 0.0f);
    Draw_SetColour(0xFFFFFF);
    Draw_SetAlpha(1.0);
    Draw_Rectangle(0, 0, kWidth, kHeight, false);
    EXPECT_EQ(Pixel(Pixels(), kWidth / 2, kHeight / 2), 0xFFFFFFFFu);
    Graphics_Set3DMode(false);
}

TEST_F(StateTest, CullingRemovesCounterClockwiseTriangles)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_SetCulling(true);
    struct V
    {
        float x, y, z;
        uint32_t c;
    };
    // On screen (y down) the first runs clockwise, the second counter-clockwise.
    V clockwise[3] = {{10, 10, 0, 0xFFFFFFFFu}, {30, 10, 0, 0xFFFFFFFFu}, {10, 30, 0, 0xFFFFFFFFu}};
    V counter[3] = {{50, 10, 0, 0xFFFFFFFFu}, {50, 30, 0, 0xFFFFFFFFu}, {70, 10, 0, 0xFFFFFFFFu}};
    FlushVertexBatch();
    g_pD3DDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(V));
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(V));
    auto pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 13, 13), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 53, 13), 0xFF000000u);
    Graphics_SetCulling(false);
}

TEST_F(StateTest, BlendModesMixWithTheTarget)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF404040u, 1.0f, 0, CLEAR_TARGET);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_SetBlendMode(0);
    DrawQuad(0, 0, 10, 10, 0x80FF0000u); // half red over grey
    Graphics_SetBlendMode(1);
    DrawQuad(20, 0, 30, 10, 0x80FF0000u); // red added at half strength
    Graphics_SetBlendMode(0);
    auto pixels = Pixels();
    uint32_t normal = Pixel(pixels, 5, 5), additive = Pixel(pixels, 25, 5);
    EXPECT_NEAR(static_cast<int>((normal >> 16) & 0xFF), 0x40 / 2 + 128, 2);
    EXPECT_NEAR(static_cast<int>((normal >> 8) & 0xFF), 0x20, 2);
    EXPECT_NEAR(static_cast<int>((additive >> 16) & 0xFF), 0x40 + 128, 2);
    EXPECT_NEAR(static_cast<int>((additive >> 8) & 0xFF), 0x40, 2);
}

TEST_F(StateTest, ColourWriteEnableMasksChannels)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
    Graphics_SetColourWriteEnable(false, true, false, true);
    DrawQuad(0, 0, 10, 10, 0xFFFFFFFFu);
    Graphics_SetColourWriteEnable(true, true, true, true);
    EXPECT_EQ(Pixel(Pixels(), 5, 5), 0xFF00FF00u);
}

TEST_F(StateTest, ViewportLimitsDrawingAndTheViewMapsIntoIt)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_TARGET);
    Graphics_SetViewport(40, 30, 80, 60);
    Graphics_SetViewProjection(0, 0, 80, 60, 0);
    DrawQuad(-100, -100, 500, 500, 0xFFFFFFFFu);
    DrawQuad(0, 0, 1, 1, 0xFF0000FFu);
    auto pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 39, 29), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 40, 30), 0xFF0000FFu);
    EXPECT_EQ(Pixel(pixels, 41, 31), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 119, 89), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 120, 90), 0xFF000000u);
}

TEST_F(StateTest, SameGraphicsSizeChangesNothingNotEvenTheViewport)
{
    Graphics_SetViewport(5, 5, 10, 10);
    Graphics_SetWindowSize(g_GraphicsWidth, g_GraphicsHeight);
    EXPECT_EQ(g_ViewportX, 5);
    EXPECT_EQ(g_ViewportWidth, 10);
    Graphics_SetWindowSize(100, 80);
    EXPECT_EQ(g_GraphicsWidth, 100);
    EXPECT_EQ(g_ViewportX, 0);
    EXPECT_EQ(g_ViewportWidth, 100);
    EXPECT_EQ(g_ViewRectHeight, 80.0f);
}

TEST_F(StateTest, StackTopAndPopGiveBackTheWorldAndItsCullingRectangle)
{
    Graphics_SetViewProjection(0, 0, 100, 100, 0);
    Graphics_TransformSetIdentity();
    Graphics_UpdateCullRect();
    EXPECT_EQ(g_CullMinX, 0);
    EXPECT_EQ(g_CullMaxX, 100);
    Graphics_TransformStackClear();
    Graphics_TransformSetTranslation(50, 0, 0);
    ASSERT_TRUE(Graphics_TransformStackPush());
    Graphics_TransformSetIdentity();
    Graphics_UpdateCullRect();
    ASSERT_TRUE(Graphics_TransformStackTop());
    Graphics_UpdateCullRect();
    EXPECT_EQ(g_CullMinX, -50) << "culled through the world the top gave back";
    EXPECT_FLOAT_EQ(g_Matrices[MATRIX_WORLD]._41, 50.0f);
    Graphics_TransformSetIdentity();
    Graphics_UpdateCullRect();
    ASSERT_TRUE(Graphics_TransformStackPop());
    Graphics_UpdateCullRect();
    EXPECT_EQ(g_CullMinX, -50);
    EXPECT_EQ(g_CullMaxX, 50);
    float x = 1, y = 2, z = 3;
    Graphics_TransformVertex(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 51.0f);
    Graphics_TransformSetIdentity();
}

// A world that flattens z (a z scale of 0) has no 4 x 4 inverse, but the plane the sprites lie in still maps one to
// one: the culling rectangle is the view taken back through that plane's map, so sprites the world brings into
// view are kept.
TEST_F(StateTest, AWorldThatFlattensDepthCullsThroughItsPlane)
{
    Graphics_SetViewProjection(0, 0, 100, 100, 0);
    struct Case
    {
        float sx, sy, tx, ty;
        int32_t minX, minY, maxX, maxY;
    } cases[] = {{0.5f, 0.5f, 0, 0, 0, 0, 200, 200}, {2, 4, 10, 20, -5, -5, 45, 20}, {1, 1, -30, 0, 30, 0, 130, 100}};
    for (const Case& c : cases)
    {
        Graphics_TransformSetScaling(c.sx, c.sy, 0);
        Graphics_TransformAddTranslation(c.tx, c.ty, 0);
        Graphics_UpdateCullRect();
        EXPECT_EQ(g_CullMinX, c.minX) << c.sx << " " << c.tx;
        EXPECT_EQ(g_CullMinY, c.minY) << c.sy << " " << c.ty;
        EXPECT_EQ(g_CullMaxX, c.maxX) << c.sx << " " << c.tx;
        EXPECT_EQ(g_CullMaxY, c.maxY) << c.sy << " " << c.ty;
    }
    // A world that flattens the plane itself maps no view point back: culling goes by the view as it is.
    Graphics_TransformSetScaling(0, 1, 1);
    Graphics_UpdateCullRect();
    EXPECT_EQ(g_CullMinX, 0);
    EXPECT_EQ(g_CullMaxX, 100);
    Graphics_TransformSetIdentity();
}

TEST_F(StateTest, GetPixelAnswersInTheEnginesColourOrder)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF112233u, 1.0f, 0, CLEAR_TARGET);
    EXPECT_EQ(Graphics_GetPixel(3, 4) & 0xFFFFFF, 0x112233u);
}

// A room the game gave a negative size (room_set_width) gives a negative graphics size: a pixel read then reads
// nothing, also far along, where the rest of the size overflowed 32 bits.
TEST_F(StateTest, APixelReadUnderANegativeGraphicsSizeReadsNothing)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF112233u, 1.0f, 0, CLEAR_TARGET);
    Graphics_SetWindowSize(-100, -100);
    for (int32_t x : {0, 3, INT32_MAX})
        EXPECT_EQ(Graphics_GetPixel(x, x), 0u) << x;
    Graphics_SetWindowSize(kWidth, kHeight);
    EXPECT_EQ(Graphics_GetPixel(3, 4) & 0xFFFFFF, 0x112233u);
}

TEST_F(StateTest, GrabbingTheScreenIsCutToTheViewBounds)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    Graphics_Clear(0xFF112233u, 1.0f, 0, CLEAR_TARGET);
    // The view's bounds are 40 x 30, well inside the back buffer.
    Graphics_SetViewProjection(0, 0, 40, 30, 0);
    struct Case
    {
        int32_t x, y, w, h;
        int32_t expectedW, expectedH; // 0: no bitmap
    };
    const Case cases[] = {
        {30, 20, 100, 100, 10, 10}, {-5, -5, 8, 8, 8, 8}, {0, 0, 40, 30, 40, 30},
        {45, 0, 5, 5, 0, 0},        {0, 35, 5, 5, 0, 0},  {0, 0, 0, 5, 0, 0},
    };
    for (const Case& c : cases)
    {
        TBitmap* grabbed = Graphics_GrabScreen(c.x, c.y, c.w, c.h);
        if (c.expectedW == 0)
        {
            EXPECT_EQ(grabbed, nullptr) << c.x << ", " << c.y;
            delete grabbed;
            continue;
        }
        ASSERT_NE(grabbed, nullptr) << c.x << ", " << c.y;
        EXPECT_EQ(grabbed->GetWidth(), c.expectedW) << c.x << ", " << c.y;
        EXPECT_EQ(grabbed->GetHeight(), c.expectedH) << c.x << ", " << c.y;
        delete grabbed;
    }
    // A view beyond the integer range: its bounds' width is held at the largest integer, so the grab is cut to
    // the back buffer alone.
    Graphics_SetViewProjection(-1e20f, -1e20f, 2e20f, 2e20f, 0);
    TBitmap* grabbed = Graphics_GrabScreen(0, 0, 8, 8);
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->GetWidth(), 8);
    delete grabbed;
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);
}
