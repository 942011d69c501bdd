// Surfaces: ids, sizes, resizing, the target stack with its limit and its errors, freeing the target,
// device resets, drawing and reading a surface back.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "tests/fixtures/ErrorReport.h"
#include "tests/fixtures/SurfacePixels.h"
#include "Files/IO/IO_Main.h"
#include "Host/D3D9/D3D9.h"

#include <cstring>
#include <string>

namespace
{
class SurfaceTest : public TextureDrawFixture
{
protected:
    void TearDown() override
    {
        while (Surface_ResetTarget())
        {
        }
        Surface_FreeAll();
        TextureDrawFixture::TearDown();
    }

    static std::string LastError() { return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : ""; }

    // The top-left pixel of a surface as ARGB, read back through a bitmap.
    static uint32_t FirstPixel(int32_t id)
    {
        TBitmap* bitmap = Surface_ToBitmap(id, 0, 0, 1, 1);
        if (bitmap == nullptr) return 0;
        uint32_t p;
        std::memcpy(&p, bitmap->GetRows(0, nullptr, nullptr), 4);
        delete bitmap;
        return p;
    }

    // Every pixel of a surface as ARGB, rows from the top.
    static std::vector<uint32_t> Pixels(int32_t id)
    {
        return SurfacePixels(id);
    }
};
} // namespace

TEST_F(SurfaceTest, IdsCountUpAndAreNeverReused)
{
    const int32_t a = Surface_Create(16, 16, -1), b = Surface_Create(16, 16, -1);
    ASSERT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_TRUE(Surface_Free(a, false));
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_EQ(Surface_Create(8, 8, -1), b + 1);
    EXPECT_EQ(Surface_GetWidth(a), -1);
}

TEST_F(SurfaceTest, SidesOutsideWhatATextureHoldsAreRefused)
{
    const int32_t sizes[][2] = {{0, 10}, {10, 0}, {-4, 10}, {8193, 10}, {10, 9000}};
    for (const auto& s : sizes)
        EXPECT_EQ(Surface_Create(s[0], s[1], -1), -1) << s[0] << " x " << s[1];
    EXPECT_GE(Surface_Create(8192, 1, -1), 0);
}

TEST_F(SurfaceTest, ASurfaceWhoseTextureCannotBeMadeIsGone)
{
    const int32_t sizes[][2] = {{0, 10}, {10, 0}, {-4, 10}, {8193, 10}, {10, 9000}};
    for (const auto& s : sizes)
    {
        const int32_t id = Surface_Create(8, 8, -1);
        ASSERT_GE(id, 0);
        EXPECT_FALSE(Surface_Resize(id, s[0], s[1])) << s[0] << " x " << s[1];
        EXPECT_FALSE(Surface_Exists(id)) << s[0] << " x " << s[1];
        EXPECT_EQ(Surface_GetWidth(id), -1) << s[0] << " x " << s[1];
        // A failed creation used up its id as well.
        EXPECT_EQ(Surface_Create(s[0], s[1], -1), -1);
        EXPECT_EQ(Surface_Create(8, 8, -1), id + 2) << s[0] << " x " << s[1];
    }
    const int32_t app = Surface_Create(32, 24, -1);
    g_ApplicationSurface = app;
    EXPECT_FALSE(Surface_Resize(app, 0, 24));
    EXPECT_TRUE(Surface_Exists(app)) << "the application surface, which only the frame makes again, is kept";
    EXPECT_EQ(Surface_GetWidth(app), 32);
    EXPECT_EQ(g_ApplicationSurfaceWidth, 32);
    EXPECT_EQ(g_ApplicationSurfaceHeight, 24);
    g_ApplicationSurface = SURFACE_NONE;
}

TEST_F(SurfaceTest, ResizeKeepsTheIdAndLosesTheContents)
{
    const int32_t id = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    Draw_ClearAlpha(0x0000FF, 1.0);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(FirstPixel(id), 0xFFFF0000u);
    ASSERT_TRUE(Surface_Resize(id, 12, 6));
    EXPECT_TRUE(Surface_Exists(id));
    EXPECT_EQ(Surface_GetWidth(id), 12);
    EXPECT_EQ(Surface_GetHeight(id), 6);
    EXPECT_NE(FirstPixel(id), 0xFFFF0000u);
}

TEST_F(SurfaceTest, TheNinthNestedTargetIsRefusedAndTheStacksStayInStep)
{
    const int32_t id = Surface_Create(8, 8, -1);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Surface_SetTarget(0, id)) << "set " << i + 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Surface_SetTarget(0, id));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(LastError().find("surface stack is full - ensure surface_reset_target() is called for each "
                               "surface_set_target()."),
              std::string::npos)
        << LastError();
    EXPECT_EQ(Surface_StackDepth(), 8) << "the refused set leaves no record behind";
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Surface_ResetTarget()) << "reset " << i + 1;
    EXPECT_FALSE(Surface_ResetTarget()) << "nothing set";
    EXPECT_EQ(Surface_GetTarget(), -1);
}

// A surface whose render target cannot be made when it is first drawn into (textures made on demand, a side
// the device refuses) is not set: the refused set leaves neither stack a level deeper, so a game that resets
// only what it set keeps the stack balanced and draws where it drew before.
TEST_F(SurfaceTest, ASetWhoseTargetCannotBeMadeLeavesBothStacksAsTheyWere)
{
    const int32_t outer = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    Draw_ClearAlpha(0x00FF00, 1.0);
    Graphics_SetViewport(2, 2, 4, 4);
    {
        const OnDemandTexturesUpTo onDemand(16);
        const int32_t id = Surface_Create(32, 32, -1);
        ASSERT_GE(id, 0) << "its device objects wait for its first use";
        EXPECT_FALSE(Surface_SetTarget(0, id));
    }
    EXPECT_EQ(Surface_StackDepth(), 1);
    EXPECT_EQ(RenderTarget_StackDepth(), 1);
    EXPECT_EQ(Surface_GetTarget(), outer);
    Draw_ClearAlpha(0x0000FF, 1.0);
    const std::vector<uint32_t> pixels = Pixels(outer);
    ASSERT_EQ(pixels.size(), 64u);
    EXPECT_EQ(pixels[3 * 8 + 3], 0xFFFF0000u) << "drawing stays in the surface set before";
    EXPECT_EQ(pixels[0], 0xFF00FF00u) << "and in the port it had";
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(RenderTarget_StackDepth(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
}

// A surface made on demand whose render target the device cannot make holds no picture: each way of drawing it
// draws nothing, where it drew an untextured white rectangle, and a part of it drawn is no missing surface.
TEST_F(SurfaceTest, ASurfaceWhoseTargetCannotBeMadeDrawsNothing)
{
    ClearTo(0xFF00FF00u);
    {
        const OnDemandTexturesUpTo onDemand(16);
        const int32_t id = Surface_Create(32, 32, -1);
        ASSERT_GE(id, 0);
        testing::internal::CaptureStdout();
        Surface_Draw(id, 0, 0);
        Surface_DrawExt(id, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        Surface_DrawStretched(id, 0, 0, 8, 8, 0xFFFFFF, 1);
        Surface_DrawGeneral(id, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        Surface_DrawTiled(id, 0, 0, 1, 1, true, true, 0, 0, float(kWidth), float(kHeight), 0xFFFFFF, 1);
        Fixture::ForgetLastError();
        EXPECT_TRUE(Surface_DrawPart(id, 0, 0, 8, 8, 0, 0, 1, 1, 0xFFFFFF, 1));
        EXPECT_EQ(LastError(), "");
        FlushVertexBatch();
        testing::internal::GetCapturedStdout();
    }
    const std::vector<uint32_t> p = ReadBack();
    ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, kWidth - 1, kHeight - 1, 0xFF00FF00u));
}

// A frame that ends with targets still set: the end of the frame pops the device's targets, and the surface
// records go with them, so that the next frame starts on the back buffer with an empty stack and balanced
// sets and resets work again (a stack left over would be reported at every frame from then on).
TEST_F(SurfaceTest, TargetsLeftSetAtTheEndOfAFrameAreGoneInTheNext)
{
    const int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(8, 8, -1);
    for (int32_t left : {1, 2})
    {
        ASSERT_TRUE(Surface_SetTarget(0, a));
        if (left == 2)
        {
            ASSERT_TRUE(Surface_SetTarget(0, b));
        }
        ASSERT_TRUE(Graphics_EndFrame(false));
        ASSERT_TRUE(Graphics_BeginFrame());
        EXPECT_EQ(Surface_StackDepth(), 0) << left << " left set";
        EXPECT_EQ(Surface_GetTarget(), -1) << left << " left set";
        ASSERT_TRUE(Surface_SetTarget(0, b));
        EXPECT_TRUE(Surface_ResetTarget());
        EXPECT_EQ(Surface_StackDepth(), 0);
        Draw_ClearAlpha(0x00FF00, 1.0);
        EXPECT_EQ(At(ReadBack(), 3, 3), 0xFF00FF00u) << "drawing reaches the back buffer";
    }
}

// A rectangle read from a surface may reach past it (the rest reads as zero), but not beyond what any texture
// can be: such a read gives nothing instead of asking for a block that no memory holds.
TEST_F(SurfaceTest, ReadsLargerThanAnyTextureGiveNothing)
{
    const int32_t id = Surface_Create(16, 16, -1);
    TBitmap* past = Surface_ToBitmap(id, 8, 8, 20, 20);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->GetWidth(), 20);
    delete past;
    for (int32_t side : {100000, 1000000000, INT32_MAX})
    {
        EXPECT_EQ(Surface_ToBitmap(id, 0, 0, side, 4), nullptr) << side;
        EXPECT_EQ(Surface_ToBitmap(id, 0, 0, 4, side), nullptr) << side;
        EXPECT_EQ(Graphics_ReadTexturePixels(Texture_GetDeviceTexture(Surface_GetTexture(id)), 0, 0, side, side),
                  nullptr)
            << side;
    }
}

TEST_F(SurfaceTest, ResettingWithNothingSetDrawsOnTheBackBuffer)
{
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), -1);
    Draw_ClearAlpha(0x00FF00, 1.0);
    EXPECT_EQ(At(ReadBack(), 3, 3), 0xFF00FF00u);
}

// The on-screen virtual buttons are drawn on the screen: a surface the game left set at the end of the frame
// (the frame's drawing then stops at the unbalanced stack) gets none of them.
TEST_F(SurfaceTest, VirtualButtonsAreNeverDrawnIntoASurfaceLeftSet)
{
    IO_Init();
    IOVirtualKey* key = IO_AddVirtualKey();
    ASSERT_NE(key, nullptr);
    *key = {3, key->index, 0, 0, kWidth, kHeight, kWidth, kHeight, 0, 0, 'Z', 0};
    const int32_t id = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    Draw_ClearAlpha(0x0000FF, 1.0);
    IO_DrawVirtualButtons();
    FlushVertexBatch();
    EXPECT_EQ(FirstPixel(id), 0xFFFF0000u) << "the surface keeps the red the game cleared it to";
    EXPECT_TRUE(Surface_ResetTarget());
    Draw_ClearAlpha(0x000000, 1.0);
    IO_DrawVirtualButtons();
    EXPECT_EQ(At(ReadBack(), 3, 3), 0xFFFFFFFFu) << "on the screen the button is drawn";
    IO_Shutdown();
}

TEST_F(SurfaceTest, FreeingTheTargetResetsItFirst)
{
    const int32_t id = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    EXPECT_TRUE(Surface_Free(id, false));
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Surface_StackDepth(), 0);
}

TEST_F(SurfaceTest, TheApplicationSurfaceNeedsForceAndADeviceResetFreesEverySurface)
{
    const int32_t app = Surface_Create(32, 24, -1);
    const int32_t other = Surface_Create(8, 8, -1);
    g_ApplicationSurface = app;
    EXPECT_FALSE(Surface_Free(app, false));
    EXPECT_TRUE(Surface_Exists(app));
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_FALSE(Surface_Exists(app));
    EXPECT_FALSE(Surface_Exists(other));
    EXPECT_EQ(g_ApplicationSurface, SURFACE_NONE);
    EXPECT_EQ(Surface_Create(8, 8, -1), other + 1) << "the counter is not reset";
}

TEST_F(SurfaceTest, FreeingEveryTextureFreesEverySurface)
{
    const int32_t a = Surface_Create(8, 8, -1), b = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, b));
    Texture_FreeAll();
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_GetTarget(), -1);
    // A texture made afterwards in a reused slot belongs to no surface.
    EXPECT_GE(Texture_Create(8, 8, false), 0);
    EXPECT_FALSE(Surface_Exists(a));
}

TEST_F(SurfaceTest, SurfacesDrawWhereTheyAreAskedTo)
{
    const int32_t id = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    Draw_ClearAlpha(0x0000FF, 1.0);
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_SetTextureInterpolation(false);
    Surface_Draw(id, 2, 2);
    Surface_DrawStretched(id, 20, 10, 8, 8, 0xFFFFFF, 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Surface_DrawPart(12345, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(LastError().find("Trying to use non-existing surface."), std::string::npos);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 2, 2, 5, 5, 0xFFFF0000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 20, 10, 27, 17, 0xFFFF0000u));
    EXPECT_EQ(At(p, 28, 10), 0xFF000000u);
}

// The rotating draws take degrees, counter-clockwise on the screen: a 4 x 2 surface turned by 90 stands up
// from its origin, its width along the screen's y going up.
TEST_F(SurfaceTest, RotatedDrawsTurnByDegrees)
{
    const int32_t id = Surface_Create(4, 2, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    Draw_ClearAlpha(0x0000FF, 1.0);
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_SetTextureInterpolation(false);
    Surface_DrawExt(id, 20, 20, 2, 1, 90, 0xFFFFFF, 1);
    Surface_DrawGeneral(id, 0, 0, 4, 2, 40, 20, 1, 1, 90, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 20, 12, 21, 19, 0xFFFF0000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 40, 16, 41, 19, 0xFFFF0000u));
    const int outside[][2] = {{22, 15}, {19, 15}, {20, 11}, {20, 20}, {42, 17}, {40, 15}, {40, 20}};
    for (const auto& o : outside)
        EXPECT_EQ(At(p, o[0], o[1]), 0xFF000000u) << o[0] << "," << o[1];
}

// The application surface reaches the window with every channel, its half-transparent alpha too, as one draw: one
// to one from the corner, with a colour-write mask left on by the game, and kept to its aspect.
TEST_F(SurfaceTest, TheApplicationSurfaceReachesTheWindowWithEveryChannel)
{
    struct Case
    {
        const char* what;
        int32_t width;
        bool keepAspect, redAndAlphaOnly;
    };
    const Case cases[] = {{"one to one", kWidth, false, false},
                          {"one to one, red and alpha written", kWidth, false, true},
                          {"half as wide, aspect kept", kWidth / 2, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t id = Surface_Create(c.width, kHeight, -1);
        ASSERT_TRUE(Surface_SetTarget(0, id));
        Draw_ClearAlpha(0xFF0000, 0.5);
        Draw_SetColour(0x0000FF);
        Draw_Rectangle(0, 0, 3, 3, false);
        ASSERT_TRUE(Surface_ResetTarget());
        const std::vector<uint32_t> surface = Pixels(id);
        ASSERT_EQ(surface.size(), size_t(c.width) * kHeight);
        ClearTo(0xFF00FF00u);
        if (c.redAndAlphaOnly) Graphics_SetColourWriteEnable(true, false, false, true);
        D3D9HostStats before{}, after{};
        D3D9Host_GetStats(g_pD3DDevice, &before);
        AppSurface_Draw(id, 0, 0, kWidth, kHeight, c.keepAspect, false, true);
        D3D9Host_GetStats(g_pD3DDevice, &after);
        Graphics_SetColourWriteEnable(true, true, true, true);
        const std::vector<uint32_t> p = ReadBack();
        const int32_t left = (kWidth - c.width) / 2;
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
            {
                uint32_t expected = 0xFF00FF00u;
                if (x >= left && x < left + c.width)
                {
                    expected = surface[size_t(y) * size_t(c.width) + size_t(x - left)];
                    if (c.redAndAlphaOnly) expected = (expected & 0xFFFF0000u) | 0x0000FF00u;
                }
                if (At(p, x, y) != expected && wrong++ < 4)
                    ADD_FAILURE() << "(" << x << "," << y << ") is " << std::hex << At(p, x, y) << ", not " << expected;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(At(p, left + 1, 1) >> 24, 0xFFu) << "the red square is opaque";
        EXPECT_LT(At(p, left + 10, 10) >> 24, 0xFFu) << "the cleared surface is half transparent";
        EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
        Surface_Free(id, false);
    }
}

// A surface freed while a set above it is still open: its level of the stack draws where the level beneath it
// drew, in that level's port, so no reset comes back to the freed id or into the image it left; the game's own
// resets still balance its sets.
TEST_F(SurfaceTest, AFreedSurfaceLowerInTheStackIsReplacedByTheTargetBeneathIt)
{
    const int32_t outer = Surface_Create(8, 8, -1), gone = Surface_Create(16, 16, -1), top = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    ASSERT_TRUE(Surface_SetTarget(0, gone));
    ASSERT_TRUE(Surface_SetTarget(0, top));
    ASSERT_TRUE(Surface_Free(gone, false));
    EXPECT_EQ(Surface_GetTarget(), top);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), outer) << "the freed surface's level";
    EXPECT_EQ(g_ViewportWidth, 8);
    Draw_ClearAlpha(0x0000FF, 1.0);
    EXPECT_EQ(FirstPixel(outer), 0xFFFF0000u);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), outer) << "the outer surface's own level";
    Draw_ClearAlpha(0x00FF00, 1.0);
    EXPECT_EQ(FirstPixel(outer), 0xFF00FF00u);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Surface_StackDepth(), 0);
    Draw_ClearAlpha(0xFFFF00, 1.0);
    EXPECT_EQ(At(ReadBack(), 3, 3), 0xFF00FFFFu) << "drawing reaches the back buffer";
}

// The surface being drawn into, set twice and freed: the reset that freeing it makes comes back to the level
// of its first set, which draws on the back buffer as the level beneath it did.
TEST_F(SurfaceTest, FreeingATargetSetTwiceDrawsOnTheBackBuffer)
{
    const int32_t id = Surface_Create(16, 16, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    ASSERT_TRUE(Surface_SetTarget(0, id));
    ASSERT_TRUE(Surface_Free(id, false));
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(g_ViewportWidth, kWidth);
    Draw_ClearAlpha(0x00FF00, 1.0);
    EXPECT_EQ(At(ReadBack(), 3, 3), 0xFF00FF00u);
    EXPECT_EQ(Surface_StackDepth(), 1);
    EXPECT_TRUE(Surface_ResetTarget()) << "the game's reset for its first set";
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Surface_StackDepth(), 0);
}

// A surface resized while it is drawn into, or while a set above it waits to come back to it, stays the
// target at its new size: the game's own resets balance its sets, and what it draws before each lands in the
// surface it set, not in the level beneath or on the back buffer.
TEST_F(SurfaceTest, ASurfaceResizedWhileItIsATargetStaysTheTargetAtItsNewSize)
{
    const int32_t outer = Surface_Create(8, 8, -1), inner = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    Draw_ClearAlpha(0x000000, 1.0);
    ASSERT_TRUE(Surface_SetTarget(0, inner));
    ASSERT_TRUE(Surface_Resize(inner, 4, 6));
    EXPECT_EQ(Surface_GetTarget(), inner);
    EXPECT_EQ(Surface_StackDepth(), 2);
    EXPECT_EQ(g_ViewportWidth, 4);
    EXPECT_EQ(g_ViewportHeight, 6);
    Draw_ClearAlpha(0x0000FF, 1.0);
    // The level beneath, resized while the inner set is open, comes back at its new size too.
    ASSERT_TRUE(Surface_Resize(outer, 12, 10));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), outer);
    EXPECT_EQ(g_ViewportWidth, 12);
    EXPECT_EQ(g_ViewportHeight, 10);
    Draw_ClearAlpha(0x00FF00, 1.0);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(FirstPixel(inner), 0xFFFF0000u);
    EXPECT_EQ(Pixels(outer).back(), 0xFF00FF00u);
    Draw_ClearAlpha(0xFFFF00, 1.0);
    EXPECT_EQ(At(ReadBack(), 3, 3), 0xFF00FFFFu) << "drawing reaches the back buffer";
    EXPECT_NE(FirstPixel(outer), 0xFF00FFFFu);
}

// The copy to the window filters as asked and gives each texture stage back its own filter, where every stage
// took the first stage's: a further stage a shader samples lost its texture_set_interpolation_ext every frame.
TEST_F(SurfaceTest, TheCopyToTheWindowGivesEachStageItsOwnFilterBack)
{
    const int32_t id = Surface_Create(8, 8, -1);
    Graphics_SetTextureInterpolation(false);
    Graphics_SetTextureInterpolationExt(1, true);
    AppSurface_Draw(id, 0, 0, kWidth, kHeight, false, true, true);
    EXPECT_FALSE(g_StageInterpolate[0]);
    EXPECT_TRUE(g_StageInterpolate[1]);
    EXPECT_EQ(RenderStateCache::GetSamplerState(1, GSS_MAGFILTER), 0u);
    for (int32_t stage = 2; stage < 8; ++stage)
        EXPECT_FALSE(g_StageInterpolate[stage]) << stage;
    Graphics_SetTextureInterpolation(false);
    Surface_Free(id, false);
}
