// Device textures and texture slots on both devices: what reaches the device when a region of the system copy
// changes, and the bookkeeping of slots and targets across frees, reuses and resets.
#include "DeviceRunnerFixture.h"

#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Host/D3D9/D3D9.h"

#include <algorithm>
#include <vector>

namespace
{
// A freed slot is the next one given, lowest first, before the table grows: a strip of many frames takes its
// slots one after another, and a freed one is taken again.
TEST(TextureSlotTable, FreedSlotsAreGivenAgainLowestFirstBeforeTheTableGrows)
{
    std::vector<int32_t> made;
    for (int32_t i = 0; i < 5; ++i)
        made.push_back(Texture_AddDeviceTexture(nullptr, 4, 4));
    Texture_Free(made[3]);
    Texture_Free(made[1]);
    EXPECT_EQ(Texture_AddDeviceTexture(nullptr, 4, 4), made[1]);
    EXPECT_EQ(Texture_AddDeviceTexture(nullptr, 4, 4), made[3]);
    const int32_t grown = Texture_AddDeviceTexture(nullptr, 4, 4);
    EXPECT_GE(grown, Texture_GetCount() - 1);
    EXPECT_TRUE(Texture_Exists(made[0]) && Texture_Exists(made[4]) && Texture_Exists(grown));
    for (const int32_t slot : made)
        Texture_Free(slot);
    Texture_Free(grown);
}

class DeviceTextureTest : public DeviceRunnerOnBothDevices
{
protected:
    void SetUp() override
    {
        DeviceRunnerOnBothDevices::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Draw_SetAlpha(1.0);
    }
    void TearDown() override
    {
        g_PlainD3D9 = m_PlainD3D9;
        DeviceTexture_SetCreateOnDemand(false);
        if (g_pD3DDevice != nullptr)
        {
            while (Surface_ResetTarget())
            {
            }
            if (g_SceneDepth != 0) Graphics_EndFrame(false);
            Texture_FreeAll();
        }
        DeviceRunnerOnBothDevices::TearDown();
    }

    uint64_t UploadBytes()
    {
        D3D9HostStats stats{};
        D3D9Host_GetStats(g_pD3DDevice, &stats);
        return stats.uploadBytes;
    }
    bool Null() const { return GetParam(); }

    const bool m_PlainD3D9 = g_PlainD3D9;
};
INSTANTIATE_TEST_SUITE_P(Devices, DeviceTextureTest, ::testing::Values(false, true), DeviceTextureTest::DeviceName);
} // namespace

// A changed rectangle of the system copy is all that goes to the device, whichever pool holds the texture; the
// rest of the texture keeps what it had there, even where the copy has changed since.
TEST_P(DeviceTextureTest, AnUpdatedRegionSendsItsRectangleAlone)
{
    for (const bool managed : {false, true})
    {
        SCOPED_TRACE(managed ? "managed pool" : "default pool");
        g_PlainD3D9 = managed;
        const std::vector<uint32_t> black(64 * 64, 0xFF000000u);
        const int32_t slot = Texture_CreateFromPixels(64, 64, black.data(), int32_t(black.size() * 4));
        DeviceTexture* texture = Texture_GetDeviceTexture(slot);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->texture, nullptr);
        EXPECT_NE(texture->flags & (managed ? DEVTEX_POOL_MANAGED : DEVTEX_POOL_DEFAULT), 0u);
        texture->pixels[5 * 64 + 3] = 0xFF00FF00u;
        texture->pixels[6 * 64 + 4] = 0xFF0000FFu;
        texture->pixels[40 * 64 + 40] = 0xFFFF0000u; // outside the region
        const uint64_t before = UploadBytes();
        ASSERT_TRUE(DeviceTexture_UpdateRegion(texture, 3, 5, 2, 2));
        EXPECT_EQ(UploadBytes() - before, 2u * 2u * 4u);

        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        ASSERT_TRUE(Texture_Draw(slot, 0, 0));
        const std::vector<uint32_t> p = Pixels();
        if (!Null())
        {
            EXPECT_EQ(Pixel(p, 3, 5), 0xFF00FF00u);
            EXPECT_EQ(Pixel(p, 4, 6), 0xFF0000FFu);
            EXPECT_EQ(Pixel(p, 4, 5), 0xFF000000u);
            EXPECT_EQ(Pixel(p, 40, 40), 0xFF000000u) << "a pixel outside the region is not sent";
        }
        Texture_Free(slot);
    }
}

// A surface sampled while it is the target (drawn into itself) is copied for that draw; what is drawn into it
// afterwards is still there when it is drawn once the target is reset.
TEST_P(DeviceTextureTest, ASurfaceSampledWhileItIsTheTargetKeepsWhatIsDrawnAfter)
{
    const int32_t id = Surface_Create(8, 8, -1);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    Draw_ClearAlpha(0x0000FF, 1.0);
    Surface_Draw(id, 4, 4); // into itself
    FlushVertexBatch();
    Draw_SetColour(0xFF0000);
    Draw_Rectangle(0, 0, 8, 8, false);
    ASSERT_TRUE(Surface_ResetTarget());

    D3D9HostStats before{};
    D3D9Host_GetStats(g_pD3DDevice, &before);
    Surface_Draw(id, 0, 0);
    FlushVertexBatch();
    D3D9HostStats after{};
    D3D9Host_GetStats(g_pD3DDevice, &after);
    EXPECT_EQ(after.copies - before.copies, 1u) << "the drawing since the last copy is copied for this draw";
    if (!Null())
    {
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Pixel(p, 1, 1), 0xFF0000FFu) << "blue drawn after the surface was sampled";
    }
    Surface_Free(id, false);
}

// A reset with textures live, made at once or waiting to be made, and a surface being drawn into: the textures
// keep their device objects and pixels, the surface goes, and a surface made after it draws the textures.
TEST_P(DeviceTextureTest, TexturesOutliveAResetThatTakesTheSurfaces)
{
    const std::vector<uint32_t> green(4 * 4, 0xFF00FF00u);
    const int32_t atOnce = Texture_CreateFromPixels(4, 4, green.data(), int32_t(green.size() * 4));
    DeviceTexture_SetCreateOnDemand(true);
    DeviceTexture* waiting = DeviceTexture_Create(4, 4, 0, DEVTEX_KIND_A8R8G8B8);
    ASSERT_NE(waiting, nullptr);
    std::fill(waiting->pixels, waiting->pixels + 16, 0xFF0000FFu);
    const int32_t later = Texture_AddDeviceTexture(waiting, 4, 4);
    IDirect3DTexture9* before = Texture_GetDeviceTexture(atOnce)->texture;
    ASSERT_NE(before, nullptr);
    const int32_t old = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, old));
    ASSERT_TRUE(Texture_Draw(atOnce, 0, 0));

    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_FALSE(Surface_Exists(old));
    EXPECT_EQ(RenderTarget_StackDepth(), 0);
    EXPECT_EQ(Texture_GetDeviceTexture(atOnce)->texture, before);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(before->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK) << "still an object of the device";
    before->UnlockRect(0);

    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    const int32_t fresh = Surface_Create(8, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, fresh));
    Graphics_SetViewProjection(0, 0, 8, 4, 0);
    ASSERT_TRUE(Texture_Draw(atOnce, 0, 0));
    ASSERT_TRUE(Texture_Draw(later, 4, 0));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_NE(waiting->texture, nullptr) << "made at its first use after the reset";
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Surface_Draw(fresh, 0, 0);
    if (!Null())
    {
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Pixel(p, 1, 1), 0xFF00FF00u);
        EXPECT_EQ(Pixel(p, 5, 1), 0xFF0000FFu);
    }
}

// Vertices queued while a texture is bound at a further stage (texture_set_stage, for a shader) are drawn
// before that texture goes, as they are before the batch's own texture goes.
TEST_P(DeviceTextureTest, ATextureFreedWhileQueuedDrawingSamplesItIsDrawnFirst)
{
    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    for (const int32_t stage : {0, 1})
    {
        SCOPED_TRACE(stage);
        const int32_t freed = Texture_CreateFromPixels(4, 4, white.data(), 64);
        const int32_t drawn = Texture_CreateFromPixels(4, 4, white.data(), 64);
        if (stage > 0) Graphics_SetTexture(stage, Texture_GetDeviceTexture(freed));
        ASSERT_TRUE(Texture_Draw(stage > 0 ? drawn : freed, 0, 0));
        const int32_t draws = Batch_GetDrawCalls();
        Texture_Free(freed);
        EXPECT_EQ(Batch_GetDrawCalls(), draws + 1);
        FlushVertexBatch();
        EXPECT_EQ(Batch_GetDrawCalls(), draws + 1);
        Texture_Free(drawn);
    }
}

// Sizes from nothing to beyond what a texture holds, made at once or on demand, as a texture or a target: what
// the device makes and the part of it the slot says it uses.
TEST_P(DeviceTextureTest, SlotsOfEverySizeUseWhatTheirTextureHolds)
{
    struct Case
    {
        int32_t width, height;
        bool target, onDemand;
        int32_t realWidth, realHeight; // 0: no device texture
        float usedWidth, usedHeight;   // Texture_GetUsedWidth and _Height
    };
    const Case cases[] = {
        {0, 0, false, false, 0, 0, 0.0f, 0.0f},
        {1, 1, false, false, 1, 1, 1.0f, 1.0f},
        {3, 5, false, false, 4, 8, 0.75f, 0.625f},
        {3, 5, true, false, 3, 5, 1.0f, 1.0f},
        {3, 5, false, true, 3, 5, 1.0f, 1.0f},
        {9000, 4, false, false, 8192, 4, 1.0f, 1.0f},
        {40000, 2, false, false, 8192, 2, 1.0f, 1.0f},
        {9000, 4, true, false, 0, 0, 9000.0f, 4.0f},
        {40000, 2, false, true, 0, 0, 32767.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.target ? " target" : "")
                                        << (c.onDemand ? " on demand" : ""));
        DeviceTexture_SetCreateOnDemand(c.onDemand);
        const int32_t slot = Texture_Create(c.width, c.height, c.target);
        ASSERT_TRUE(Texture_Exists(slot)) << "a slot is taken even when no texture can be made";
        const DeviceTexture* texture = Texture_GetDeviceTexture(slot);
        EXPECT_EQ(texture != nullptr ? texture->Width() : 0, c.realWidth);
        EXPECT_EQ(texture != nullptr ? texture->Height() : 0, c.realHeight);
        EXPECT_FLOAT_EQ(Texture_GetUsedWidth(slot), c.usedWidth);
        EXPECT_FLOAT_EQ(Texture_GetUsedHeight(slot), c.usedHeight);
        Texture_Free(slot);
    }
}

// A "RAW " block whose sides are no powers of two, made at once or on demand, is drawn whole at its own size:
// its slot's texels are those of the texture it was made into, where the texture made at once was padded to
// 4 x 1 while the slot took its texels from the block's 3 x 1, and a draw of the whole image stretched the
// padding's transparent column over the last third of it.
TEST_P(DeviceTextureTest, ARawBlockOfSidesThatAreNoPowersOfTwoDrawsWholeAtItsOwnSize)
{
    if (Null()) GTEST_SKIP() << "the null device draws nothing";
    // Red, green and blue, stored R, G, B, A.
    std::vector<uint8_t> block = {'R', 'A', 'W', ' ', 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                  255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    Graphics_SetTextureInterpolation(false);
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "at once");
        DeviceTexture_SetCreateOnDemand(onDemand);
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        const int32_t slot = Texture_CreateFromImage(block.data(), int32_t(block.size()), 0);
        ASSERT_TRUE(Texture_Exists(slot));
        Texture_DrawExt(slot, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1);
        FlushVertexBatch();
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Pixel(p, 1, 1), 0xFFFF0000u);
        EXPECT_EQ(Pixel(p, 5, 1), 0xFF00FF00u);
        EXPECT_EQ(Pixel(p, 10, 1), 0xFF0000FFu);
        EXPECT_EQ(Pixel(p, 13, 1), 0xFF000000u) << "nothing past the image";
        Texture_Free(slot);
    }
}
