// The legacy 3D primitives and shapes: the vertices they put in the batch, how long primitives are split, and
// the pixels they leave in the back buffer.
#include "tests/Graphics_API/TextureDrawFixture.h"

#include "Files/Base/Textures.h"
#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/D3D_Shapes.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Model.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runner/ChunkReaders.h"
#include "tests/Graphics/ImageEncoders.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <cmath>
#include <memory>

namespace
{
// Both constants are opaque black and white in different words: this one is a device colour as
// read back, alpha on top. The next is an engine colour with no alpha, which Draw_SetAlpha sets
// apart; white reads the same with red and blue exchanged.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhiteEngine = 0xFFFFFF;

// Gives the tests three views of one primitive: the vertices waiting in the open batch (Batched),
// the lists a recorder collects in place of drawing (StartRecording), and the totals after a flush
// (Count). Pixels are read through the base fixture. While a recorder is current the primitives go
// there, so a test that needs both looks at the batch first and records afterwards.
class D3DPrimitiveTest : public TextureDrawFixture
{
protected:
    void TearDown() override
    {
        // The global pointer is cleared before the recorder is freed, so nothing that runs in the
        // base teardown can submit into freed memory. Tests that never recorded have a null
        // m_Recorder and skip this.
        if (m_Recorder != nullptr)
        {
            g_pCurrentRecorder = nullptr;
            GraphicsRecorder_Free(m_Recorder);
        }
        TextureDrawFixture::TearDown();
    }

    // The last n vertices of the open batch of lists of that kind: room for one more is asked for and given
    // back. A request that had to start a new batch means the vertices were not there.
    const VertexPosNormalColourUV* Batched(int32_t kind, int32_t texture, int32_t n)
    {
        // Read before the request below, because a request that does not fit the open batch draws
        // it and raises this count; the comparison afterwards tells the two cases apart.
        const int32_t calls = Batch_GetDrawCalls();
        auto* next = static_cast<VertexPosNormalColourUV*>(
            AllocBatchVertices(kind, Texture_GetDeviceTexture(texture), BATCH_FORMAT_POS_NORMAL_COLOUR_UV, 1));
        if (next == nullptr || Batch_GetDrawCalls() != calls) return nullptr;
        ReturnBatchVertices(1);
        // The spare vertex lies just past the last one written, so going back n gives the oldest
        // of the n. The number is not checked against what the batch holds: the caller must have
        // submitted at least n. The pointer looks into the batch itself, so read it before the
        // next flush.
        return next - n;
    }

    // Records what the primitives submit instead of drawing it.
    GraphicsRecorder* StartRecording()
    {
        // The fixture owns the recorder and holds just one, so call this once in a test. To record
        // several shapes, set triangles.count to 0 between them, as the tests below do.
        m_Recorder = GraphicsRecorder_Create(0, -1);
        g_pCurrentRecorder = m_Recorder;
        return m_Recorder;
    }

    // Triangles and draw calls of what runs in between.
    template <typename F> std::pair<int32_t, int32_t> Count(F draw)
    {
        // Vertices left from earlier work are drawn before the counters are reset, or they would
        // be counted as part of this draw. The triangle total is read as it stands and so relies
        // on the reset, while draw calls are taken as a difference.
        FlushVertexBatch();
        Batch_ResetFrame();
        const int32_t calls = Batch_GetDrawCalls();
        draw();
        // What draw() submitted may still be waiting in the batch; without this flush it would be
        // in neither count.
        FlushVertexBatch();
        return {Batch_GetTriangles(), Batch_GetDrawCalls() - calls};
    }

    // Null until StartRecording; freed in TearDown.
    GraphicsRecorder* m_Recorder = nullptr;
};

::testing::AssertionResult VertexIs(const VertexPosNormalColourUV& v, std::initializer_list<float> position,
                                    std::initializer_list<float> normal, uint32_t colour,
                                    std::initializer_list<float> uv)
{
    // The lists are read by position with no check of their length: position and normal need three
    // values each, uv needs two.
    const float want[8] = {position.begin()[0], position.begin()[1], position.begin()[2], normal.begin()[0],
                           normal.begin()[1],   normal.begin()[2],   uv.begin()[0],       uv.begin()[1]};
    const float got[8] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
    // The colour must match to the bit, since its bit 0 is a mark that the tests look at. The
    // floats may differ by 1e-5, which leaves room for the sines and cosines of the round shapes.
    bool same = v.colour == colour;
    for (int i = 0; i < 8; ++i)
        same = same && std::abs(want[i] - got[i]) <= 1e-5f;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "vertex (" << got[0] << "," << got[1] << "," << got[2] << ") normal ("
                                         << got[3] << "," << got[4] << "," << got[5] << ") colour " << std::hex
                                         << v.colour << std::dec << " uv (" << got[6] << "," << got[7]
                                         << "), expected (" << want[0] << "," << want[1] << "," << want[2]
                                         << ") normal (" << want[3] << "," << want[4] << "," << want[5] << ") colour "
                                         << std::hex << colour << std::dec << " uv (" << want[6] << "," << want[7]
                                         << ")";
}

TEST_F(D3DPrimitiveTest, EachVertexVariantReachesTheBatchWithItsColourWordMarked)
{
    // Engine colour with blue 0x81: its device word has bit 0 set, which a draw-colour vertex clears.
    Draw_SetColour(0x810000);
    Draw_SetAlpha(1.0);
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    D3D_Vertex(1, 2, 3);
    D3D_VertexColour(4, 5, 6, 0x0000FF, 0.5f);
    D3D_VertexTexture(7, 8, 9, 0.25f, 0.75f);
    D3D_VertexTextureColour(1, 1, 1, 0.5f, 2, 0x00FF00, 1.0f);
    D3D_VertexNormal(2, 2, 2, 0, 1, 0);
    D3D_VertexNormalColour(3, 3, 3, 1, 0, 0, 0xFF0000, 0);
    D3D_VertexNormalTexture(4, 4, 4, 0, 0, -1, 3, 4);
    D3D_VertexNormalTextureColour(5, 5, 5, 0, -1, 0, 5, 6, 0x000000, 2.0f);
    // The eight variants give eight vertices, and a list reaches the batch in whole triangles
    // only. This ninth completes the third triangle, and also shows that the draw colour is used
    // again after a vertex with its own colour.
    D3D_Vertex(6, 6, 6);
    D3D_PrimitiveEnd();
    const VertexPosNormalColourUV* v = Batched(PRIM_TRIANGLELIST, -1, 9);
    ASSERT_NE(v, nullptr);
    // The blue 0x81 moves to the low byte and alpha 1 fills the top, giving 0xFF000081; clearing
    // bit 0 leaves 0xFF000080.
    const uint32_t draw = 0xFF000080u;
    EXPECT_TRUE(VertexIs(v[0], {1, 2, 3}, {0, 0, 0}, draw, {0, 0}));
    // Own colours have bit 0 set instead. Red with alpha 0.5 gives 127.5, cut to 0x7F, so
    // 0x7FFF0000 becomes 0x7FFF0001.
    EXPECT_TRUE(VertexIs(v[1], {4, 5, 6}, {0, 0, 0}, 0x7FFF0001u, {0, 0}));
    EXPECT_TRUE(VertexIs(v[2], {7, 8, 9}, {0, 0, 0}, draw, {0.25f, 0.75f}));
    EXPECT_TRUE(VertexIs(v[3], {1, 1, 1}, {0, 0, 0}, 0xFF00FF01u, {0.5f, 2}));
    EXPECT_TRUE(VertexIs(v[4], {2, 2, 2}, {0, 1, 0}, draw, {0, 0}));
    // Blue 0xFF already has bit 0 set, so the mark changes nothing here, and alpha 0 leaves the
    // top byte empty.
    EXPECT_TRUE(VertexIs(v[5], {3, 3, 3}, {1, 0, 0}, 0x000000FFu, {0, 0}));
    EXPECT_TRUE(VertexIs(v[6], {4, 4, 4}, {0, 0, -1}, draw, {3, 4}));
    // Alpha 2 is held to 1, so the top byte is 0xFF and does not overflow; black then shows the
    // mark alone.
    EXPECT_TRUE(VertexIs(v[7], {5, 5, 5}, {0, -1, 0}, 0xFF000001u, {5, 6}));
    EXPECT_TRUE(VertexIs(v[8], {6, 6, 6}, {0, 0, 0}, draw, {0, 0}));
}

TEST_F(D3DPrimitiveTest, ListsReachTheBatchInWholePrimitives)
{
    // A 1000th vertex of a triangle list starts the next list; the two spare vertices after it are no
    // triangle, so the next list in the batch is not shifted by them.
    const auto [triangles, calls] = Count(
        [&]
        {
            D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
            for (int i = 0; i < 1001; ++i)
                D3D_Vertex(float(i), 0, 0);
            D3D_PrimitiveEnd();
            D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
            for (int i = 0; i < 3; ++i)
                D3D_Vertex(float(5000 + i), 0, 0);
            D3D_PrimitiveEnd();
            // 999 vertices of the first list and 3 of the second make 1002. Had the two spare ones
            // been kept, the vertex at index 999 would have x = 999 and not 5000.
            const VertexPosNormalColourUV* v = Batched(PRIM_TRIANGLELIST, -1, 1002);
            // A failed assertion returns from the lambda only; Count still flushes and the checks
            // after it still run.
            ASSERT_NE(v, nullptr);
            for (int i = 0; i < 999; ++i)
                ASSERT_EQ(v[i].x, float(i));
            EXPECT_EQ(v[999].x, 5000.0f) << "vertices 999 and 1000 form no triangle";
        });
    // 333 triangles from the 999 vertices and one from the second list. Both lists have the same
    // kind and texture, so they share one draw call.
    EXPECT_EQ(triangles, 334);
    EXPECT_EQ(calls, 1);
}

// Three corners that are not in one line, with neither begin nor end, so that each case can place
// them inside or outside a primitive.
void OneTriangle()
{
    for (int i = 0; i < 3; ++i)
        D3D_Vertex(float(i), float(i % 2), 0);
}

TEST_F(D3DPrimitiveTest, AnEndFinishesThePrimitive)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*draw)();
        int32_t triangles;
    };
    const Case cases[] = {
        {"a second end",
         []
         {
             D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
             OneTriangle();
             D3D_PrimitiveEnd();
             D3D_PrimitiveEnd();
         },
         1},
        {"vertices after the end, then an end",
         []
         {
             // Three triangles are sent but only the first lies between a begin and an end. The
             // two after it are dropped, and the second end does not draw the first again.
             D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
             OneTriangle();
             D3D_PrimitiveEnd();
             OneTriangle();
             OneTriangle();
             D3D_PrimitiveEnd();
         },
         1},
        // A shape begins and ends its own primitive: the game's vertices after it do not join the shape's last
        // primitive, and the game's end does not draw the shape again.
        {"a block inside the game's primitive",
         []
         {
             // Only the block's own 12 triangles, two for each of six faces, are expected. The
             // triangle sent before it is dropped too, because the block's begin starts a new
             // primitive before the game's has ended.
             D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
             OneTriangle();
             D3D_DrawBlock(0, 0, 0, 10, 10, 10, -1, 1, 1);
             OneTriangle();
             D3D_PrimitiveEnd();
         },
         12},
    };
    for (const Case& c : cases)
    {
        const auto [triangles, calls] = Count(c.draw);
        EXPECT_EQ(triangles, c.triangles) << c.what;
    }

    // Recorded, an end without a begin adds no primitive.
    GraphicsRecorder* r = StartRecording();
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    OneTriangle();
    D3D_PrimitiveEnd();
    OneTriangle();
    D3D_PrimitiveEnd();
    // This count is in vertices, not triangles: 3 is the one triangle that had both a begin and an
    // end.
    EXPECT_EQ(r->triangles.count, 3);
}

TEST_F(D3DPrimitiveTest, LongStripsAndFansAreSplitWithoutBreakingTheShape)
{
    struct Case
    {
        int32_t kind;
        int32_t vertices;
        int32_t triangles;
        int32_t submissions;
    };
    // A strip or fan of n vertices has n - 2 triangles, so 2001 give 1999 however they are split.
    // A piece that did not repeat the two vertices it shares with the piece before would lose two
    // triangles at each join. Lines and points add nothing to the triangle count.
    for (const Case c : {Case{PRIM_TRIANGLESTRIP, 2001, 1999, 3}, Case{PRIM_TRIANGLEFAN, 2001, 1999, 3},
                         Case{PRIM_LINESTRIP, 2001, 0, 3}, Case{PRIM_POINTLIST, 2500, 0, 3}})
    {
        const auto [triangles, calls] = Count(
            [&]
            {
                D3D_PrimitiveBegin(c.kind, -1);
                for (int i = 0; i < c.vertices; ++i)
                    D3D_Vertex(float(i), float(i * i % 7), 0);
                D3D_PrimitiveEnd();
            });
        EXPECT_EQ(triangles, c.triangles) << "kind " << c.kind;
        // For points only the triangle count is compared, not the number of submissions.
        if (c.kind != PRIM_POINTLIST)
        {
            EXPECT_EQ(calls, c.submissions) << "kind " << c.kind;
        }
    }

    // Recorded as lists, the three pieces of a strip give exactly the triangles of the whole strip, in
    // order and with their winding.
    GraphicsRecorder* r = StartRecording();
    D3D_PrimitiveBegin(PRIM_TRIANGLESTRIP, -1);
    // x holds the vertex's index, so each recorded vertex tells which one of the strip it was.
    for (int i = 0; i < 2001; ++i)
        D3D_Vertex(float(i), 0, 0);
    D3D_PrimitiveEnd();
    ASSERT_EQ(r->triangles.count, 1999 * 3);
    for (int k = 0; k < 1999; ++k)
    {
        // Odd triangles of a strip have their first and third vertices exchanged to keep the
        // winding: triangle 0 is 0, 1, 2 and triangle 1 is 3, 2, 1. A piece starting at the wrong
        // parity would turn over every triangle after the join.
        const int a = k % 2 == 0 ? k : k + 2, c = k % 2 == 0 ? k + 2 : k;
        ASSERT_EQ(r->triangles.vertices[3 * k].x, float(a)) << "triangle " << k;
        ASSERT_EQ(r->triangles.vertices[3 * k + 1].x, float(k + 1)) << "triangle " << k;
        ASSERT_EQ(r->triangles.vertices[3 * k + 2].x, float(c)) << "triangle " << k;
    }

    // A fan keeps its centre across the split.
    r->triangles.count = 0;
    D3D_PrimitiveBegin(PRIM_TRIANGLEFAN, -1);
    for (int i = 0; i < 1500; ++i)
        D3D_Vertex(float(i), 0, 0);
    D3D_PrimitiveEnd();
    ASSERT_EQ(r->triangles.count, 1498 * 3);
    // Each triangle is the centre, then two neighbours on the rim. After a split the new piece
    // therefore needs both vertex 0 and the last rim vertex again.
    for (int k = 0; k < 1498; ++k)
    {
        ASSERT_EQ(r->triangles.vertices[3 * k].x, 0.0f) << "triangle " << k;
        ASSERT_EQ(r->triangles.vertices[3 * k + 1].x, float(k + 1)) << "triangle " << k;
        ASSERT_EQ(r->triangles.vertices[3 * k + 2].x, float(k + 2)) << "triangle " << k;
    }
}

TEST_F(D3DPrimitiveTest, AFanFillsItsQuadInTheDrawColourAndOwnColoursStayTheirOwn)
{
    Draw_SetColour(0x0000FF);
    D3D_PrimitiveBegin(PRIM_TRIANGLEFAN, -1);
    D3D_Vertex(10, 10, 0);
    D3D_Vertex(30, 10, 0);
    D3D_Vertex(30, 20, 0);
    D3D_Vertex(10, 20, 0);
    D3D_PrimitiveEnd();
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
    D3D_VertexColour(40, 30, 0, 0x00FF00, 1);
    D3D_VertexColour(60, 30, 0, 0x00FF00, 1);
    D3D_VertexColour(40, 45, 0, 0x00FF00, 1);
    D3D_PrimitiveEnd();
    const std::vector<uint32_t> p = ReadBack();
    // The quad covers 10 to 30 by 10 to 20. The area checked leaves out its outermost pixels, so
    // the result does not hang on how edges are rasterised; the black areas keep their distance as
    // well.
    EXPECT_TRUE(PixelsEqual(p, kWidth, 11, 11, 28, 18, 0xFFFF0000u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 63, 8, kBlack));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 32, 10, 63, 20, kBlack));
    // Bit 0 of the colour word is the lowest bit of blue: the green stays exactly green.
    EXPECT_EQ(At(p, 42, 32), 0xFF00FF01u);
    // Inside the box around the triangle but beyond its slanted side from (60, 30) to (40, 45):
    // 18/20 + 14/15 is greater than 1.
    EXPECT_EQ(At(p, 58, 44), kBlack);
}

TEST_F(D3DPrimitiveTest, ShapesSubmitTheirVertexCounts)
{
    struct Case
    {
        const char* name;
        void (*draw)();
        // With n steps a cylinder's side has 2n triangles and each cap n: 24 steps give 48 + 24 +
        // 24 = 96. Steps are held to 3..128, so 1 step gives 4 * 3 = 12 and 500 give 4 * 128 =
        // 512.
        int32_t triangles;
        // Each fan or strip is a call of its own: a closed cylinder has three, a closed cone two,
        // and an ellipsoid one for each band. The block, made as a list, needs one for all its
        // faces.
        int32_t calls;
    };
    // An ellipsoid has half as many bands as steps, rounded up, so both 8 and 7 steps give 4
    // bands, of 16 and 14 triangles. The last two cases have height but no length, in x and y for
    // the wall and in x and z for the floor; with no direction to take a normal from, they draw
    // nothing.
    const Case cases[] = {
        {"block", [] { D3D_DrawBlock(0, 0, 0, 10, 10, 10, -1, 1, 1); }, 12, 1},
        {"closed cylinder, 24 steps", [] { D3D_DrawCylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, true, 24); }, 96, 3},
        {"open cylinder, 24 steps", [] { D3D_DrawCylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, false, 24); }, 48, 1},
        {"cylinder of 1 step", [] { D3D_DrawCylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, true, 1); }, 12, 3},
        {"cylinder of 500 steps", [] { D3D_DrawCylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, true, 500); }, 512, 3},
        {"closed cone, 10 steps", [] { D3D_DrawCone(0, 0, 0, 10, 10, 10, -1, 1, 1, true, 10); }, 30, 2},
        {"open cone, 10 steps", [] { D3D_DrawCone(0, 0, 0, 10, 10, 10, -1, 1, 1, false, 10); }, 20, 1},
        {"ellipsoid, 8 steps", [] { D3D_DrawEllipsoid(0, 0, 0, 10, 10, 10, -1, 1, 1, 8); }, 4 * 16, 4},
        {"ellipsoid, 7 steps", [] { D3D_DrawEllipsoid(0, 0, 0, 10, 10, 10, -1, 1, 1, 7); }, 4 * 14, 4},
        {"wall", [] { D3D_DrawWall(0, 0, 0, 10, 5, 10, -1, 1, 1); }, 2, 1},
        {"floor", [] { D3D_DrawFloor(0, 0, 0, 10, 5, 10, -1, 1, 1); }, 2, 1},
        {"wall without length", [] { D3D_DrawWall(3, 4, 0, 3, 4, 10, -1, 1, 1); }, 0, 0},
        {"floor without length", [] { D3D_DrawFloor(3, 0, 4, 3, 10, 4, -1, 1, 1); }, 0, 0},
    };
    for (const Case& c : cases)
    {
        const auto [triangles, calls] = Count(c.draw);
        EXPECT_EQ(triangles, c.triangles) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST_F(D3DPrimitiveTest, ShapesTurnRepetitionOnOnlyWhileTheyDraw)
{
    Graphics_SetTextureRepeat(false);
    D3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 1, 1);
    EXPECT_FALSE(Graphics_GetTextureRepeat());
    Graphics_SetTextureRepeat(true);
    // The opposite start: a shape that simply switched repetition off when done would pass the
    // block's check above and fail this one.
    D3D_DrawCone(0, 0, 0, 1, 1, 1, -1, 1, 1, true, 5);
    EXPECT_TRUE(Graphics_GetTextureRepeat());

    // Each stage gets back its own setting, not the first stage's.
    Graphics_SetTextureRepeat(false);
    Graphics_SetTextureRepeatExt(1, true);
    Graphics_SetTextureRepeatExt(6, true);
    D3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, true, 5);
    for (int32_t stage = 0; stage < 8; ++stage)
    {
        const bool on = stage == 1 || stage == 6;
        // The flag and both sampler addresses are compared, since restoring one without the other
        // would leave them disagreeing. In the sampler 0 means repeating and 1 not repeating.
        EXPECT_EQ(g_StageRepeat[stage], on) << "stage " << stage;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, GSS_ADDRESSU), on ? 0u : 1u) << "stage " << stage;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, GSS_ADDRESSV), on ? 0u : 1u) << "stage " << stage;
    }
    Graphics_SetTextureRepeat(false);
}

TEST_F(D3DPrimitiveTest, ShapeVerticesFollowTheirCornersNormalsAndRepeats)
{
    Draw_SetColour(0x0000FF);
    const uint32_t red = 0xFFFF0000u;
    GraphicsRecorder* r = StartRecording();

    // The six box coordinates all differ, as do the two repeats, so a mixed-up axis or corner
    // shows in the values.
    D3D_DrawBlock(1, 2, 3, 4, 5, 6, -1, 2, 3);
    ASSERT_EQ(r->triangles.count, 36);
    const VertexPosNormalColourUV* b = r->triangles.vertices;
    // Each face takes six vertices, in the order z1, z2, y2, x2, y1, x1. Index 7 is thus the
    // second vertex of the z2 face, and index 26 the third of the y1 face.
    EXPECT_TRUE(VertexIs(b[0], {1, 2, 3}, {0, 0, -1}, red, {0, 0}));
    EXPECT_TRUE(VertexIs(b[1], {1, 5, 3}, {0, 0, -1}, red, {0, 3}));
    EXPECT_TRUE(VertexIs(b[2], {4, 5, 3}, {0, 0, -1}, red, {2, 3}));
    EXPECT_TRUE(VertexIs(b[4], {4, 2, 3}, {0, 0, -1}, red, {2, 0}));
    EXPECT_TRUE(VertexIs(b[7], {4, 2, 6}, {0, 0, 1}, red, {2, 0}));
    EXPECT_TRUE(VertexIs(b[10], {1, 5, 6}, {0, 0, 1}, red, {0, 3}));
    EXPECT_TRUE(VertexIs(b[13], {1, 5, 6}, {0, 1, 0}, red, {0, 3}));
    EXPECT_TRUE(VertexIs(b[19], {4, 5, 6}, {1, 0, 0}, red, {0, 3}));
    EXPECT_TRUE(VertexIs(b[26], {1, 2, 6}, {0, -1, 0}, red, {2, 3}));
    EXPECT_TRUE(VertexIs(b[35], {1, 2, 3}, {-1, 0, 0}, red, {0, 0}));

    // Cylinder of 4 steps around (2, 2) with radii 2 and 1: the top fan's first triangle, then the side.
    r->triangles.count = 0;
    D3D_DrawCylinder(0, 1, 0, 4, 3, 8, -1, 2, 1, true, 4);
    // Four triangles for the top, eight for the side and four for the bottom, so the side starts
    // at vertex 12 and the bottom at 36.
    ASSERT_EQ(r->triangles.count, 3 * 16);
    const VertexPosNormalColourUV* c = r->triangles.vertices;
    EXPECT_TRUE(VertexIs(c[0], {2, 2, 8}, {0, 0, 1}, red, {0, 1}));
    EXPECT_TRUE(VertexIs(c[1], {4, 2, 8}, {0, 0, 1}, red, {0, 1}));
    EXPECT_TRUE(VertexIs(c[2], {2, 3, 8}, {0, 0, 1}, red, {0, 1}));
    EXPECT_TRUE(VertexIs(c[12], {4, 2, 8}, {1, 0, 0}, red, {0, 1}));
    EXPECT_TRUE(VertexIs(c[13], {4, 2, 0}, {1, 0, 0}, red, {0, 0}));
    // One step of four around, with 2 repeats: u = 1/4 * 2 = 0.5. On the side v runs from 0 at the
    // bottom to the vertical repeat at the top.
    EXPECT_TRUE(VertexIs(c[14], {2, 3, 8}, {0, 1, 0}, red, {0.5f, 1}));
    // The bottom fan runs the ring backwards, facing down.
    EXPECT_TRUE(VertexIs(c[36], {2, 2, 0}, {0, 0, -1}, red, {0, 0}));
    EXPECT_TRUE(VertexIs(c[38], {2, 1, 0}, {0, 0, -1}, red, {0, 0}));

    r->triangles.count = 0;
    // The wall runs 3 in x and 4 in y, a length of 5, so its normal is (4/5, -3/5, 0) at every
    // corner.
    D3D_DrawWall(0, 0, 1, 3, 4, 2, -1, 2, 5);
    ASSERT_EQ(r->triangles.count, 6);
    EXPECT_TRUE(VertexIs(r->triangles.vertices[0], {0, 0, 1}, {0.8f, -0.6f, 0}, red, {0, 0}));
    EXPECT_TRUE(VertexIs(r->triangles.vertices[2], {3, 4, 2}, {0.8f, -0.6f, 0}, red, {2, 5}));
    EXPECT_TRUE(VertexIs(r->triangles.vertices[5], {0, 0, 2}, {0.8f, -0.6f, 0}, red, {0, 5}));

    r->triangles.count = 0;
    // The floor rises 3 in z over 4 in x, again a length of 5, which gives the normal (-3/5, 0,
    // 4/5). The extent in y plays no part in it.
    D3D_DrawFloor(0, 1, 0, 4, 2, 3, -1, 2, 5);
    ASSERT_EQ(r->triangles.count, 6);
    EXPECT_TRUE(VertexIs(r->triangles.vertices[1], {0, 2, 0}, {-0.6f, 0, 0.8f}, red, {0, 5}));
    EXPECT_TRUE(VertexIs(r->triangles.vertices[5], {4, 1, 3}, {-0.6f, 0, 0.8f}, red, {2, 0}));

    // The ellipsoid's first band starts at the top pole.
    r->triangles.count = 0;
    D3D_DrawEllipsoid(0, 0, 0, 4, 2, 6, -1, 1, 1, 4);
    ASSERT_EQ(r->triangles.count, 2 * 8 * 3);
    EXPECT_TRUE(VertexIs(r->triangles.vertices[0], {2, 1, 6}, {0, 0, 1}, red, {0, 0}));
    // The second vertex is on the equator, halfway down the two bands, hence v = 0.5 with one
    // repeat.
    EXPECT_TRUE(VertexIs(r->triangles.vertices[1], {4, 1, 3}, {1, 0, 0}, red, {0, 0.5f}));
}

TEST_F(D3DPrimitiveTest, ConesRiseToTheirApexAndEllipsoidsCloseAtTheBottomPole)
{
    Draw_SetColour(0x0000FF);
    const uint32_t red = 0xFFFF0000u;
    GraphicsRecorder* r = StartRecording();

    // Cone of 4 steps over the box (0, 0, 0)..(4, 2, 6): centre (2, 1), radii 2 and 1.
    D3D_DrawCone(0, 0, 0, 4, 2, 6, -1, 2, 3, true, 4);
    // Eight strip triangles for the side and four for the bottom. The strip goes between apex and
    // ring, so every other side triangle has the apex twice and covers nothing, yet it is recorded
    // and counted.
    ASSERT_EQ(r->triangles.count, 3 * (8 + 4));
    const VertexPosNormalColourUV* c = r->triangles.vertices;
    EXPECT_TRUE(VertexIs(c[0], {2, 1, 6}, {0, 0, 1}, red, {0, 3}));
    EXPECT_TRUE(VertexIs(c[1], {4, 1, 0}, {1, 0, 0}, red, {0, 0}));
    EXPECT_TRUE(VertexIs(c[2], {2, 1, 6}, {0, 0, 1}, red, {0.5f, 3}));
    // The second strip triangle is flipped: ring point 1, apex 1, ring point 0.
    EXPECT_TRUE(VertexIs(c[3], {2, 2, 0}, {0, 1, 0}, red, {0.5f, 0}));
    // The bottom fan: its centre, then the ring from the last step backwards.
    EXPECT_TRUE(VertexIs(c[24], {2, 1, 0}, {0, 0, -1}, red, {0, 0}));
    // The ring runs backwards so that the bottom faces down: the angle goes from the full turn at
    // (4, 1) to three quarters at (2, 0).
    EXPECT_TRUE(VertexIs(c[25], {4, 1, 0}, {0, 0, -1}, red, {0, 0}));
    EXPECT_TRUE(VertexIs(c[26], {2, 0, 0}, {0, 0, -1}, red, {0, 0}));

    // Ellipsoid of 4 steps: two bands; the second runs from the equator to the bottom pole.
    r->triangles.count = 0;
    D3D_DrawEllipsoid(0, 0, 0, 4, 2, 6, -1, 2, 4, 4);
    ASSERT_EQ(r->triangles.count, 2 * 8 * 3);
    // Skips the eight triangles of the first band. With 4 vertical repeats the equator has v = 2
    // and the bottom pole v = 4.
    const VertexPosNormalColourUV* e = r->triangles.vertices + 8 * 3;
    EXPECT_TRUE(VertexIs(e[0], {4, 1, 3}, {1, 0, 0}, red, {0, 2}));
    EXPECT_TRUE(VertexIs(e[1], {2, 1, 0}, {0, 0, -1}, red, {0, 4}));
    EXPECT_TRUE(VertexIs(e[2], {2, 2, 3}, {0, 1, 0}, red, {0.5f, 2}));
}

TEST_F(D3DPrimitiveTest, ABlockFacingTheCameraCoversItsRectangle)
{
    // Green lies in the middle byte and has no bit 0, so the pixels are exact here although the
    // draw colour's lowest bit is cleared.
    Draw_SetColour(0x00FF00);
    D3D_DrawBlock(8, 8, 0, 24, 16, 0.5f, -1, 1, 1);
    D3D_DrawCylinder(40, 20, 0, 56, 36, 0.5f, -1, 1, 1, true, 32);
    const std::vector<uint32_t> p = ReadBack();
    EXPECT_TRUE(PixelsEqual(p, kWidth, 9, 9, 22, 14, 0xFF00FF00u));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 0, 0, 63, 6, kBlack));
    EXPECT_TRUE(PixelsEqual(p, kWidth, 26, 0, 38, 47, kBlack));
    // The cylinder's top is a disc: its centre is lit, the corners of its box are not.
    EXPECT_TRUE(PixelsEqual(p, kWidth, 45, 25, 51, 31, 0xFF00FF00u));
    // The disc has centre (48, 28) and radius 8. The middle of this pixel is 6.5 away in both x
    // and y, about 9.2 in all, so it lies outside.
    EXPECT_EQ(At(p, 41, 21), kBlack);
    EXPECT_EQ(At(p, 54, 34), kBlack);
}

// Texture-page entries come from a container: one 8 x 8 image, its bottom-right quarter an entry.
class D3DTexturePageTest : public D3DPrimitiveTest
{
protected:
    void SetUp() override
    {
        D3DPrimitiveTest::SetUp();
        // A skip in the base SetUp returns from that function only. Without this check the rest
        // would go on with no device.
        if (IsSkipped()) return;
        Fixture::MakeTexturesOnTheDevice();
        const std::vector<uint8_t> rgba = Fixture::GradientRGBA8x8();
        m_Container = std::make_unique<Fixture::CLoadedContainer>(Fixture::TexturePageContainer(
            {{4, 4, 4, 4, 0, 0, 4, 4, 4, 4, 0}}, {0, ImageFixtures::EncodePngRGBA(8, 8, rgba)}));
        ASSERT_TRUE(m_Container->fullPass) << m_Container->log;
        ASSERT_EQ(TexturePages_Count(), 1);
    }
    void TearDown() override
    {
        // Released before the base teardown, the reverse of SetUp. A test that has already reset
        // it leaves null here, and a second reset does nothing.
        m_Container.reset();
        // The hook is a global that outlives the fixture, so it is cleared for the tests that
        // follow.
        g_LoadGameHooks.Texture_CreateFromImage = nullptr;
        D3DPrimitiveTest::TearDown();
    }
    // The texel as a device colour: red grows with x, green with y, and blue stays 200. It holds
    // for 0..7, as 7 * 32 = 224 still fits a byte. Texel(4, 4) is 0xFF8080C8.
    static uint32_t Texel(int x, int y) { return 0xFF000000u | uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | 200; }

    // The entry's 4 x 4 texels, each doubled, fill the 8 x 8 corner at the origin. The white draw colour reaches
    // the device as 0xFFFFFFFE (bit 0 cleared), so blue may lose a step.
    void ExpectEntryOverTheCorner()
    {
        // The caller must have drawn with interpolation off and in white, or neighbouring texels
        // and the draw colour would mix into the values compared.
        const std::vector<uint32_t> p = ReadBack();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Two pixels share a texel: pixels 0 and 1 show texel 4, pixels 6 and 7 show texel
                // 7.
                const uint32_t pixel = At(p, x, y), texel = Texel(4 + x / 2, 4 + y / 2);
                EXPECT_EQ(pixel & 0xFFFFFF00u, texel & 0xFFFFFF00u) << x << "," << y;
                EXPECT_NEAR(int(pixel & 0xFF), int(texel & 0xFF), 1) << x << "," << y;
            }
    }

    std::unique_ptr<Fixture::CLoadedContainer> m_Container;
};

TEST_F(D3DTexturePageTest, CoordinatesMapIntoTheEntrysRectangleOnItsPage)
{
    const TexturePageEntry* entry = TexturePages_Get(0);
    const int32_t handle = TPage_GetHandle(entry);
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, handle);
    D3D_VertexTexture(0, 0, 0, 0, 0);
    D3D_VertexNormalTexture(0, 0, 0, 0, 0, 1, 1, 1);
    D3D_VertexTextureColour(0, 0, 0, 0.5f, 0.25f, 0, 1);
    D3D_PrimitiveEnd();
    // The batch is asked for by the page's texture slot, not by the handle: the handle is resolved
    // when the primitive begins.
    const VertexPosNormalColourUV* v = Batched(PRIM_TRIANGLELIST, entry->texture, 3);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[0].v, 0.5f);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[1].v, 1.0f);
    // The entry starts halfway along an 8-texel page and spans half of it, so a coordinate c maps
    // to 0.5 + c * 0.5: 0.5 gives 0.75 and 0.25 gives 0.625. These are exact in binary, so plain
    // equality will do.
    EXPECT_EQ(v[2].u, 0.75f);
    EXPECT_EQ(v[2].v, 0.625f);
    FlushVertexBatch();

    // Drawn over 8 x 8 pixels, coordinates 0..1 cover exactly the entry's texels.
    ClearTo(kBlack);
    Draw_SetColour(kWhiteEngine);
    Graphics_SetTextureInterpolation(false);
    D3D_PrimitiveBegin(PRIM_TRIANGLEFAN, handle);
    D3D_VertexTexture(0, 0, 0, 0, 0);
    D3D_VertexTexture(8, 0, 0, 1, 0);
    D3D_VertexTexture(8, 8, 0, 1, 1);
    D3D_VertexTexture(0, 8, 0, 0, 1);
    D3D_PrimitiveEnd();
    ExpectEntryOverTheCorner();
}

TEST_F(D3DTexturePageTest, AModelDrawnWithAnEntryRecordsItsRectangleAndDrawsWithItsPage)
{
    const TexturePageEntry* entry = TexturePages_Get(0);
    const int32_t handle = TPage_GetHandle(entry);
    CModel3D model;
    model.AddCommand(MODEL_PRIMITIVE_BEGIN, {float(PRIM_TRIANGLEFAN)});
    model.AddCommand(MODEL_VERTEX_TEXTURE, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    model.AddCommand(MODEL_VERTEX_TEXTURE, {8.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    model.AddCommand(MODEL_VERTEX_TEXTURE, {8.0f, 8.0f, 0.0f, 1.0f, 1.0f});
    model.AddCommand(MODEL_VERTEX_TEXTURE, {0.0f, 8.0f, 0.0f, 0.0f, 1.0f});
    model.AddCommand(MODEL_PRIMITIVE_END, {});
    Draw_SetColour(kWhiteEngine);
    Graphics_SetTextureInterpolation(false);
    // Colour and interpolation are set before this call because it draws at once as well as
    // recording; the last check reads the pixels it left.
    model.Draw(0, 0, 0, handle);

    const GraphicsRecorder* r = model.m_pRecorderHead;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->texture, Texture_GetDeviceTexture(entry->texture));
    // The fan of four corners is recorded as a list of two triangles, so index 2 is the corner (8,
    // 8) with coordinates (1, 1).
    ASSERT_EQ(r->triangles.count, 6);
    // The recorded coordinates are already those on the page. The recorder keeps only the page's
    // texture, so they could not be mapped later from it alone.
    EXPECT_EQ(r->triangles.vertices[0].u, 0.5f);
    EXPECT_EQ(r->triangles.vertices[0].v, 0.5f);
    EXPECT_EQ(r->triangles.vertices[2].u, 1.0f);
    EXPECT_EQ(r->triangles.vertices[2].v, 1.0f);
    ExpectEntryOverTheCorner();
}

// A primitive the game leaves open when it ends does not reach the next game, whose container and textures are
// new: the next game's vertices without a begin neither join it nor are mapped through its freed page entry.
// So it is for the legacy 3D primitive and for the 2D one alike.
TEST_F(D3DTexturePageTest, APrimitiveLeftOpenWhenTheGameEndsIsGoneInTheNextGame)
{
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, TPage_GetHandle(TexturePages_Get(0)));
    D3D_VertexTexture(0, 0, 0, 0, 0);
    D3D_VertexTexture(8, 0, 0, 1, 0);
    Draw_PrimitiveBegin(PRIM_TRIANGLELIST, TPage_GetHandle(TexturePages_Get(0)));
    Draw_VertexTexture(0, 0, 0, 0);
    Draw_VertexTexture(8, 0, 1, 0);
    // Frees the page entry while both primitives are still open on it, which is the state the next
    // game must not inherit.
    m_Container.reset();
    Graphics_EndFrame(false);
    Texture_FreeAll();
    Graphics_Shutdown();
    // The same window and size as before, with a frame begun, so that the fixture's own teardown
    // finds a running device.
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0));
    ASSERT_TRUE(Graphics_BeginFrame());
    const auto [triangles, calls] = Count(
        []
        {
            // Four vertices show either failure: joined to the two left open they would make two
            // triangles, and taken as a new list they would make one.
            for (int i = 0; i < 4; ++i)
            {
                D3D_VertexTexture(float(i), 8, 0, 1, 1);
                Draw_VertexTexture(float(i), 8, 1, 1);
            }
            D3D_PrimitiveEnd();
            Draw_PrimitiveEnd();
        });
    EXPECT_EQ(triangles, 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(D3DTexturePageTest, SlotsAreUsedAsTheyAreAndUnknownValuesDrawUntextured)
{
    const int32_t slot = TexturePages_Get(0)->texture;
    D3D_PrimitiveBegin(PRIM_TRIANGLELIST, slot);
    for (int i = 0; i < 3; ++i)
        D3D_VertexTexture(0, 0, 0, 0.5f, 0.5f);
    D3D_PrimitiveEnd();
    const VertexPosNormalColourUV* v = Batched(PRIM_TRIANGLELIST, slot, 3);
    ASSERT_NE(v, nullptr);
    // Half stays half. The slot is the entry's own page, but only a page handle brings in the
    // entry's rectangle, which would have given 0.75.
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[2].v, 0.5f);
    FlushVertexBatch();

    // A number that is no texture, a page handle past the single entry, and a negative value other
    // than -1.
    for (const int64_t value : {int64_t{12345}, int64_t{TPAGE_HANDLE_BASE + 7}, int64_t{-3}})
    {
        D3D_PrimitiveBegin(PRIM_TRIANGLELIST, value);
        for (int i = 0; i < 3; ++i)
            D3D_VertexTexture(0, 0, 0, 0.5f, 0.5f);
        D3D_PrimitiveEnd();
        // Asking with texture -1 finds the vertices only if they were batched without a texture;
        // any other texture would force a new batch and return null.
        EXPECT_NE(Batched(PRIM_TRIANGLELIST, -1, 3), nullptr) << value;
        // Empties the batch, so the next value cannot pass on the vertices of this one.
        FlushVertexBatch();
    }
}
} // namespace
