// Device textures, texture slots and textured quads, checked by the pixels they leave in the back buffer.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Base/Textures.h"
#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runner/ChunkReaders.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/MemoryManager.h"
#include "tests/Graphics/ImageEncoders.h"
#include "tests/Graphics_API/RefusingDevice.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhiteEngine = 0xFFFFFF;

// A 4 x 4 image of sixteen distinct opaque colours, as PNG bytes and as the ARGB words it decodes to.
struct TestImage
{
    std::vector<uint8_t> png;
    std::vector<uint32_t> argb;
};

TestImage SixteenColours()
{
    TestImage image;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t r = uint8_t(i * 16 + 8), g = uint8_t(255 - i * 16), b = uint8_t((i * 77) & 0xFF);
        rgba.insert(rgba.end(), {r, g, b, 255});
        image.argb.push_back(0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
    }
    image.png = ImageFixtures::EncodePngRGBA(4, 4, rgba);
    return image;
}

class TextureDrawTest : public TextureDrawFixture
{
protected:
    void TearDown() override
    {
        DeviceTexture_SetCreateOnDemand(false);
        TextureDrawFixture::TearDown();
    }
};

TEST_F(TextureDrawTest, ADecodedPngDrawsTexelForTexelWithPointFiltering)
{
    const TestImage image = SixteenColours();
    const int32_t slot = Texture_CreateFromImage(image.png.data(), int32_t(image.png.size()), 0);
    ASSERT_TRUE(Texture_Exists(slot));
    ASSERT_NE(Texture_GetDeviceTexture(slot), nullptr);
    Graphics_SetTextureInterpolation(false);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 8, 8, 4, 4, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx)
            EXPECT_TRUE(
                PixelsEqual(p, kWidth, 8 + tx * 4, 8 + ty * 4, 11 + tx * 4, 11 + ty * 4, image.argb[ty * 4 + tx]))
                << "texel " << tx << "," << ty;
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 63, 7, kBlack));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 24, 8, 63, 23, kBlack));
}

TEST_F(TextureDrawTest, ADdsImageIsReadAtOnceAndOnDemand)
{
    // 2 x 1: opaque red, opaque blue (A8R8G8B8, bytes blue, green, red, alpha).
    const ImageFixtures::DdsFormat format = {0x41, nullptr, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    const std::vector<uint8_t> dds = ImageFixtures::EncodeDds(2, 1, format, {0, 0, 255, 255, 255, 0, 0, 255});
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "created at once");
        DeviceTexture_SetCreateOnDemand(onDemand);
        ClearTo(kBlack);
        DeviceTextureInfo info{};
        DeviceTexture* texture = DeviceTexture_CreateFromImage(dds.data(), int32_t(dds.size()), &info);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(info.width, 2);
        EXPECT_EQ(info.height, 1);
        const int32_t slot = Texture_AddDeviceTexture(texture, 2, 1);
        ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 4, 4, 0, kWhiteEngine, 1.0f));
        const std::vector<uint32_t> p = ReadBack();
        EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 3, 3, 0xFFFF0000u));
        EXPECT_TRUE(PixelsEqual(p, kWidth, 4, 0, 7, 3, 0xFF0000FFu));
    }
}

TEST_F(TextureDrawTest, LinearFilteringBlendsNeighbouringTexels)
{
    const std::vector<uint8_t> png = ImageFixtures::EncodePngRGBA(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    const int32_t slot = Texture_CreateFromImage(png.data(), int32_t(png.size()), 0);
    Graphics_SetTextureInterpolation(true);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 32, 8, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    // The two texel centres fall on x = 16 and x = 48 of the 64-pixel quad; between them the grey rises
    // steadily, and outside them the edge texel holds (clamped addressing).
    Graphics_SetTextureInterpolation(false);
    int previous = -1;
    for (int x = 0; x < 64; ++x)
    {
        const int grey = int(At(p, x, 3) & 0xFF);
        EXPECT_GE(grey, previous) << "x " << x;
        previous = grey;
    }
    EXPECT_LE(int(At(p, 10, 3) & 0xFF), 2);
    EXPECT_GE(int(At(p, 54, 3) & 0xFF), 253);
    EXPECT_NEAR(int(At(p, 32, 3) & 0xFF), 128, 6);
    EXPECT_NEAR(int(At(p, 24, 3) & 0xFF), 64, 6);
}

TEST_F(TextureDrawTest, ARenderTargetIsPushedDrawnIntoPoppedAndDrawn)
{
    const int32_t slot = Texture_Create(16, 16, true);
    DeviceTexture* target = Texture_GetDeviceTexture(slot);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, target));
    Graphics_SetViewport(0, 0, 16, 16);
    Graphics_SetViewProjection(0, 0, 16, 16, 0);
    ClearTo(0xFF00FF00u);
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(4, 4, 7, 7, false);
    ASSERT_TRUE(RenderTarget_Pop());
    EXPECT_FALSE(RenderTarget_Pop());
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, kWidth, kHeight, 0);

    Draw_SetAlpha(1.0);
    ASSERT_TRUE(Texture_Draw(slot, 20, 10));
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 20, 10, 35, 13, 0xFF00FF00u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 24, 14, 27, 17, 0xFFFF0000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 28, 14, 35, 25, 0xFF00FF00u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 19, 47, kBlack));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 36, 0, 63, 47, kBlack));
}

TEST_F(TextureDrawTest, TheTargetStackHoldsEightEntries)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(RenderTarget_Push()) << "push " << i + 1;
    EXPECT_FALSE(RenderTarget_Push());
    EXPECT_EQ(RenderTarget_StackDepth(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(RenderTarget_Pop()) << "pop " << i + 1;
    EXPECT_FALSE(RenderTarget_Pop());
}

TEST_F(TextureDrawTest, TextureSizesFollowThePowerOfTwoRule)
{
    struct Case
    {
        const char* name;
        bool onDemand;
        uint32_t flags;
        int32_t width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"plain texture", false, 0, 100, 60, 128, 64},
        {"render target", false, DEVTEX_CREATE_RENDER_TARGET, 100, 60, 100, 60},
        {"beyond the cap", false, 0, 8192, 3, 8192, 4},
        {"a side above the largest is capped", false, 0, 9000, 10, 8192, 16},
        {"on demand", true, 0, 100, 60, 100, 60},
        {"render target on demand", true, DEVTEX_CREATE_RENDER_TARGET, 100, 60, 100, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceTexture_SetCreateOnDemand(c.onDemand);
        DeviceTexture* texture = DeviceTexture_Create(c.width, c.height, c.flags, DEVTEX_KIND_A8R8G8B8);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), c.expectedWidth);
        EXPECT_EQ(texture->Height(), c.expectedHeight);
        EXPECT_EQ(texture->texture == nullptr, c.onDemand);
        DeviceTexture_Free(texture);
    }
    DeviceTexture_SetCreateOnDemand(false);
    EXPECT_EQ(DeviceTexture_Create(0, 10, 0, DEVTEX_KIND_A8R8G8B8), nullptr);

    const std::vector<uint32_t> pixels(100 * 60, 0xFFFFFFFFu);
    const int32_t slot = Texture_CreateFromPixels(100, 60, pixels.data(), int32_t(pixels.size() * 4));
    EXPECT_FLOAT_EQ(Texture_GetUsedWidth(slot), 0.78125f);
    EXPECT_FLOAT_EQ(Texture_GetUsedHeight(slot), 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(Texture_GetUsedWidth(12345), 1.0f);

    // Pixels wider than the largest texture keep the part that fits: never a used part beyond the texture.
    const std::vector<uint32_t> wide(9000 * 3, 0xFFFFFFFFu);
    const int32_t capped = Texture_CreateFromPixels(9000, 3, wide.data(), int32_t(wide.size() * 4));
    EXPECT_FLOAT_EQ(Texture_GetUsedWidth(capped), 1.0f);
    EXPECT_FLOAT_EQ(Texture_GetUsedHeight(capped), 0.75f);
}

std::vector<uint8_t> RawBlock(uint32_t width, uint32_t height, uint32_t kind, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> block = {'R', 'A', 'W', ' '};
    for (uint32_t v : {width, height, kind})
        for (int i = 0; i < 4; ++i)
            block.push_back(uint8_t(v >> (8 * i)));
    block.insert(block.end(), pixels.begin(), pixels.end());
    return block;
}

TEST_F(TextureDrawTest, RawBlocksAreReadWithinTheirBytes)
{
    // 2 x 1 pixels stored red, green, blue, alpha.
    std::vector<uint8_t> good = RawBlock(2, 1, 0, {255, 0, 0, 255, 0, 0, 255, 255});
    DeviceTextureInfo info{};
    DeviceTexture* texture = DeviceTexture_CreateFromImage(good.data(), int32_t(good.size()), &info);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(texture->kind, DEVTEX_KIND_A8R8G8B8);
    // Made at once, the texture holds the converted pixels and the block is left as it was stored.
    EXPECT_EQ(good, RawBlock(2, 1, 0, {255, 0, 0, 255, 0, 0, 255, 255}));
    const int32_t slot = Texture_AddDeviceTexture(texture, 2, 1);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 4, 4, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 3, 3, 0xFFFF0000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 4, 0, 7, 3, 0xFF0000FFu));

    struct Case
    {
        const char* name;
        std::vector<uint8_t> block;
    };
    const Case refused[] = {
        {"unknown pixel kind", RawBlock(2, 1, 2, std::vector<uint8_t>(8, 1))},
        {"pixels cut short", RawBlock(2, 2, 0, std::vector<uint8_t>(15, 1))},
        {"16-bit pixels cut short", RawBlock(3, 1, 1, std::vector<uint8_t>(5, 1))},
        {"a size that overflows", RawBlock(0x40000000, 0x40000000, 0, std::vector<uint8_t>(8, 1))},
        {"zero width", RawBlock(0, 4, 0, {})},
        {"header cut short", std::vector<uint8_t>{'R', 'A', 'W', ' ', 2, 0, 0}},
    };
    for (const Case& c : refused)
    {
        std::vector<uint8_t> block = c.block;
        const std::vector<uint8_t> before = block;
        EXPECT_EQ(DeviceTexture_CreateFromImage(block.data(), int32_t(block.size())), nullptr) << c.name;
        EXPECT_EQ(block, before) << c.name << ": a refused block is left as it was";
    }
}

// The container an executable carries is read again, from the same memory, by the next pass of the restart
// loop: a "RAW " page is given back as it was stored when its textures go, and a block that two textures are made
// of is converted once.
TEST_F(TextureDrawTest, ARawPageDrawsTheSameColoursInEveryPassOverTheSameBytes)
{
    Fixture::MakeTexturesOnTheDevice();
    // 2 x 1 pixels stored red, green, blue, alpha: red, then blue.
    const std::vector<uint8_t> stored = RawBlock(2, 1, 0, {255, 0, 0, 255, 0, 0, 255, 255});
    const auto drawsRedThenBlue = [this](int32_t slot)
    {
        ClearTo(kBlack);
        if (!Texture_DrawExt(slot, 0, 0, 0, 0, 4, 4, 0, kWhiteEngine, 1.0f)) return false;
        const std::vector<uint32_t> p = ReadBack();
        return PixelsEqual(p, kWidth, 0, 0, 3, 3, 0xFFFF0000u) && PixelsEqual(p, kWidth, 4, 0, 7, 3, 0xFF0000FFu);
    };
    for (const bool onDemand : {false, true})
    {
        DeviceTexture_SetCreateOnDemand(onDemand);
        std::vector<uint8_t> bytes = Fixture::TexturePageContainer({{0, 0, 2, 1, 0, 0, 2, 1, 2, 1, 0}}, {0, stored});
        for (int pass = 0; pass < 2; ++pass)
        {
            auto loaded = std::make_unique<Fixture::CLoadedContainer>(bytes);
            ASSERT_TRUE(loaded->fullPass) << loaded->log;
            EXPECT_TRUE(drawsRedThenBlue(Textures_SlotId(0))) << "on demand " << onDemand << ", pass " << pass;
            // The pass ends: its textures go while the container is still the one it read.
            Texture_FreeAll();
            bytes = loaded->bytes;
        }
    }
    g_LoadGameHooks.Texture_CreateFromImage = nullptr;

    // Two textures of one block. Made on demand they read it, converted where it lies, while either lives; made
    // at once they hold their own pixels and the block is as stored throughout.
    const std::vector<uint8_t> converted = RawBlock(2, 1, 0, {0, 0, 255, 255, 255, 0, 0, 255});
    for (const bool onDemand : {false, true})
    {
        DeviceTexture_SetCreateOnDemand(onDemand);
        const std::vector<uint8_t>& whileRead = onDemand ? converted : stored;
        std::vector<uint8_t> block = stored;
        DeviceTexture* first = DeviceTexture_CreateFromImage(block.data(), int32_t(block.size()));
        DeviceTexture* second = DeviceTexture_CreateFromImage(block.data(), int32_t(block.size()));
        ASSERT_TRUE(first != nullptr && second != nullptr);
        EXPECT_EQ(block, whileRead) << "on demand " << onDemand;
        const int32_t firstSlot = Texture_AddDeviceTexture(first, 2, 1);
        const int32_t secondSlot = Texture_AddDeviceTexture(second, 2, 1);
        EXPECT_TRUE(drawsRedThenBlue(secondSlot)) << "on demand " << onDemand;
        EXPECT_TRUE(drawsRedThenBlue(firstSlot)) << "on demand " << onDemand;
        Texture_Free(firstSlot);
        EXPECT_EQ(block, whileRead) << "on demand " << onDemand << ": the second texture still reads the block";
        Texture_Free(secondSlot);
        EXPECT_EQ(block, stored) << "on demand " << onDemand;
    }
}

// A block the device makes no texture of is given back as it was stored.
TEST(RawBlock, ABlockThatMakesNoTextureIsLeftAsStored)
{
    if (g_pD3DDevice != nullptr) GTEST_SKIP() << "needs no device";
    std::vector<uint8_t> block = RawBlock(2, 1, 0, {255, 0, 0, 255, 0, 0, 255, 255});
    const std::vector<uint8_t> stored = block;
    testing::internal::CaptureStdout();
    DeviceTexture* texture = DeviceTexture_CreateFromImage(block.data(), int32_t(block.size()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(block, stored);
}

TEST_F(TextureDrawTest, TexturesMadeOnDemandAppearAtFirstUseAndCanBeEvicted)
{
    DeviceTexture_SetCreateOnDemand(true);
    const TestImage image = SixteenColours();
    const int32_t slot = Texture_CreateFromImage(image.png.data(), int32_t(image.png.size()), 0);
    DeviceTexture* texture = Texture_GetDeviceTexture(slot);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->texture, nullptr);
    EXPECT_EQ(texture->Width(), 4);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, kWhiteEngine, 1.0f));
    std::vector<uint32_t> p = ReadBack();
    EXPECT_NE(texture->texture, nullptr);
    EXPECT_EQ(At(p, 0, 0), image.argb[0]);
    EXPECT_EQ(At(p, 7, 7), image.argb[15]);

    Texture_FlushAll();
    EXPECT_EQ(texture->texture, nullptr);
    ClearTo(kBlack);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, kWhiteEngine, 1.0f));
    p = ReadBack();
    EXPECT_EQ(At(p, 6, 0), image.argb[3]);
}

TEST_F(TextureDrawTest, TextureFlushEvictsOnlyWhenCreatingOnDemandButAlwaysFlushesTheBatch)
{
    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "created at once");
        DeviceTexture_SetCreateOnDemand(onDemand);
        const int32_t slot = Texture_CreateFromPixels(4, 4, white.data(), int32_t(white.size() * 4));
        DeviceTexture* texture = Texture_GetDeviceTexture(slot);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->texture, nullptr) << "the pixel write makes it";
        Draw_Rectangle(0, 0, 3, 3, false);
        const int32_t draws = Batch_GetDrawCalls();
        Texture_FlushAll();
        EXPECT_EQ(Batch_GetDrawCalls(), draws + 1) << "the waiting rectangle is drawn first";
        EXPECT_EQ(texture->texture == nullptr, onDemand);
        EXPECT_NE(texture->pixels, nullptr) << "the system copy stays";
    }
}

// A record that has no device texture is made one by a bind or a target change only when textures are made
// on demand; otherwise it binds as no texture, and an empty record never turns into a render target.
TEST_F(TextureDrawTest, ARecordWithoutADeviceTextureIsMadeOneOnlyWhenCreatingOnDemand)
{
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "created at once");
        DeviceTexture_SetCreateOnDemand(onDemand);
        DeviceTexture* bound = DeviceTexture_Init(4, 4, 1);
        DeviceTexture* target = DeviceTexture_Init(4, 4, 1);
        ASSERT_TRUE(bound && target);
        Graphics_SetTexture(0, bound);
        EXPECT_EQ(bound->texture != nullptr, onDemand);
        ASSERT_TRUE(RenderTarget_Push());
        EXPECT_EQ(RenderTarget_Set(0, target), onDemand);
        EXPECT_EQ(target->texture != nullptr, onDemand);
        ASSERT_TRUE(RenderTarget_Pop());
        Graphics_SetTexture(0, nullptr);
        DeviceTexture_Free(bound);
        DeviceTexture_Free(target);
    }
}

// 16-bit pixels sit in the system copy in rows of the texture's width at two bytes a pixel; a texture made
// from the copy later reads them at that pitch.
TEST_F(TextureDrawTest, SixteenBitPixelsWrittenBeforeTheTextureExistsKeepTheirRows)
{
    DeviceTexture_SetCreateOnDemand(true);
    DeviceTexture* texture = DeviceTexture_Create(4, 2, 0, DEVTEX_KIND_A4R4G4B4);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->texture, nullptr);
    // Row 0 opaque red, row 1 opaque green (A4R4G4B4).
    const uint16_t pixels[8] = {0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0};
    ASSERT_TRUE(DeviceTexture_WritePixels(texture, 0, 4, 2, reinterpret_cast<const uint32_t*>(pixels)));
    ASSERT_NE(texture->texture, nullptr);
    const int32_t slot = Texture_AddDeviceTexture(texture, 4, 2);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 7, 1, 0xFFFF0000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 2, 7, 3, 0xFF00FF00u));
}

TEST_F(TextureDrawTest, AChangedRegionOfTheSystemCopyIsUploaded)
{
    const std::vector<uint32_t> black(4 * 4, 0xFF000000u);
    const int32_t slot = Texture_CreateFromPixels(4, 4, black.data(), 64);
    DeviceTexture* texture = Texture_GetDeviceTexture(slot);
    ASSERT_NE(texture->pixels, nullptr);
    texture->pixels[1 * texture->Width() + 2] = 0xFF00FF00u;
    texture->pixels[3 * texture->Width() + 3] = 0xFFFF0000u; // outside the region: stays on the device as it was
    ASSERT_TRUE(DeviceTexture_UpdateRegion(texture, 2, 1, 1, 1));
    EXPECT_TRUE(DeviceTexture_UpdateRegion(texture, -10, -10, 5, 5)) << "nothing left after clipping is no error";
    ClearTo(0xFFFFFFFFu);
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 4, 2), 0xFF00FF00u);
    EXPECT_EQ(At(p, 0, 0), kBlack);
    EXPECT_EQ(At(p, 6, 6), kBlack);
}

TEST_F(TextureDrawTest, ColourAndAlphaConversions)
{
    EXPECT_EQ(Colour_MakeARGBAlpha(0x0000FF, 0.5f), 0x7FFF0000u);
    EXPECT_EQ(Colour_MakeARGBAlpha(0x123456, 2.0f), 0xFF563412u);
    EXPECT_EQ(Colour_MakeARGBAlpha(0x123456, -1.0f), 0x00563412u);
}

TEST_F(TextureDrawTest, FontTexturesTakeTheirAlphaFromTheGlyphSheet)
{
    const uint8_t sheet[4] = {0, 85, 170, 255};
    const int32_t slot = Texture_CreateForFont(4, 1, sheet);
    ASSERT_TRUE(Texture_Exists(slot));
    ASSERT_TRUE(Texture_DrawExt(slot, 0, 0, 0, 0, 2, 2, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 0, 0), kBlack);
    EXPECT_NEAR(int(At(p, 2, 0) & 0xFF), 85, 1);
    EXPECT_NEAR(int(At(p, 4, 0) & 0xFF), 170, 1);
    EXPECT_EQ(At(p, 6, 0), 0xFFFFFFFFu);
}

TEST_F(TextureDrawTest, TiledSlotStartsItsFirstColumnInsideTheView)
{
    const std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
    const int32_t slot = Texture_CreateFromPixels(16, 16, pixels.data(), int32_t(pixels.size() * 4));
    // x = -3 with 16-pixel tiles over a view from 30: columns at 29 and 45 (the one at 13 lies left of it).
    ASSERT_TRUE(Texture_DrawTiled(slot, 0, 0, -3, 0, 1, 1, true, false, 30, 0, 20, 48, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 28, 15, kBlack));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 29, 0, 60, 15, 0xFFFFFFFFu));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 29, 16, 63, 47, kBlack));
}

// Positions, scales and views as far out as a float goes: the tile phase is kept, a view far to the right is
// reached in one step (not a tile at a time past the 32-bit range), and scales no tile size holds draw nothing.
TEST_F(TextureDrawTest, TiledSlotsFarOutsideTheIntegerRange)
{
    const std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
    const int32_t slot = Texture_CreateFromPixels(16, 16, pixels.data(), int32_t(pixels.size() * 4));
    // 3e9 + 8 is 3000000000 as a float: a whole number of tiles, so the first column starts at 0.
    ASSERT_TRUE(Texture_DrawTiled(slot, 0, 0, 3000000008.0f, 0, 1, 1, true, false, 0, 0, 20, 48, kWhiteEngine, 1.0f));
    std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 31, 15, 0xFFFFFFFFu));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 32, 0, 63, 15, kBlack));

    ClearTo(kBlack);
    Batch_ResetFrame();
    ASSERT_TRUE(Texture_DrawTiled(slot, 0, 0, 0, 0, 1, 1, true, false, 3e9f, 0, 512, 16, kWhiteEngine, 1.0f));
    FlushVertexBatch();
    EXPECT_GT(Batch_GetTriangles(), 0);

    for (float scale : {1e20f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(Texture_DrawTiled(slot, 0, 0, 0, 0, scale, 1, true, true, 0, 0, 64, 48, kWhiteEngine, 1.0f));
}

// Texture-page entries come from a container: a fixture with one 8 x 8 image and three entries on it.
class TexturePageTest : public TextureDrawTest
{
protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        if (IsSkipped()) return;
        Fixture::MakeTexturesOnTheDevice();
        const std::vector<uint8_t> rgba = Fixture::GradientRGBA8x8();
        // Whole image; its top-left 4 x 4 trimmed into a 6 x 6 frame at (2, 2); a 4 x 4 tile.
        m_Container = std::make_unique<Fixture::CLoadedContainer>(Fixture::TexturePageContainer(
            {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}, {0, 0, 4, 4, 2, 2, 4, 4, 6, 6, 0}, {4, 4, 4, 4, 0, 0, 4, 4, 4, 4, 0}},
            {0, ImageFixtures::EncodePngRGBA(8, 8, rgba)}));
        ASSERT_TRUE(m_Container->fullPass) << m_Container->log;
        ASSERT_EQ(TexturePages_Count(), 3);
        for (int i = 0; i < 8 * 8; ++i)
            m_Texels.push_back(0xFF000000u | uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | 200);
    }
    void TearDown() override
    {
        m_Container.reset();
        g_LoadGameHooks.Texture_CreateFromImage = nullptr;
        TextureDrawTest::TearDown();
    }
    uint32_t Texel(int x, int y) const { return m_Texels[y * 8 + x]; }

    std::unique_ptr<Fixture::CLoadedContainer> m_Container;
    std::vector<uint32_t> m_Texels;
};

TEST_F(TexturePageTest, EntriesDrawTheirRectangleAtTheirOffset)
{
    ASSERT_TRUE(TPage_Draw(TexturePages_Get(1), 10, 10));
    const std::vector<uint32_t> p = ReadBack();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(p, 12 + x, 12 + y), Texel(x, y)) << x << "," << y;
    EXPECT_TRUE(PixelsEqual(p, kWidth, 10, 10, 17, 11, kBlack));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 10, 12, 11, 17, kBlack));
}

TEST_F(TexturePageTest, APartInsideTheTrimmedBorderIsShiftedByTheTrimmedAmount)
{
    // Frame part (0, 0, 4, 4) of the trimmed entry: its first two columns and rows are border; the
    // visible 2 x 2 texels land two pixels right and down.
    ASSERT_TRUE(TPage_DrawPart(TexturePages_Get(1), 0, 0, 4, 4, 20, 20, 1, 1, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(At(p, 22 + x, 22 + y), Texel(x, y)) << x << "," << y;
    EXPECT_TRUE(PixelsEqual(p, kWidth, 20, 20, 27, 21, kBlack));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 24, 22, 27, 27, kBlack));

    // A part wider than what is left of the entry stops at its edge: nothing of the texture page beyond
    // the entry's own 4 x 4 texels is drawn.
    ClearTo(kBlack);
    ASSERT_TRUE(TPage_DrawPart(TexturePages_Get(1), 3, 3, 6, 6, 0, 0, 1, 1, 0, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> q = ReadBack();
    EXPECT_EQ(At(q, 0, 0), Texel(1, 1));
    EXPECT_EQ(At(q, 2, 2), Texel(3, 3));
    EXPECT_TRUE(PixelsEqual(q, kWidth, 3, 0, 10, 10, kBlack));
}

// A part that clips to nothing (no height, or wholly inside the trimmed border) draws nothing and is not
// reported as a failed draw, as a meter at zero draws its fill part; an entry-less frame still is.
TEST_F(TexturePageTest, APartThatClipsToNothingDrawsNothingSilently)
{
    CSprite* sprite = Fixture_NewSprite(6, 6, 1);
    sprite->m_ppFrames = static_cast<TexturePageEntry**>(
        MemoryManager::Alloc(sizeof(TexturePageEntry*), __FILE__, __LINE__, true));
    sprite->m_ppFrames[0] = TexturePages_Get(1);
    testing::internal::CaptureStdout();
    sprite->DrawPart(0, 0, 6, 6, 0, 20, 20, 1, 1, kWhiteEngine, 1);
    sprite->DrawPart(0, 0, 0, 2, 2, 20, 20, 1, 1, kWhiteEngine, 1);
    sprite->DrawGeneral(0, 0, 3, 6, 0, 20, 20, 1, 1, 0, kWhiteEngine, kWhiteEngine, kWhiteEngine, kWhiteEngine, 1);
    sprite->DrawGeneral(0, 0, 0, 2, 6, 20, 20, 1, 1, 0, kWhiteEngine, kWhiteEngine, kWhiteEngine, kWhiteEngine, 1);
    const std::string quiet = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quiet.find("Error attempting to draw sprite"), std::string::npos) << quiet;
    EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));

    sprite->m_ppFrames[0] = nullptr;
    testing::internal::CaptureStdout();
    sprite->DrawPart(0, 0, 0, 6, 6, 20, 20, 1, 1, kWhiteEngine, 1);
    const std::string failed = testing::internal::GetCapturedStdout();
    EXPECT_NE(failed.find("Error attempting to draw sprite"), std::string::npos) << failed;
    Sprite_FreeAll();
}

TEST_F(TexturePageTest, HandlesNameListedEntriesOnly)
{
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t handle = TPage_GetHandle(TexturePages_Get(i));
        EXPECT_EQ(handle, TPAGE_HANDLE_BASE + i);
        EXPECT_EQ(TPage_FromHandle(handle), TexturePages_Get(i));
        EXPECT_FALSE(Texture_Exists(handle)) << "a handle is never a slot id";
    }
    TexturePageEntry copy = *TexturePages_Get(0);
    EXPECT_EQ(TPage_GetHandle(&copy), -1);
    EXPECT_EQ(TPage_FromHandle(TPAGE_HANDLE_BASE + 3), nullptr);
    EXPECT_EQ(TPage_FromHandle(reinterpret_cast<intptr_t>(TexturePages_Get(0))), nullptr);
    EXPECT_EQ(TPage_FromHandle(-1), nullptr);

    // A primitive textured through a handle maps (0..1) onto the entry's rectangle.
    Draw_SetColour(kWhiteEngine);
    Draw_PrimitiveBegin(PRIM_TRIANGLEFAN, TPage_GetHandle(TexturePages_Get(2)));
    Draw_VertexTexture(0, 0, 0, 0);
    Draw_VertexTexture(8, 0, 1, 0);
    Draw_VertexTexture(8, 8, 1, 1);
    Draw_VertexTexture(0, 8, 0, 1);
    Draw_PrimitiveEnd();
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 0, 0), Texel(4, 4));
    EXPECT_EQ(At(p, 7, 7), Texel(7, 7));
}

TEST_F(TexturePageTest, TiledEntriesCoverTheView)
{
    Batch_ResetFrame();
    ASSERT_TRUE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, 1, 1, false, false, kWhiteEngine, 1.0f));
    FlushVertexBatch();
    EXPECT_EQ(Batch_GetTriangles(), 2) << "without tiling: one quad";

    // The view is the window, 64 x 48; 4-pixel tiles over it: (64 + 3) / 4 + 2 = 18 columns, 14 rows.
    Batch_ResetFrame();
    ASSERT_TRUE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 1, 0, 1, 1, true, true, kWhiteEngine, 1.0f));
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(Batch_GetTriangles(), 18 * 14 * 2);
    for (int y = 0; y < kHeight; y += 5)
        for (int x = 0; x < kWidth; x += 3)
            EXPECT_EQ(At(p, x, y), Texel(4 + (x + 3) % 4, 4 + y % 4)) << x << "," << y;

    EXPECT_FALSE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, 0.00001f, 1, true, true, kWhiteEngine, 1.0f));
}

// The origin moves tiled frames as it moves a frame drawn once: the tile's origin point lies on the position,
// in a tiled direction (the tiles' phase) and in one that is not (the row's place).
TEST_F(TexturePageTest, TiledEntriesPlaceTheirOriginOnThePosition)
{
    struct Case
    {
        const char* what;
        float xOrigin, yOrigin, x, y, scale;
        bool vertical;
    };
    const Case cases[] = {
        {"both directions", 1, 2, 0, 0, 1, true},
        {"both directions at scale 2", 1, 3, 5, 0, 2, true},
        {"columns only: the row is placed as an untiled frame", 1, 2, 0, 10, 1, false},
        {"columns only at scale 2", 3, 1, 0, 20, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearTo(kBlack);
        ASSERT_TRUE(TPage_DrawTiled(TexturePages_Get(2), c.xOrigin, c.yOrigin, c.x, c.y, c.scale, c.scale, true,
                                    c.vertical, kWhiteEngine, 1.0f));
        const std::vector<uint32_t> p = ReadBack();
        const int s = int(c.scale), pitch = 4 * s;
        const int left = int(c.x - c.xOrigin * c.scale), top = int(c.y - c.yOrigin * c.scale);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const int u = ((x - left) % pitch + pitch) % pitch / s;
                const int dy = y - top;
                const int v = c.vertical ? (dy % pitch + pitch) % pitch / s : (dy >= 0 && dy < pitch ? dy / s : -1);
                const uint32_t expected = v < 0 ? kBlack : Texel(4 + u, 4 + v);
                if (At(p, x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << At(p, x, y) << ", not "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// An infinite pitch, none at all, and a pitch of 1.2e38 whose covered length (three pitches) no float holds.
TEST_F(TexturePageTest, TiledEntriesAtScalesNoPitchHoldsDrawNothing)
{
    for (float scale : {3e38f * 10.0f, std::numeric_limits<float>::quiet_NaN(), 3e37f})
    {
        EXPECT_FALSE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, scale, 1, true, true, kWhiteEngine, 1.0f));
        EXPECT_FALSE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, 1, scale, true, true, kWhiteEngine, 1.0f));
    }
}

// Tiles far smaller than a pixel, a scale on its way to 0, draw nothing rather than millions of quads; a small
// scale whose tiles the view can afford still covers it.
TEST_F(TexturePageTest, TiledEntriesFarSmallerThanAPixelDrawNothing)
{
    struct Case
    {
        float xScale, yScale;
        bool drawn;
    };
    for (const Case& c : {Case{0.005f, 0.005f, false}, Case{0.0002f, 1, false}, Case{1, 0.0002f, false},
                          Case{0.05f, 0.05f, true}})
    {
        SCOPED_TRACE(testing::Message() << c.xScale << " x " << c.yScale);
        Batch_ResetFrame();
        EXPECT_EQ(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, c.xScale, c.yScale, true, true, kWhiteEngine, 1.0f),
                  c.drawn);
        FlushVertexBatch();
        EXPECT_EQ(Batch_GetTriangles() > 0, c.drawn);
    }
}

// A view far larger than the pixels it is drawn into (a room a thousand screens wide shown whole) would take
// a quad for every tile of it, far more than the viewport has pixels, for minutes of a frame: both tiled
// forms draw nothing, as for tiles far smaller than a pixel.
TEST_F(TexturePageTest, TilesOverAViewFarLargerThanItsViewportDrawNothing)
{
    const std::vector<uint32_t> pixels(4 * 4, 0xFFFFFFFFu);
    const int32_t slot = Texture_CreateFromPixels(4, 4, pixels.data(), int32_t(pixels.size() * 4));
    Batch_ResetFrame();
    EXPECT_FALSE(Texture_DrawTiled(slot, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 8192, 8192, kWhiteEngine, 1.0f));
    Graphics_SetViewProjection(0, 0, 8192, 8192, 0);
    EXPECT_FALSE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, 1, 1, true, true, kWhiteEngine, 1.0f));
    FlushVertexBatch();
    EXPECT_EQ(Batch_GetTriangles(), 0);
    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    EXPECT_TRUE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, 1, 1, true, true, kWhiteEngine, 1.0f));
}

// At scales whose pitch is no whole number the count of tiles is taken from the covered length as it is:
// rounding the length to whole tiles first can lose a tile to the float division and leave the far edge of
// the view bare. Each case starts the tiles almost two pitches before the view, the most they ever need.
TEST_F(TexturePageTest, TiledEntriesAtFractionalScalesReachTheFarEdgeOfTheView)
{
    struct Case
    {
        const char* what;
        float x, y, xScale, yScale;
        bool horizontal;
        int probeX0, probeY0, probeX1, probeY1; // a line through the tiles up to the view's far edge
    };
    const Case cases[] = {
        {"columns of 13.16 pixels over 64", -12.91f, 0, 3.29f, 1, true, 0, 1, kWidth - 1, 1},
        {"rows of 10.8 pixels over 48", 0, -10.55f, 1, 2.7f, false, 1, 0, 1, kHeight - 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearTo(kBlack);
        ASSERT_TRUE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, c.x, c.y, c.xScale, c.yScale, c.horizontal,
                                    !c.horizontal, kWhiteEngine, 1.0f));
        const std::vector<uint32_t> p = ReadBack();
        int bare = 0;
        for (int y = c.probeY0; y <= c.probeY1; ++y)
            for (int x = c.probeX0; x <= c.probeX1; ++x)
                bare += At(p, x, y) == kBlack ? 1 : 0;
        EXPECT_EQ(bare, 0) << "pixels of the view left without a tile";
    }
}
// Read from the vertices each writer leaves in the batch: which writers mark their corners for a shader, below
// which angle each leaves its quad unturned, how each makes its alpha byte, and the order of the corners in its
// two triangles.
TEST_F(TexturePageTest, QuadWritersMarkTurnAndOrderTheirCornersEachByItsOwnRule)
{
    TexturePageEntry* entry = TexturePages_Get(0); // the whole 8 x 8 image
    const int32_t slot = entry->texture;
    DeviceTexture* texture = Texture_GetDeviceTexture(slot);
    constexpr uint32_t W = kWhiteEngine;
    constexpr float kAlpha = 0.999f; // 254.7: truncated 254, rounded 255
    const std::vector<int> standard = {0, 1, 2, 2, 3, 0}, part = {0, 1, 3, 1, 2, 3};
    struct Case
    {
        const char* what;
        std::function<bool()> draw;
        bool marked, turned;
        uint32_t alpha;
        std::vector<int> corners; // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
    };
    const Case cases[] = {
        {"Texture_Draw", [&] { return Texture_Draw(slot, 10, 10); }, true, false, 255, standard},
        {"TPage_Draw", [&] { return TPage_Draw(entry, 10, 10); }, true, false, 255, standard},
        {"TPage_DrawPos", [&] { return TPage_DrawPos(entry, 10, 10, 18, 10, 18, 18, 10, 18, W, kAlpha); }, true, false,
         254, standard},
        {"TPage_DrawExt at 0.0005", [&] { return TPage_DrawExt(entry, 0, 0, 10, 10, 1, 1, 0.0005f, W, kAlpha); },
         true, false, 254, standard},
        {"TPage_DrawExt at 0.005", [&] { return TPage_DrawExt(entry, 0, 0, 10, 10, 1, 1, 0.005f, W, kAlpha); }, true,
         true, 254, standard},
        {"TPage_DrawPart at 0.005",
         [&] { return TPage_DrawPart(entry, 0, 0, 8, 8, 10, 10, 1, 1, 0.005f, W, kAlpha); }, true, true, 254, part},
        {"TPage_DrawGeneral at 0.005",
         [&] { return TPage_DrawGeneral(entry, 0, 0, 8, 8, 10, 10, 1, 1, 0.005f, W, W, W, W, kAlpha); }, true, false,
         255, standard},
        {"TPage_DrawGeneral at 0.05",
         [&] { return TPage_DrawGeneral(entry, 0, 0, 8, 8, 10, 10, 1, 1, 0.05f, W, W, W, W, kAlpha); }, true, true,
         255, standard},
        {"Texture_DrawExt at 0.005", [&] { return Texture_DrawExt(slot, 0, 0, 10, 10, 1, 1, 0.005f, W, kAlpha); },
         false, true, 254, standard},
        {"Texture_DrawPart at 0.005",
         [&] { return Texture_DrawPart(slot, 0, 0, 8, 8, 10, 10, 1, 1, 0.005f, W, kAlpha); }, false, true, 254,
         standard},
        {"Texture_DrawGeneral at 0.005",
         [&] { return Texture_DrawGeneral(slot, 0, 0, 8, 8, 10, 10, 1, 1, 0.005f, W, W, W, W, kAlpha); }, false,
         false, 254, standard},
    };
    constexpr uint32_t kMarks[4] = {0x00000000u, 0x00000001u, 0x00010000u, 0x00010001u};
    Texture_SetCornerId(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FlushVertexBatch();
        const int32_t draws = Batch_GetDrawCalls();
        ASSERT_TRUE(c.draw());
        // The writer's six vertices lie just before the next free vertex of the open batch.
        auto* next = static_cast<VertexPosColourUV*>(
            AllocBatchVertices(PRIM_TRIANGLELIST, texture, BATCH_FORMAT_POS_COLOUR_UV, 1));
        ASSERT_NE(next, nullptr);
        ASSERT_EQ(Batch_GetDrawCalls(), draws) << "the writer's vertices are still in the open batch";
        const std::vector<VertexPosColourUV> v(next - 6, next);
        ReturnBatchVertices(1);

        float uMin = v[0].u, vMin = v[0].v;
        for (const VertexPosColourUV& p : v)
        {
            uMin = std::min(uMin, p.u);
            vMin = std::min(vMin, p.v);
        }
        std::vector<int> corners;
        const VertexPosColourUV* at[4] = {};
        for (const VertexPosColourUV& p : v)
        {
            const bool right = p.u > uMin, bottom = p.v > vMin;
            const int corner = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
            corners.push_back(corner);
            at[corner] = &p;
            EXPECT_EQ(p.colour & 0x00010001u, c.marked ? kMarks[corner] : 0x00010001u) << "corner " << corner;
            EXPECT_EQ(p.colour >> 24, c.alpha);
        }
        EXPECT_EQ(corners, c.corners);
        ASSERT_TRUE(at[0] && at[1] && at[3]);
        EXPECT_EQ(at[0]->y != at[1]->y || at[0]->x != at[3]->x, c.turned);
    }
    Texture_SetCornerId(false);
}

// The corner marks are the game's own switch: the next game of the restart loop starts without them, as a new
// process does, whatever the game before it left set.
TEST_F(TextureDrawTest, TheNextGameStartsWithoutCornerMarks)
{
    Texture_SetCornerId(true);
    Graphics_EndFrame(false);
    Texture_FreeAll();
    Graphics_Shutdown();
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    ASSERT_TRUE(Graphics_BeginFrame());
    EXPECT_FALSE(Texture_GetCornerId());
    Texture_SetCornerId(false);
}

TEST_F(TexturePageTest, ResettingTheCountersZeroesDrawCallsTrianglesAndTextureChanges)
{
    ASSERT_TRUE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, 1, 1, false, false, kWhiteEngine, 1.0f));
    FlushVertexBatch();
    ASSERT_GT(Batch_GetDrawCalls(), 0);
    ASSERT_GT(Batch_GetTriangles(), 0);
    Graphics_SetTexture(0, nullptr);
    ASSERT_TRUE(TPage_DrawTiled(TexturePages_Get(2), 0, 0, 0, 0, 1, 1, false, false, kWhiteEngine, 1.0f));
    FlushVertexBatch();
    ASSERT_GT(DeviceTexture_GetChangeCount(), 0);

    Graphics_ResetCounters();
    EXPECT_EQ(Batch_GetDrawCalls(), 0);
    EXPECT_EQ(Batch_GetTriangles(), 0);
    EXPECT_EQ(DeviceTexture_GetChangeCount(), 0);
}
} // namespace

// A texture of 16-bit pixels (a "RAW " page of the second kind) reads back as 32-bit pixels, each of its four-bit
// channels widened, as the copies of sprites on such a page read it.
TEST_F(TextureDrawTest, ASixteenBitTextureReadsBackAsThirtyTwoBitPixels)
{
    DeviceTexture* texture = DeviceTexture_Create(4, 4, 0, DEVTEX_KIND_A4R4G4B4);
    ASSERT_NE(texture, nullptr);
    std::vector<uint16_t> pixels(16, 0xF00Fu); // alpha and blue full
    pixels[5] = 0x8F80u;                       // half alpha, red full, green half
    ASSERT_TRUE(DeviceTexture_WritePixels(texture, 0, 4, 4, reinterpret_cast<const uint32_t*>(pixels.data())));
    auto* read = static_cast<uint32_t*>(Graphics_ReadTexturePixels(texture, 0, 0, 4, 4));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[0], 0xFF0000FFu);
    EXPECT_EQ(read[5], 0x88FF8800u);
    EXPECT_EQ(read[15], 0xFF0000FFu);
    MemoryManager::Free(read);
    DeviceTexture_Free(texture);
}

// A texture page whose image makes no texture (bytes that decode as no image) leaves its slot without one: the
// writers queue nothing for it and tell the caller so, where each frame on the page drew as a white rectangle
// and the sprite's failed draw went unreported.
TEST_F(TextureDrawTest, ASlotWithoutATextureDrawsNothingAndSaysSo)
{
    Fixture::MakeTexturesOnTheDevice();
    const std::vector<uint8_t> garbage(64, 0x5A);
    Fixture::CLoadedContainer container(
        Fixture::TexturePageContainer({{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}}, {0, garbage}));
    ASSERT_TRUE(container.fullPass) << container.log;
    TexturePageEntry* entry = TexturePages_Get(0);
    ASSERT_NE(entry, nullptr);
    const int32_t slot = TexturePage_Slot(entry);
    ASSERT_TRUE(Texture_Exists(slot));
    ASSERT_EQ(Texture_GetDeviceTexture(slot), nullptr);
    ClearTo(kBlack);
    Batch_ResetFrame();
    const std::vector<std::pair<const char*, std::function<bool()>>> writers = {
        {"TPage_Draw", [&] { return TPage_Draw(entry, 4, 4); }},
        {"TPage_DrawExt", [&] { return TPage_DrawExt(entry, 0, 0, 4, 4, 1, 1, 0, kWhiteEngine, 1); }},
        {"TPage_DrawPart", [&] { return TPage_DrawPart(entry, 0, 0, 8, 8, 4, 4, 1, 1, 0, kWhiteEngine, 1); }},
        {"TPage_DrawGeneral",
         [&] { return TPage_DrawGeneral(entry, 0, 0, 8, 8, 4, 4, 1, 1, 0, kWhiteEngine, kWhiteEngine, kWhiteEngine,
                                        kWhiteEngine, 1); }},
        {"TPage_DrawPos", [&] { return TPage_DrawPos(entry, 4, 4, 12, 4, 12, 12, 4, 12, kWhiteEngine, 1); }},
        {"TPage_DrawTiled", [&] { return TPage_DrawTiled(entry, 0, 0, 4, 4, 1, 1, true, true, kWhiteEngine, 1); }},
        {"Texture_Draw", [&] { return Texture_Draw(slot, 4, 4); }},
        {"Texture_DrawExt", [&] { return Texture_DrawExt(slot, 0, 0, 4, 4, 1, 1, 0, kWhiteEngine, 1); }},
        {"Texture_DrawPart", [&] { return Texture_DrawPart(slot, 0, 0, 8, 8, 4, 4, 1, 1, 0, kWhiteEngine, 1); }},
        {"Texture_DrawGeneral",
         [&] { return Texture_DrawGeneral(slot, 0, 0, 8, 8, 4, 4, 1, 1, 0, kWhiteEngine, kWhiteEngine, kWhiteEngine,
                                          kWhiteEngine, 1); }},
        {"Texture_DrawTiled",
         [&] { return Texture_DrawTiled(slot, 0, 0, 4, 4, 1, 1, true, true, 0, 0, 64, 48, kWhiteEngine, 1); }},
    };
    for (const auto& [name, draw] : writers)
        EXPECT_FALSE(draw()) << name;
    EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));
    EXPECT_EQ(Batch_GetTriangles(), 0);
    g_LoadGameHooks.Texture_CreateFromImage = nullptr;
}

// An image the device refuses to hold (larger than its largest texture) leaves its slot a record without a
// texture, made at once or at its first use: the writers queue nothing for it and say so, as for an image that
// decodes as none, where it drew as a white rectangle and the draw was reported done.
TEST_F(TextureDrawTest, AnImageTheDeviceRefusesDrawsNothingAndSaysSo)
{
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "created at once");
        Fixture::CRefusingDevice device(onDemand);
        const int32_t slot = device.Slot();
        ASSERT_TRUE(Texture_Exists(slot));
        ClearTo(kBlack);
        Batch_ResetFrame();
        EXPECT_FALSE(Texture_Draw(slot, 0, 0));
        EXPECT_FALSE(Texture_DrawExt(slot, 0, 0, 0, 0, 1, 1, 0, kWhiteEngine, 1));
        FlushVertexBatch();
        device.Restore();
        EXPECT_EQ(Batch_GetTriangles(), 0);
        EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));
    }
}

// The game's own primitives on such a texture, the flat ones and the 3D ones, draw nothing either: no white
// triangles where the picture should be.
TEST_F(TextureDrawTest, PrimitivesOnATextureTheDeviceRefusesDrawNothing)
{
    for (const bool onDemand : {false, true})
        for (const bool flat : {true, false})
        {
            SCOPED_TRACE(std::string(onDemand ? "on demand, " : "created at once, ") + (flat ? "flat" : "3D"));
            Fixture::CRefusingDevice device(onDemand);
            const int32_t slot = device.Slot();
            ASSERT_TRUE(Texture_Exists(slot));
            ClearTo(kBlack);
            Batch_ResetFrame();
            if (flat)
            {
                Draw_PrimitiveBegin(PRIM_TRIANGLELIST, slot);
                Draw_VertexTexture(0, 0, 0, 0);
                Draw_VertexTexture(float(kWidth), 0, 1, 0);
                Draw_VertexTexture(0, float(kHeight), 0, 1);
                Draw_PrimitiveEnd();
            }
            else
            {
                D3D_PrimitiveBegin(PRIM_TRIANGLELIST, slot);
                D3D_VertexTexture(0, 0, 0, 0, 0);
                D3D_VertexTexture(float(kWidth), 0, 0, 1, 0);
                D3D_VertexTexture(0, float(kHeight), 0, 0, 1);
                D3D_PrimitiveEnd();
            }
            FlushVertexBatch();
            device.Restore();
            EXPECT_EQ(Batch_GetTriangles(), 0);
            EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));
        }
}
