// A surface bound at a further render-target index and freed there: the surface the game draws into stays its
// target; a set refused at that index leaves it to the surface bound there before.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Surface.h"

#include <cstring>

namespace
{
class SurfaceSecondTarget : public TextureDrawFixture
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
    static uint32_t FirstPixel(int32_t id)
    {
        TBitmap* bitmap = Surface_ToBitmap(id, 0, 0, 1, 1);
        if (bitmap == nullptr) return 0;
        uint32_t p;
        std::memcpy(&p, bitmap->GetRows(0, nullptr, nullptr), 4);
        delete bitmap;
        return p;
    }
};
} // namespace

TEST_F(SurfaceSecondTarget, FreeingASurfaceAtAFurtherIndexKeepsTheSurfaceBeingDrawnInto)
{
    if (g_RenderTargetLimit < 2) GTEST_SKIP() << "one render target at a time on this device";
    const int32_t outer = Surface_Create(8, 8, -1);
    const int32_t main = Surface_Create(8, 8, -1);
    const int32_t extra = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    ASSERT_TRUE(Surface_SetTarget(0, main));
    ASSERT_TRUE(Surface_SetTarget(1, extra));
    EXPECT_TRUE(Surface_Free(extra, false));
    EXPECT_EQ(Surface_GetTarget(), main);
    EXPECT_EQ(Surface_StackDepth(), 2);
    Draw_ClearAlpha(0x0000FF, 1.0);
    EXPECT_EQ(FirstPixel(main), 0xFFFF0000u) << "drawing still reaches the surface set at index 0";
    EXPECT_NE(FirstPixel(outer), 0xFFFF0000u);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), outer) << "the game's own reset comes back to the surface it set before";
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_StackDepth(), 0);
}

// A surface left bound at a further index under a new set and freed there: the reset does not bind it again.
TEST_F(SurfaceSecondTarget, AFreedSurfaceAtAFurtherIndexIsNotBoundAgainByAReset)
{
    if (g_RenderTargetLimit < 2) GTEST_SKIP() << "one render target at a time on this device";
    const int32_t main = Surface_Create(8, 8, -1), extra = Surface_Create(8, 8, -1), inner = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, main));
    ASSERT_TRUE(Surface_SetTarget(1, extra));
    ASSERT_TRUE(Surface_SetTarget(0, inner));
    ASSERT_TRUE(Surface_Free(extra, false));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), main);
    IDirect3DSurface9* bound = nullptr;
    g_pD3DDevice->GetRenderTarget(1, &bound);
    EXPECT_EQ(bound, nullptr) << "index 1 is empty";
    if (bound != nullptr) bound->Release();
    Draw_ClearAlpha(0x0000FF, 1.0);
    EXPECT_EQ(FirstPixel(main), 0xFFFF0000u);
}

// A set at a further index whose render target cannot be made (textures made on demand, a side the device
// refuses) leaves that index to the surface bound there before, which a free then empties.
TEST_F(SurfaceSecondTarget, ARefusedSetAtAFurtherIndexLeavesTheSurfaceBoundThere)
{
    if (g_RenderTargetLimit < 2) GTEST_SKIP() << "one render target at a time on this device";
    const int32_t main = Surface_Create(8, 8, -1), extra = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, main));
    ASSERT_TRUE(Surface_SetTarget(1, extra));
    {
        const OnDemandTexturesUpTo onDemand(16);
        EXPECT_FALSE(Surface_SetTarget(1, Surface_Create(32, 32, -1)));
    }
    ASSERT_TRUE(Surface_Free(extra, false));
    IDirect3DSurface9* bound = nullptr;
    g_pD3DDevice->GetRenderTarget(1, &bound);
    EXPECT_EQ(bound, nullptr) << "index 1 is empty once the surface bound there is freed";
    if (bound != nullptr) bound->Release();
    Draw_ClearAlpha(0x0000FF, 1.0);
    EXPECT_EQ(FirstPixel(main), 0xFFFF0000u);
}
