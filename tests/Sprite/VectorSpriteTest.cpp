// Vector sprites from ".zvs" files: a version-6 block with solid and gradient fills and a clipping item,
// drawn through the stencil buffer; run-length masks; and damaged blocks that add no sprite.
#include "Files/Graphics_API/Primitives.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <cstring>
#include <filesystem>

namespace
{
struct Block
{
    std::vector<uint8_t> bytes;
    void U32(uint32_t v)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // A shape of one mesh: a rectangle of two triangles filled with the given style words.
    void Rectangle(int32_t id, float x0, float y0, float x1, float y1, const std::vector<uint32_t>& style,
                   int32_t third = 2)
    {
        I32(1);
        I32(id);
        for (int i = 0; i < 4; ++i)
            U32(0);
        I32(1); // sub-shapes
        I32(1); // fill styles
        I32(0); // line colours
        I32(1); // meshes
        for (uint32_t w : style)
            U32(w);
        for (int32_t w : {0, 0, -1, 4, 0, 2, 0, 0, 0, 0, 0, 0})
            I32(w);
        for (float f : {x0, y0, x1, y0, x1, y1, x0, y1})
            F32(f);
        for (int32_t i : {0, 1, third, 0, 2, 3})
            I32(i);
    }
    void Item(int32_t resource, int32_t depth, int32_t clip, float tx)
    {
        for (int32_t w : {1, resource, depth, clip, 256, 256, 256, 256, 0, 0, 0, 0})
            I32(w);
        for (int i = 0; i < 4; ++i)
            F32(0);
        for (float f : {1.0f, 0.0f, tx, 0.0f, 1.0f, 0.0f})
            F32(f);
        for (int i = 0; i < 3; ++i)
            U32(0);
    }
};

uint32_t Word(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

struct Damage
{
    int32_t badIndex = 2;        // last index of the first triangle
    int32_t frameCount = 1;
    uint32_t resourceCount = 3;
    float farEdge = 400.0f;      // right and bottom of the frames' bounds, in twentieths of a pixel
    int32_t maskSide = 20;
};

// 20 × 20 pixels: a red square clipped to its left half by an item of clip depth 3, and a red-to-blue
// gradient square beside it at depth 4, after the clip has ended. One run-length mask.
Block SampleBlock(Damage d = {})
{
    Block b;
    b.U32(0x80000000u);
    b.I32(6);
    b.U32(d.resourceCount);
    b.Rectangle(1, 0, 0, 400, 400, {1, 0xFF0000FFu}, d.badIndex);
    // u = x × 32768 / 400 − 16384 in gradient space: 0 at the left edge, 1 at the right.
    b.Rectangle(2, 0, 0, 400, 400,
                {2, 0, Word(81.92f), Word(0), Word(-16384), Word(0), Word(0), Word(0), 0, 0, 0, 2, 0, 0xFF0000FFu, 255,
                 0xFFFF0000u});
    b.Rectangle(3, 0, 0, 200, 400, {1, 0xFFFFFFFFu});
    b.U32(0);
    b.I32(d.frameCount);
    for (float f : {0.0f, d.farEdge, 0.0f, d.farEdge})
        b.F32(f);
    b.I32(1);
    b.I32(d.maskSide);
    b.I32(d.maskSide);
    b.I32(3);
    for (int i = 0; i < 4; ++i)
        b.F32(0);
    b.Item(2, 1, 3, 0);
    b.Item(0, 2, 0, 0);
    b.Item(1, 4, 0, 400);
    b.I32(2);
    b.bytes.insert(b.bytes.end(), {0x85, 0x05, 0, 0});
    return b;
}

class VectorSprite : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        folder = std::filesystem::temp_directory_path() / ("vector-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Run_SetSaveDirectory((folder.string() + "/").c_str());
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(folder);
        DeviceRunnerFixture::TearDown();
    }
    int32_t Add(const std::vector<uint8_t>& bytes, const char* name = "shape.ZVS")
    {
        EXPECT_TRUE(Fixture::WriteFile((folder / name).string(), bytes));
        return Sprite_Add(name, 1, false, false, false, true, 0, 0);
    }
    std::filesystem::path folder;
};
} // namespace

TEST_F(VectorSprite, SolidAndGradientFillsDrawClippedByTheMaskItem)
{
    const int32_t index = Add(SampleBlock().bytes);
    ASSERT_GE(index, 0);
    CSprite* s = Sprite_Data(index);
    EXPECT_EQ(s->m_Kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(s->m_NumFrames, 1);
    EXPECT_EQ(s->m_Width, 20);
    EXPECT_TRUE(s->m_Precise) << "a sprite with masks is precise";
    s->DrawSimple(0, 10, 10);
    const std::vector<uint32_t> p = Pixels();
    auto red = [](uint32_t c) { return int(c >> 16 & 0xFF); };
    auto blue = [](uint32_t c) { return int(c & 0xFF); };
    EXPECT_GT(red(Pixel(p, 12, 20)), 240) << "inside the clip";
    EXPECT_EQ(Pixel(p, 25, 20), 0xFF000000u) << "clipped away";
    EXPECT_GT(red(Pixel(p, 31, 20)), blue(Pixel(p, 31, 20))) << "gradient, red end";
    EXPECT_GT(blue(Pixel(p, 48, 20)), red(Pixel(p, 48, 20))) << "gradient, blue end";
    EXPECT_EQ(Pixel(p, 55, 20), 0xFF000000u);
}

TEST_F(VectorSprite, RunLengthMasksAndGradientStops)
{
    CSprite* s = Sprite_Data(Add(SampleBlock().bytes));
    ASSERT_EQ(s->m_MaskCount, 1);
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(s->m_pMasks[0].bytes[x], x < 6 ? 1 : 0) << "0x85 writes six solid, 0x05 six empty: " << x;
    VectorStyle style;
    style.stops = {{0, 0xFFFF0000u}, {255, 0xFF0000FFu}};
    const uint32_t middle = VectorGradient_ColourAt(&style, 128);
    EXPECT_NEAR(int(middle >> 16 & 0xFF), 127, 2);
    EXPECT_NEAR(int(middle & 0xFF), 128, 2);
    EXPECT_EQ(VectorGradient_ColourAt(&style, 999), 0xFF0000FFu);
}

TEST_F(VectorSprite, BoundsFarOutsideEveryRoomStayWholeNumbers)
{
    Damage far;
    far.farEdge = 2.1e36f;
    CSprite* s = Sprite_Data(Add(SampleBlock(far).bytes));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_BBoxLeft, 0);
    EXPECT_EQ(s->m_BBoxRight, 1 << 30);
    EXPECT_EQ(s->m_BBoxBottom, 1 << 30);
}

TEST_F(VectorSprite, DamagedBlocksAddNoSprite)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = SampleBlock().bytes;
    cut.resize(60);
    std::vector<uint8_t> tables = SampleBlock().bytes;
    const uint32_t longTables = 0x80001000u;
    std::memcpy(tables.data(), &longTables, 4);
    Damage badIndex, frames, resources, hugeMask;
    hugeMask.maskSide = 32768;
    badIndex.badIndex = 4;
    frames.frameCount = 0x01000000;
    resources.resourceCount = 0x10000000u;
    const Case cases[] = {
        {"cut in the middle", cut},
        {"JPEG tables longer than the block", tables},
        {"a triangle index past its vertices", SampleBlock(badIndex).bytes},
        {"a frame count past the block", SampleBlock(frames).bytes},
        {"a resource count past the block", SampleBlock(resources).bytes},
        {"a mask larger than the largest image", SampleBlock(hugeMask).bytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t before = Sprite_Count();
        EXPECT_EQ(Add(c.bytes, "bad.zvs"), -1);
        EXPECT_EQ(Sprite_Count(), before);
    }
}
