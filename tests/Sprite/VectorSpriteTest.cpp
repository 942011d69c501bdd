// Vector sprites from ".zvs" files: a version-6 block with solid and gradient fills and a clipping item,
// drawn through the stencil buffer; run-length masks; the anti-alias fringe; JPEG bitmaps with shared tables or an
// inflated alpha run; and damaged blocks that add no sprite.
#include "Files/Graphics/ImageLimits.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Runtime/CStream.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "tests/Graphics/ImageEncoders.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/Graphics_API/TextureDrawFixture.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <cstring>
#include <filesystem>

#include <zlib.h>

namespace
{
struct Block
{
    // A version-6 block starts with no JPEG tables and its resource count.
    static Block Version6(uint32_t resources)
    {
        Block b;
        b.U32(0x80000000u);
        b.I32(6);
        b.U32(resources);
        return b;
    }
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
    // With fringe, each vertex is pushed out by `fringe` in x and y and the four sides are fringe edges.
    // The triangles and fringe edges are listed `repeats` times over.
    void Rectangle(int32_t id, float x0, float y0, float x1, float y1, const std::vector<uint32_t>& style,
                   int32_t third = 2, float fringe = 0, int32_t repeats = 1)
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
        const int32_t fringeCount = fringe > 0 ? 4 : 0;
        for (int32_t w : {0, 0, -1, 4, 0, 2 * repeats, 0, 0, fringeCount * repeats, fringeCount, 0, 0})
            I32(w);
        for (float f : {x0, y0, x1, y0, x1, y1, x0, y1})
            F32(f);
        for (int32_t r = 0; r < repeats; ++r)
            for (int32_t i : {0, 1, third, 0, 2, 3})
                I32(i);
        if (fringeCount == 0) return;
        for (int32_t r = 0; r < repeats; ++r)
            for (int32_t i : {0, 1, 1, 2, 2, 3, 3, 0})
                I32(i);
        for (float f : {-fringe, -fringe, fringe, -fringe, fringe, fringe, -fringe, fringe})
            F32(f);
    }
    // A bitmap resource; its data, alpha and colour-table runs are padded together.
    void Bitmap(int32_t id, int32_t type, int32_t w, int32_t h, const std::vector<uint8_t>& data,
                const std::vector<uint8_t>& alpha)
    {
        for (int32_t v : {2, id, type, w, h, int32_t(data.size()), int32_t(alpha.size()), 0})
            I32(v);
        bytes.insert(bytes.end(), data.begin(), data.end());
        bytes.insert(bytes.end(), alpha.begin(), alpha.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    // The trailer and one frame of the given items (resource, depth), none of them a mask, no masks; the bounds run
    // from `near` to `side` both ways.
    void OneFrame(float side, const std::vector<int32_t>& resources, float near = 0.0f)
    {
        U32(0);
        I32(1);
        for (float f : {near, side, near, side})
            F32(f);
        for (int32_t w : {0, 0, 0, int32_t(resources.size())})
            I32(w);
        for (int i = 0; i < 4; ++i)
            F32(0);
        for (size_t i = 0; i < resources.size(); ++i)
            Item(resources[i], int32_t(i) + 1, 0, 0);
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
    float farBottom = -1;        // the bottom alone, when not negative
    int32_t maskSide = 20;
};

// 20 × 20 pixels: a red square clipped to its left half by an item of clip depth 3, and a red-to-blue
// gradient square beside it at depth 4, after the clip has ended. One run-length mask.
Block SampleBlock(Damage d = {})
{
    Block b = Block::Version6(d.resourceCount);
    b.Rectangle(1, 0, 0, 400, 400, {1, 0xFF0000FFu}, d.badIndex);
    // u = x × 32768 / 400 − 16384 in gradient space: 0 at the left edge, 1 at the right.
    b.Rectangle(2, 0, 0, 400, 400,
                {2, 0, Word(81.92f), Word(0), Word(-16384), Word(0), Word(0), Word(0), 0, 0, 0, 2, 0, 0xFF0000FFu, 255,
                 0xFFFF0000u});
    b.Rectangle(3, 0, 0, 200, 400, {1, 0xFFFFFFFFu});
    b.U32(0);
    b.I32(d.frameCount);
    for (float f : {0.0f, d.farEdge, 0.0f, d.farBottom < 0 ? d.farEdge : d.farBottom})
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

TEST_F(VectorSprite, TheCullingRadiusIsASinglePrecisionRootOfTheFarthestCorner)
{
    // 6437² + 6438² is 9103.99…² in double precision; its single-precision root is 9104, as for every sprite.
    Damage far;
    far.farEdge = 6437 * 20.0f;
    far.farBottom = 6438 * 20.0f;
    CSprite* s = Sprite_Data(Add(SampleBlock(far).bytes));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_BBoxRight, 6437);
    ASSERT_EQ(s->m_BBoxBottom, 6438);
    EXPECT_EQ(s->m_CullRadius, 9104);
}

// Shapes drawn round their data origin reach left of and above the image's box: a new origin keeps the culling
// radius to the farthest corner of the shapes' bounds, as the file gave it, so a sprite still showing at the view's
// edge is drawn.
TEST_F(VectorSprite, ANewOriginKeepsTheRadiusToTheFarthestCornerOfTheShapes)
{
    // A red square from -10 to 10 pixels, with no masks: the image's box runs from 0 to 10.
    Block b = Block::Version6(1);
    b.Rectangle(1, -200, -200, 200, 200, {1, 0xFF0000FFu});
    b.OneFrame(200.0f, {0}, -200.0f);
    ASSERT_TRUE(Fixture::WriteFile((folder / "centred.zvs").string(), b.bytes));
    CSprite* s = Sprite_Data(Sprite_Add("centred.zvs", 1, false, false, false, true, 5, 5));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_BBoxLeft, -10);
    const int32_t radius = s->m_CullRadius;
    EXPECT_EQ(radius, 21) << "from the origin to the corner at (-10, -10)";
    // What sprite_set_offset does, here to the origin the sprite has.
    s->m_XOrigin = s->m_YOrigin = 5;
    s->ComputeCullRadius();
    EXPECT_EQ(s->m_CullRadius, radius);
    s->SetBoundingBoxMode(1);
    s->SetBoundingBoxMode(0);
    EXPECT_EQ(s->m_CullRadius, radius);
    // Placed 10 pixels past the view's right edge, the square still covers the last five columns.
    s->Draw(0, float(kWidth + 10), 20, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_GT(int(Pixel(Pixels(), kWidth - 2, 20) >> 16 & 0xFF), 240);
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

TEST_F(VectorSprite, TheAntiAliasFringeKeepsItsWidthOnScreen)
{
    // Stops of one colour: the gradient square draws the same red as the solid one.
    const std::vector<uint32_t> solid = {1, 0xFF0000FFu};
    const std::vector<uint32_t> gradient = {2, 0, Word(1), 0, 0, 0, Word(1), 0, 0, 0, 0, 2, 0, 0xFF0000FFu, 255, 0xFF0000FFu};
    struct Case
    {
        const char* name;
        std::vector<uint32_t> style;
        int32_t zoom;
        bool antiAlias;
        float level;
        int32_t fringePixels;
    } cases[] = {
        {"solid fill", solid, 1, true, 1.0f, 2},
        {"a view at twice the scale", solid, 2, true, 1.0f, 2},
        {"half the level", solid, 1, true, 0.5f, 1},
        {"gradient fill", gradient, 1, true, 1.0f, 2},
        {"anti-aliasing off", solid, 1, false, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Block b = Block::Version6(1);
        b.Rectangle(1, 0, 0, 400, 400, c.style, 2, 1.0f);
        b.OneFrame(400, {0});
        CSprite* s = Sprite_Data(Add(b.bytes));
        ASSERT_NE(s, nullptr);
        g_VectorAntiAlias = c.antiAlias;
        g_VectorAntiAliasLevel = c.level;
        Graphics_SetViewProjection(0, 0, float(kWidth / c.zoom), float(kHeight / c.zoom), 0);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0);
        s->DrawSimple(0, 10, 10);
        const std::vector<uint32_t> p = Pixels();
        g_VectorAntiAlias = false;
        g_VectorAntiAliasLevel = 1.0f;
        const int32_t edge = 30 * c.zoom, row = 20 * c.zoom;
        auto red = [&](int32_t x) { return int(Pixel(p, x, row) >> 16 & 0xFF); };
        EXPECT_GT(red(edge - 1), 240) << "inside the fill";
        int32_t previous = 255;
        for (int32_t k = 0; k < c.fringePixels; ++k)
        {
            EXPECT_GT(red(edge + k), 20) << "fringe pixel " << k;
            EXPECT_LT(red(edge + k), previous - 40) << "fringe pixel " << k << " fades outwards";
            previous = red(edge + k);
        }
        EXPECT_LT(red(edge + c.fringePixels), 12) << "past the fringe";
        Sprite_Delete(Sprite_Count() - 1);
    }
}

TEST_F(VectorSprite, AMeshOfMoreTrianglesOrFringeEdgesThanOneBatchHoldsIsDrawnWhole)
{
    // 22,000 triangles are 66,000 vertices and 44,000 fringe edges 264,000: each list is more than one batch.
    struct Case
    {
        const char* name;
        int32_t repeats;
    } cases[] = {{"two triangles", 1}, {"the triangles listed 11,000 times", 11000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Block b = Block::Version6(1);
        b.Rectangle(1, 0, 0, 400, 400, {1, 0xFF0000FFu}, 2, 1.0f, c.repeats);
        b.OneFrame(400, {0});
        CSprite* s = Sprite_Data(Add(b.bytes));
        ASSERT_NE(s, nullptr);
        g_VectorAntiAlias = true;
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0);
        s->DrawSimple(0, 10, 10);
        const std::vector<uint32_t> p = Pixels();
        g_VectorAntiAlias = false;
        auto red = [&](int32_t x) { return int(Pixel(p, x, 20) >> 16 & 0xFF); };
        EXPECT_GT(red(20), 240) << "inside the fill";
        EXPECT_GT(red(30), 20) << "the fringe";
        EXPECT_LT(red(32), 12) << "past the fringe";
        Sprite_Delete(Sprite_Count() - 1);
    }
}

TEST_F(VectorSprite, AJpegBitmapTakesItsAlphaFromTheInflatedRun)
{
    // A white 4 × 4 JPEG whose two right columns are transparent in the alpha run.
    const std::vector<uint8_t> jpeg = ImageFixtures::EncodeJpeg(4, 4, 3, JCS_RGB, std::vector<uint8_t>(48, 255));
    std::vector<uint8_t> alpha;
    for (int i = 0; i < 16; ++i)
        alpha.push_back(i % 4 < 2 ? 255 : 0);
    auto deflate = [](const std::vector<uint8_t>& raw)
    {
        std::vector<uint8_t> out(compressBound(uLong(raw.size())));
        uLongf size = uLongf(out.size());
        compress(out.data(), &size, raw.data(), uLong(raw.size()));
        out.resize(size);
        return out;
    };
    // The run's bytes for the pixels, flushed, then `more` MiB of zeros (or, with `damaged`, bytes that are no
    // deflate data at all) after them.
    auto followed = [&alpha](int32_t more, bool damaged)
    {
        z_stream z{};
        deflateInit(&z, 9);
        std::vector<uint8_t> out, area(1 << 16);
        const std::vector<uint8_t> zeros(1 << 20, 0);
        auto pump = [&](const std::vector<uint8_t>& in, int flush)
        {
            z.next_in = const_cast<uint8_t*>(in.data());
            z.avail_in = uInt(in.size());
            do
            {
                z.next_out = area.data();
                z.avail_out = uInt(area.size());
                ::deflate(&z, flush);
                out.insert(out.end(), area.data(), area.data() + (area.size() - z.avail_out));
            } while (z.avail_out == 0);
        };
        pump(alpha, Z_SYNC_FLUSH);
        for (int32_t i = 0; i < more; ++i)
            pump(zeros, Z_NO_FLUSH);
        pump({}, Z_FINISH);
        deflateEnd(&z);
        if (damaged) out.insert(out.end() - 4, 64, 0xFF);
        return out;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> alpha;
        bool rightTransparent;
    } cases[] = {
        {"an alpha byte a pixel", deflate(alpha), true},
        {"a damaged run leaves it opaque", {0x78, 0x9C, 1, 2, 3, 4, 5}, false},
        {"a run short of the pixels leaves it opaque", deflate({255, 255, 0, 0, 255, 255, 0, 0}), false},
        // Only the bytes for the pixels are inflated: a run that goes on past the inflation cap, or is damaged
        // after them, still gives them their alpha.
        {"a run that goes on past the cap", followed(int32_t(STREAM_INFLATE_LIMIT >> 20) + 1, false), true},
        {"a run damaged after the pixels' bytes", followed(1, true), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Block b = Block::Version6(2);
        b.Bitmap(7, 2, 4, 4, jpeg, c.alpha);
        // A clamped bitmap fill: 400 twips span the 4 texels.
        b.Rectangle(1, 0, 0, 400, 400, {3, 1, 7, Word(0.01f), 0, 0, 0, Word(0.01f), 0, 0, 0, 0});
        b.OneFrame(400, {1});
        CSprite* s = Sprite_Data(Add(b.bytes));
        ASSERT_NE(s, nullptr);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0);
        s->DrawSimple(0, 10, 10);
        const std::vector<uint32_t> p = Pixels();
        EXPECT_GT(int(Pixel(p, 12, 20) & 0xFF), 240) << "left half";
        if (c.rightTransparent) EXPECT_LT(int(Pixel(p, 27, 20) & 0xFF), 12) << "right half";
        else EXPECT_GT(int(Pixel(p, 27, 20) & 0xFF), 240) << "right half";
        Sprite_Delete(Sprite_Count() - 1);
    }
}

// A JPEG bitmap of type 0 leaves its tables to the block, which holds them once for every such bitmap: the
// picture is decoded with them and fills its shape.
TEST_F(VectorSprite, AJpegBitmapIsDecodedWithTheBlocksSharedTables)
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < 16; ++i)
        samples.insert(samples.end(), {230, 20, 30});
    const ImageFixtures::JpegPair pair = ImageFixtures::EncodeJpegAbbreviated(4, 4, samples);
    Block b;
    b.U32(0x80000000u | uint32_t(pair.tables.size()));
    b.I32(6);
    b.bytes.insert(b.bytes.end(), pair.tables.begin(), pair.tables.end());
    while (b.bytes.size() % 4 != 0)
        b.bytes.push_back(0);
    b.U32(2);
    b.Bitmap(7, 0, 4, 4, pair.image, {});
    b.Rectangle(1, 0, 0, 400, 400, {3, 1, 7, Word(0.01f), 0, 0, 0, Word(0.01f), 0, 0, 0, 0});
    b.OneFrame(400, {1});
    CSprite* s = Sprite_Data(Add(b.bytes));
    ASSERT_NE(s, nullptr);
    FlushVertexBatch();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0);
    s->DrawSimple(0, 10, 10);
    const uint32_t pixel = Pixel(Pixels(), 20, 20);
    EXPECT_GT(int(pixel >> 16 & 0xFF), 200) << std::hex << pixel;
    EXPECT_LT(int(pixel >> 8 & 0xFF), 60) << std::hex << pixel;
}

// A bitmap fill names the latest resource before its shape that has its id; an id given only later names none.
TEST(VectorSpriteBlock, ABitmapFillNamesTheLatestEarlierResourceOfItsId)
{
    Block b = Block::Version6(7);
    // Bitmaps of a kind that is not decoded: they keep their ids and no texture.
    b.Bitmap(5, 10, 1, 1, {}, {});
    b.Bitmap(7, 10, 1, 1, {}, {});
    b.Bitmap(5, 10, 1, 1, {}, {});
    for (int32_t id : {5, 7, 9})
        b.Rectangle(10 + id, 0, 0, 400, 400, {3, 1, uint32_t(id), Word(0.01f), 0, 0, 0, Word(0.01f), 0, 0, 0, 0});
    b.Bitmap(9, 10, 1, 1, {}, {});
    b.OneFrame(400, {3});
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadVector(b.bytes.data(), uint32_t(b.bytes.size()), 0, 0));
    const std::vector<VectorResource>& resources = sprite.m_pVectorResources->list;
    ASSERT_EQ(resources.size(), 7u);
    for (const auto& [shape, named] : {std::pair{3, 2}, std::pair{4, 1}, std::pair{5, -1}})
        EXPECT_EQ(resources[size_t(shape)].subShapes.at(0).styles.at(0).bitmapResource, named) << "shape " << shape;
}

// A mask whose clip depth ends before the next item's depth stops clipping there even when a later mask, whose clip
// depth reaches further, lies above it on the stack: the item is clipped by the later mask alone.
TEST_F(VectorSprite, AMaskEndsAtItsClipDepthUnderALaterMaskThatReachesFurther)
{
    // Masks over the left half (depth 1, clip 5) and the right three quarters (depth 2, clip 10), then a red
    // square at depth 7, which only the second mask still clips.
    Block b = Block::Version6(3);
    b.Rectangle(1, 0, 0, 200, 400, {1, 0xFFFFFFFFu});
    b.Rectangle(2, 100, 0, 400, 400, {1, 0xFFFFFFFFu});
    b.Rectangle(3, 0, 0, 400, 400, {1, 0xFF0000FFu});
    b.U32(0);
    b.I32(1);
    for (float f : {0.0f, 400.0f, 0.0f, 400.0f})
        b.F32(f);
    for (int32_t w : {0, 0, 0, 3})
        b.I32(w);
    for (int i = 0; i < 4; ++i)
        b.F32(0);
    b.Item(0, 1, 5, 0);
    b.Item(1, 2, 10, 0);
    b.Item(2, 7, 0, 0);
    CSprite* s = Sprite_Data(Add(b.bytes));
    ASSERT_NE(s, nullptr);
    s->DrawSimple(0, 10, 10);
    const std::vector<uint32_t> p = Pixels();
    auto red = [&](int32_t x) { return int(Pixel(p, x, 20) >> 16 & 0xFF); };
    EXPECT_LT(red(12), 12) << "under the first mask alone";
    EXPECT_GT(red(17), 240) << "under both masks";
    EXPECT_GT(red(25), 240) << "under the second mask alone";
    EXPECT_LT(red(35), 12) << "outside both";
}

// A bitmap or gradient fill whose texture the device refuses (a side past its largest, made at first use) has
// nothing to show and draws nothing, where it drew as a white shape.
TEST_F(VectorSprite, AFillWhoseTextureTheDeviceRefusesDrawsNothing)
{
    const std::vector<uint8_t> jpeg = ImageFixtures::EncodeJpeg(4, 4, 3, JCS_RGB, std::vector<uint8_t>(48, 255));
    struct Case
    {
        const char* name;
        bool bitmap;
        int32_t largestSide;
    } cases[] = {
        {"a bitmap fill", true, 2},
        {"a gradient fill", false, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Block b = Block::Version6(2);
        b.Bitmap(7, 2, 4, 4, jpeg, {});
        if (c.bitmap)
            b.Rectangle(1, 0, 0, 400, 400, {3, 1, 7, Word(0.01f), 0, 0, 0, Word(0.01f), 0, 0, 0, 0});
        else
            b.Rectangle(1, 0, 0, 400, 400,
                        {2, 0, Word(81.92f), Word(0), Word(-16384), Word(0), Word(0), Word(0), 0, 0, 0, 2, 0,
                         0xFF0000FFu, 255, 0xFFFF0000u});
        b.OneFrame(400, {1});
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0);
        {
            // Reading the target back takes a texture of the screen's size.
            const OnDemandTexturesUpTo onDemand(c.largestSide);
            CSprite* s = Sprite_Data(Add(b.bytes));
            ASSERT_NE(s, nullptr);
            s->DrawSimple(0, 10, 10);
            FlushVertexBatch();
        }
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Pixel(p, 12, 20), 0xFF000000u);
        EXPECT_EQ(Pixel(p, 27, 20), 0xFF000000u);
        Sprite_Delete(Sprite_Count() - 1);
    }
}

// A frame may stack many masks: each item finds the masks that end before it without walking all the others. Here
// 100,000 masks that draw nothing all reach past the items beside them and end before a red square, which they no
// longer clip.
TEST_F(VectorSprite, ManyStackedMasksEndBeforeTheItemPastTheirClipDepth)
{
    constexpr int32_t kMasks = 100000;
    Block b = Block::Version6(1);
    b.Rectangle(1, 0, 0, 400, 400, {1, 0xFF0000FFu});
    b.U32(0);
    b.I32(1);
    for (float f : {0.0f, 400.0f, 0.0f, 400.0f})
        b.F32(f);
    for (int32_t w : {0, 0, 0, kMasks + 1})
        b.I32(w);
    for (int i = 0; i < 4; ++i)
        b.F32(0);
    for (int32_t i = 1; i <= kMasks; ++i)
        b.Item(-1, i, kMasks + 1, 0);
    b.Item(0, kMasks + 2, 0, 0);
    CSprite s;
    ASSERT_TRUE(s.LoadVector(b.bytes.data(), uint32_t(b.bytes.size()), 0, 0));
    s.DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_GT(int(Pixel(p, 20, 20) >> 16 & 0xFF), 240);
    EXPECT_EQ(RenderStateCache::GetRenderState(GRS_STENCILENABLE), 0u);
}

// The textures a block makes for its gradients and bitmaps are held, all together, to the pixels of one largest
// image: a few megabytes of radial gradients, each 48 bytes standing for a 64 × 64 texture, must not make a
// gigabyte of them. The block fails before any gradient texture is made.
TEST(VectorSpriteBlock, GradientAndBitmapTexturesTogetherKeepWithinOneLargestImage)
{
    const int32_t fill = int32_t(kImageMaxPixels / (64 * 64));
    struct Case
    {
        const char* name;
        int32_t radials;
        bool pixelAfter;
    } cases[] = {{"one radial gradient too many", fill + 1, false}, {"a 1 × 1 bitmap after them", fill, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Block b = Block::Version6(c.pixelAfter ? 2 : 1);
        for (int32_t w : {1, 1, 0, 0, 0, 0, 1, c.radials, 0, 0})
            b.I32(w);
        for (int32_t i = 0; i < c.radials; ++i)
            for (int32_t w : {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                b.I32(w);
        if (c.pixelAfter) b.Bitmap(7, 6, 1, 1, {255, 0, 0, 255}, {});
        b.OneFrame(400, {});
        const int32_t before = Texture_GetCount();
        CSprite sprite;
        EXPECT_FALSE(sprite.LoadVector(b.bytes.data(), uint32_t(b.bytes.size()), 0, 0));
        EXPECT_EQ(Texture_GetCount(), before);
    }
}

// Every JPEG bitmap of type 0 is decoded with the block's shared tables in front of it: tables of a few megabytes
// before thousands of such bitmaps would be copied and scanned for each, minutes for a block of a few megabytes.
// The tables handed to the decoder are held to 64 MiB in all; past that the block fails.
TEST(VectorSpriteBlock, SharedJpegTablesHandedToTheDecoderKeepWithin64MiB)
{
    constexpr uint32_t kTables = 4u << 20;
    constexpr int32_t kBitmaps = 17;
    Block b;
    b.U32(0x80000000u | kTables);
    b.I32(6);
    b.bytes.push_back(0xFF);
    b.bytes.push_back(0xD8);
    b.bytes.resize(b.bytes.size() + kTables - 2, 0);
    b.U32(kBitmaps);
    for (int32_t i = 0; i < kBitmaps; ++i)
        b.Bitmap(i, 0, 1, 1, {0xFF, 0xD8, 0xFF, 0xD9}, {});
    b.OneFrame(400, {});
    CSprite sprite;
    EXPECT_FALSE(sprite.LoadVector(b.bytes.data(), uint32_t(b.bytes.size()), 0, 0));
}

// A gradient's texture looks each texel's stop up among all the stops: a radial gradient of a million stops, all
// but the last at 0, is made in one walk of them, not one for each of its 4096 texels.
TEST_F(VectorSprite, ARadialGradientOfAMillionStopsIsMadeInOneWalkOfThem)
{
    constexpr int32_t kStops = 1000000;
    Block b = Block::Version6(1);
    for (int32_t w : {1, 1, 0, 0, 0, 0, 1, 1, 0, 0})
        b.I32(w);
    for (int32_t w : {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, kStops})
        b.I32(w);
    for (int32_t i = 0; i < kStops; ++i)
    {
        b.I32(i + 1 < kStops ? 0 : 255);
        b.U32(i + 1 < kStops ? 0xFF0000FFu : 0xFFFF0000u);
    }
    b.OneFrame(400, {});
    CSprite s;
    ASSERT_TRUE(s.LoadVector(b.bytes.data(), uint32_t(b.bytes.size()), 0, 0));
    const VectorStyle& style = s.m_pVectorResources->list.at(0).subShapes.at(0).styles.at(0);
    uint32_t* texels = static_cast<uint32_t*>(
        Graphics_ReadTexturePixels(Texture_GetDeviceTexture(style.texture), 0, 31, 64, 1));
    ASSERT_NE(texels, nullptr);
    for (int32_t j : {31, 40, 50, 62})
    {
        const int32_t position = int32_t(std::floor(float(j - 31) / 31.0f * 255.0f));
        EXPECT_EQ(texels[j], VectorGradient_ColourAt(&style, position)) << "texel " << j;
    }
    EXPECT_EQ(texels[31], 0xFFFF0000u) << "the centre is the first colour";
    MemoryManager::Free(texels);
    // Stops out of order: every texel of a linear gradient is still the colour at its position.
    VectorStyle linear;
    linear.stops = {{100, 0xFFFF0000u}, {50, 0xFF00FF00u}, {200, 0xFF0000FFu}, {150, 0x80FFFFFFu}, {200, 0xFF000000u}};
    VectorGradient_CreateTexture(&linear);
    texels = static_cast<uint32_t*>(Graphics_ReadTexturePixels(Texture_GetDeviceTexture(linear.texture), 0, 0, 256, 1));
    ASSERT_NE(texels, nullptr);
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_EQ(texels[i], VectorGradient_ColourAt(&linear, i)) << "texel " << i;
    MemoryManager::Free(texels);
    Texture_Free(linear.texture);
}

// Vertex indices are 16 bits: a mesh that lists more than 65,536 vertices draws with the first 65,536, which are
// all its triangles can name, and the sprite loads.
TEST_F(VectorSprite, AMeshOfMoreVerticesThanItsIndicesReachDrawsWithTheFirst65536)
{
    constexpr int32_t kVertices = 65537;
    Block b = Block::Version6(1);
    for (int32_t w : {1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, int32_t(0xFF0000FFu)})
        b.I32(w);
    for (int32_t w : {0, 0, -1, kVertices, 0, 2, 0, 0, 0, 0, 0, 0})
        b.I32(w);
    for (float f : {0.0f, 0.0f, 400.0f, 0.0f, 400.0f, 400.0f, 0.0f, 400.0f})
        b.F32(f);
    for (int32_t i = 4; i < kVertices; ++i)
    {
        b.F32(0);
        b.F32(0);
    }
    for (int32_t i : {0, 1, 2, 0, 2, 3})
        b.I32(i);
    b.OneFrame(400, {0});
    const int32_t index = Add(b.bytes);
    ASSERT_GE(index, 0);
    Sprite_Data(index)->DrawSimple(0, 10, 10);
    EXPECT_GT(int(Pixel(Pixels(), 20, 20) >> 16 & 0xFF), 240);
}
