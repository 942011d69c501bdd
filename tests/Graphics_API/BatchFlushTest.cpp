// The vertex batcher: which requests share a draw call, and that every vertex method draws the same.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"

#include "Host/D3D9/D3D9.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// Drives the vertex batcher through raw reservations and through the drawing calls, then checks
// draw counts and pixels read back. Each TEST_P runs once per vertex method 0, 1 and 2, which
// SetUp selects. Vertices written through the pointer from AllocBatchVertices wait in an open
// batch until a differing request, a changed state, a flush or ReadBack draws them, so counters
// are read only after one of the last two. The closing test does not depend on the method and uses
// the plain texture fixture.
class BatchFlushTest : public TextureDrawFixture, public ::testing::WithParamInterface<int32_t>
{
protected:
    void SetUp() override
    {
        TextureDrawFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it is tested again here
        // before the batcher and textures are touched.
        if (IsSkipped()) return;
        Batch_SetMethod(GetParam());
        // The two textures have the same size and settings, so only their identity can split a
        // batch.
        m_TextureA = Texture_Create(4, 4, false);
        m_TextureB = Texture_Create(4, 4, false);
    }

    // Reserves count vertices and fills them with degenerate positions (nothing visible).
    void Reserve(int32_t kind, DeviceTexture* texture, uint32_t format, int32_t count)
    {
        // The assertion below leaves only this helper when it fails; the calling test goes on.
        void* v = AllocBatchVertices(kind, texture, format, count);
        ASSERT_NE(v, nullptr);
        std::memset(v, 0, static_cast<size_t>(Batch_VertexSize(Batch_FormatCode(format))) * count);
    }

    // The device's count runs on across cases and tests, so callers take a reading first and
    // subtract it.
    uint64_t DeviceDraws()
    {
        D3D9HostStats stats{};
        D3D9Host_GetStats(g_pD3DDevice, &stats);
        return stats.drawCalls;
    }

    int32_t m_TextureA = -1;
    int32_t m_TextureB = -1;
};

struct BatchRequest
{
    int32_t kind;
    // A number stands in for the texture because the real ones exist only after SetUp; the loop
    // turns it into a device texture.
    int texture; // 0 none, 1 A, 2 B
    uint32_t format;
    int32_t count;
};

struct FlushCase
{
    const char* name;
    std::vector<BatchRequest> requests;
    // Compared with both the batcher's own count and the device's.
    int32_t draws;
};

TEST_P(BatchFlushTest, FlushesExactlyOnAChangeOfKindTextureOrFormat)
{
    // Requests join only the batch that is open. In "kind changes" the third request equals the
    // first but comes after a line batch, so it starts a third draw. Strips and fans (3, 5 and 6)
    // stay apart even when alike, because a joined strip or fan would connect its shapes with
    // extra primitives.
    const FlushCase cases[] = {
        {"two quads alike", {{4, 1, 24, 6}, {4, 1, 24, 6}}, 1},
        {"many shapes alike", {{4, 0, 24, 6}, {4, 0, 24, 3}, {4, 0, 24, 6}, {4, 0, 24, 3}}, 1},
        {"points and lines alike", {{1, 0, 16, 1}, {1, 0, 16, 1}, {2, 0, 16, 2}, {2, 0, 16, 2}}, 2},
        {"kind changes", {{4, 1, 24, 6}, {2, 1, 24, 2}, {4, 1, 24, 6}}, 3},
        {"texture changes", {{4, 1, 24, 6}, {4, 2, 24, 6}, {4, 0, 24, 6}}, 3},
        {"format changes", {{4, 0, 16, 3}, {4, 0, 24, 3}, {4, 0, 36, 3}}, 3},
        {"fans never append", {{6, 0, 16, 4}, {6, 0, 16, 4}}, 2},
        {"strips never append", {{3, 0, 16, 5}, {3, 0, 16, 5}, {5, 0, 16, 4}, {5, 0, 16, 4}}, 4},
    };
    for (const FlushCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Flushing comes before both counts start, or a batch left open earlier would be charged
        // to this case.
        FlushVertexBatch();
        Batch_ResetDrawCalls();
        const uint64_t before = DeviceDraws();
        for (const BatchRequest& r : c.requests)
        {
            DeviceTexture* texture =
                r.texture == 0 ? nullptr : Texture_GetDeviceTexture(r.texture == 1 ? m_TextureA : m_TextureB);
            Reserve(r.kind, texture, r.format, r.count);
        }
        // The last batch of a case is still open here; without this flush each count would be one
        // short.
        FlushVertexBatch();
        EXPECT_EQ(Batch_GetDrawCalls(), c.draws);
        EXPECT_EQ(DeviceDraws() - before, static_cast<uint64_t>(c.draws));
    }
}

TEST_P(BatchFlushTest, AStateChangeDrawsTheOpenBatchUnderTheOldState)
{
    // The colour here is ARGB, so this is opaque blue, while Draw_SetColour below takes red in the
    // low byte.
    ClearTo(0xFF0000FFu);
    Batch_ResetDrawCalls();
    Draw_SetColour(0x0000FF); // red
    Draw_SetAlpha(0.5);
    Graphics_SetBlendMode(0);
    Draw_Rectangle(2, 2, 10, 10, false);
    Graphics_SetBlendMode(1); // additive: source alpha, one
    Draw_Rectangle(20, 2, 30, 10, false);
    // A state set and set back within one batch costs nothing.
    Graphics_SetBlendMode(0);
    // The blend mode is again what the open batch was begun with, so the third rectangle joins the
    // second: three rectangles, two draws.
    Graphics_SetBlendMode(1);
    Draw_Rectangle(40, 2, 50, 10, false);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(Batch_GetDrawCalls(), 2);
    const uint32_t normal = At(p, 5, 5), added = At(p, 25, 5);
    // Half alpha over blue gives red 255 * 0.5 and blue 255 * 0.5, both 127.5; the tolerance of 1
    // covers rounding either way.
    EXPECT_NEAR(static_cast<int>(normal >> 16 & 0xFF), 127, 1) << std::hex << normal;
    EXPECT_NEAR(static_cast<int>(normal & 0xFF), 128, 1) << std::hex << normal;
    EXPECT_NEAR(static_cast<int>(added >> 16 & 0xFF), 127, 1) << std::hex << added;
    // Additive blending keeps the whole destination, so blue stays at 255 while half the red is
    // added.
    EXPECT_EQ(added & 0xFF, 0xFFu) << std::hex << added;
    EXPECT_EQ(At(p, 45, 5), added);
    Graphics_SetBlendMode(0);
}

TEST_P(BatchFlushTest, TwoQuadsAreOneDrawOfTwelveVertices)
{
    Batch_ResetFrame();
    Batch_ResetDrawCalls();
    Draw_SetColour(0x0000FF);
    Draw_Rectangle(2, 2, 10, 10, false);
    Draw_Rectangle(20, 2, 30, 10, false);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(Batch_GetDrawCalls(), 1);
    // Two quads of six list vertices are 12 vertices, and 12 / 3 = 4 triangles.
    EXPECT_EQ(Batch_GetTriangles(), 4);
    EXPECT_EQ(At(p, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(At(p, 25, 5), 0xFFFF0000u);
}

TEST_P(BatchFlushTest, ABatchWithoutAWholePrimitiveIsClosedAndLeavesNothingBehind)
{
    Batch_ResetDrawCalls();
    // Two vertices of a triangle list make 2 / 3 = 0 whole triangles, so the flush has nothing to
    // draw.
    auto* stray = static_cast<VertexPosColourUV*>(AllocBatchVertices(4, nullptr, 24, 2));
    ASSERT_NE(stray, nullptr);
    stray[0] = {0, 0, 0, 0xFFFFFFFFu, 0, 0};
    // If these two white corners leaked into the next batch, they would form a wide triangle with
    // the rectangle's first vertex and light the rows above it, which are checked for black below.
    stray[1] = {64, 0, 0, 0xFFFFFFFFu, 0, 0};
    FlushVertexBatch();
    EXPECT_EQ(Batch_GetDrawCalls(), 0);

    Draw_SetColour(0x0000FF);
    Draw_Rectangle(10, 10, 20, 20, false);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(Batch_GetDrawCalls(), 1);
    EXPECT_TRUE(PixelsEqual(p, kWidth, 10, 10, 20, 20, 0xFFFF0000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 63, 9, 0xFF000000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 21, 10, 63, 47, 0xFF000000u));
}

TEST_P(BatchFlushTest, ReturnedVerticesAreNotDrawnAndTheNextRequestFollowsOn)
{
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(4, nullptr, 24, 6));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, 0, 0xFFFF0000u, 0, 0};
    v[1] = {10, 0, 0, 0xFFFF0000u, 0, 0};
    v[2] = {0, 10, 0, 0xFFFF0000u, 0, 0};
    // Gives back the unfilled tail: 6 reserved less 3 leaves the red triangle, and the next
    // request starts at the fourth vertex. Otherwise three vertices that were never written would
    // be drawn.
    ReturnBatchVertices(3);
    auto* w = static_cast<VertexPosColourUV*>(AllocBatchVertices(4, nullptr, 24, 3));
    ASSERT_NE(w, nullptr);
    w[0] = {30, 30, 0, 0xFF00FF00u, 0, 0};
    w[1] = {40, 30, 0, 0xFF00FF00u, 0, 0};
    w[2] = {30, 40, 0, 0xFF00FF00u, 0, 0};
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(At(p, 32, 32), 0xFF00FF00u);
    // This pixel lies between the two triangles and would be lit if vertices of one were joined
    // with the other.
    EXPECT_EQ(At(p, 20, 20), 0xFF000000u);
}

TEST_P(BatchFlushTest, TheLargestRequestGrowsTheBufferAndDrawsEveryVertex)
{
    const int32_t count = Batch_GetMaxVertices();
    EXPECT_EQ(count, 65536);
    // One vertex past the limit is refused with null, and the full request after it must still
    // succeed.
    EXPECT_EQ(AllocBatchVertices(4, nullptr, 36, count + 1), nullptr);
    auto* v = static_cast<VertexPosNormalColourUV*>(AllocBatchVertices(4, nullptr, 36, count));
    ASSERT_NE(v, nullptr);
    // Zeroed vertices collapse every triangle not set below into a single point, so only the first
    // and last show.
    std::memset(v, 0, sizeof(*v) * count);
    auto corner = [](float x, float y) { return VertexPosNormalColourUV{x, y, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0}; };
    v[0] = corner(0, 0);
    v[1] = corner(10, 0);
    v[2] = corner(0, 10);
    // The last whole triangle lies at the end of the 65536 vertices (65535 of them make whole triangles).
    v[65532] = corner(50, 30);
    // 65535 / 3 = 21845 triangles, the last starting at 21844 * 3 = 65532; vertex 65535 is left
    // over.
    v[65533] = corner(60, 30);
    v[65534] = corner(50, 40);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_EQ(At(p, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(p, 52, 32), 0xFFFFFFFFu);
    EXPECT_EQ(At(p, 30, 20), 0xFF000000u);
}

// A request of a kind outside 1 to 6 (an unchecked vertex_submit passes any) is a point list: its vertices are
// drawn as points, and the batch after it draws its own vertices alone.
TEST_P(BatchFlushTest, AnUnknownKindIsDrawnAsPointsAndLeavesTheNextBatchAlone)
{
    for (const int32_t kind : {-1, 0, 9, -100})
    {
        SCOPED_TRACE(kind);
        // Clears what the previous kind drew, since the lit pixels are counted over the whole
        // target.
        ClearTo(0xFF000000u);
        auto* points = static_cast<VertexPosColourUV*>(AllocBatchVertices(kind, nullptr, 24, 3));
        ASSERT_NE(points, nullptr);
        points[0] = {40.5f, 40.5f, 0, 0xFF0000FFu, 0, 0};
        points[1] = {60.5f, 5.5f, 0, 0xFF0000FFu, 0, 0};
        points[2] = {5.5f, 40.5f, 0, 0xFF0000FFu, 0, 0};
        // Asked for without a flush between, so the change of kind alone has to close the point
        // batch.
        auto* triangle = static_cast<VertexPosColourUV*>(AllocBatchVertices(4, nullptr, 24, 3));
        ASSERT_NE(triangle, nullptr);
        triangle[0] = {0, 0, 0, 0xFFFF0000u, 0, 0};
        triangle[1] = {20, 0, 0, 0xFFFF0000u, 0, 0};
        triangle[2] = {0, 20, 0, 0xFFFF0000u, 0, 0};
        const std::vector<uint32_t> p = ReadBack();
        EXPECT_EQ(At(p, 3, 3), 0xFFFF0000u) << "the triangle";
        for (const auto& [x, y] : {std::pair{40, 40}, std::pair{60, 5}, std::pair{5, 40}})
            EXPECT_EQ(At(p, x, y), 0xFF0000FFu) << "a point at " << x << "," << y;
        int lit = 0;
        for (uint32_t pixel : p)
            lit += pixel != 0xFF000000u;
        // A right triangle with legs of 20 covers about 20 * 21 / 2 = 210 pixels; with 3 points
        // and 25 spare for edges the bound is 238.
        EXPECT_LT(lit, 20 * 21 / 2 + 3 + 25) << "nothing beyond the triangle and the points";
    }
}

INSTANTIATE_TEST_SUITE_P(VertexMethods, BatchFlushTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int32_t>& info)
                         {
                             // The names become part of the test names, so they must be unique and
                             // hold only letters, digits or underscores.
                             return info.param == 0
                                        ? std::string("SingleBuffer")
                                        : (info.param == 1 ? std::string("BufferPool") : std::string("FromMemory"));
                         });
} // namespace

// What each drawn thing costs is counted under the name it had when its drawing began: the thing may be freed,
// its name with it, before that drawing ends (a sprite that an event of its own drawing deletes).
TEST_F(TextureDrawFixture, FrameStatsCountADrawnThingUnderTheNameItBeganWith)
{
    if (IsSkipped()) return;
    FrameStats_Enable(true);
    FrameStats_EnableItems(true);
    {
        auto name = std::make_unique<std::string>("spr_boulder_with_a_long_name");
        // Its destructor at the end of the block ends the drawing, after the name it was given is
        // gone.
        const FrameStatsItem item(name->c_str());
        auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, nullptr, BATCH_FORMAT_POS_COLOUR, 4));
        ASSERT_NE(v, nullptr);
        v[0] = {0, 10, 0, 0xFFFFFFFFu};
        v[1] = {0, 0, 0, 0xFFFFFFFFu};
        v[2] = {10, 10, 0, 0xFFFFFFFFu};
        v[3] = {10, 0, 0, 0xFFFFFFFFu};
        // The text is overwritten, then freed, while its drawing is still open.
        std::fill(name->begin(), name->end(), 'X');
        name.reset();
    }
    // Taken only after the block has closed the item, and before the collection is switched off.
    const auto items = FrameStats_TakeItems();
    FrameStats_EnableItems(false);
    FrameStats_Enable(false);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].first, "spr_boulder_with_a_long_name");
    EXPECT_GT(items[0].second, 0u);
}
