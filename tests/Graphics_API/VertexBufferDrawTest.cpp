// Vertex buffers drawn through the device: submitted from memory or frozen, with and without a texture,
// larger than one batch, and what bad indices and broken formats leave on the screen (nothing).
#include "tests/Graphics_API/TextureDrawFixture.h"
#include "tests/Graphics_API/VertexCalls.h"

#include "Files/Base/Textures.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runner/ChunkReaders.h"
#include "tests/Graphics/ImageEncoders.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <memory>

using namespace VertexCalls;

namespace
{
// These are compared with pixels read back from the target, as alpha, red, green, blue from the
// high byte down.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Script colours for vertex_colour keep red in the low byte, the reverse of kRed, and carry no
// alpha; 0x0000FF written with alpha 1 reads back as 0xFFFF0000.
constexpr double kEngineRed = 0x0000FF;

// Gives each test a clean start and a set of helpers that build the same rectangle in different
// ways, so that one pixel check, QuadDrawn, serves them all. The helpers go through the script
// functions by name, so a test sees the same argument handling and error reports a script would.
class VertexBufferDrawTest : public TextureDrawFixture
{
protected:
    void SetUp() override
    {
        TextureDrawFixture::SetUp();
        // A skip in the base set-up returns from that function alone, so it has to be asked about
        // here before anything more is set up.
        if (IsSkipped()) return;
        StartClean();
    }
    void TearDown() override
    {
        // Mirrors SetUp in reverse: this class's state goes first, while the base fixture is still
        // up. The framework calls TearDown after a skipped set-up too, so this also runs when
        // StartClean did not.
        CleanUp();
        TextureDrawFixture::TearDown();
    }

    // A white rectangle from (10, 10) to (30, 20) as two triangles, its texture coordinates spanning the whole
    // texture; the buffer's id.
    static int32_t TexturedQuad()
    {
        // Each pair is an element's type and its usage: {2, 1} two floats of position, {5, 2} a
        // packed colour, {2, 4} two floats of texture coordinates. That makes 8 + 4 + 8 = 20 bytes
        // a vertex.
        const int32_t format = MakeFormat({{2, 1}, {5, 2}, {2, 4}});
        const int32_t buffer = int32_t(Call("vertex_create_buffer"));
        Call("vertex_begin", {R(buffer), R(format)});
        // Each row is x, y, u, v. The triangles run top left, top right, bottom right and then
        // bottom right, bottom left, top left, so both have the same winding.
        const double corners[6][4] = {{10, 10, 0, 0}, {30, 10, 1, 0}, {30, 20, 1, 1},
                                      {30, 20, 1, 1}, {10, 20, 0, 1}, {10, 10, 0, 0}};
        for (const auto& c : corners)
        {
            Call("vertex_position", {R(buffer), R(c[0]), R(c[1])});
            // Passed as a double, which holds 0xFFFFFFFF exactly; the value does not fit a signed
            // 32-bit integer. White leaves a texture's own colour unchanged when the two are
            // multiplied.
            Call("vertex_argb", {R(buffer), R(double(kWhite))});
            Call("vertex_texcoord", {R(buffer), R(c[2]), R(c[3])});
        }
        Call("vertex_end", {R(buffer)});
        return buffer;
    }

    // Builds the plain format through the script calls: two floats and a packed colour, 12 bytes.
    // Tests that fill a buffer from a struct of float x, y and uint32_t colour depend on exactly
    // this layout.
    static int32_t PositionColourFormat()
    {
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        return int32_t(Call("vertex_format_end"));
    }

    // Two triangles over the rectangle, through the checked writers.
    static void WriteQuad(int32_t buffer, double x1, double y1, double x2, double y2, double colour)
    {
        const double corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
        for (const auto& c : corners)
        {
            Call("vertex_position", {R(buffer), R(c[0]), R(c[1])});
            // The alpha is a separate argument here, unlike vertex_argb, which takes it in the
            // colour's high byte.
            Call("vertex_colour", {R(buffer), R(colour), R(1)});
        }
    }

    // Returns a finished buffer of 6 vertices, ready to submit or freeze. It covers the same
    // rectangle as TexturedQuad, which is what lets QuadDrawn check either.
    static int32_t QuadBuffer(int32_t format, double colour)
    {
        const int32_t buffer = int32_t(Call("vertex_create_buffer"));
        Call("vertex_begin", {R(buffer), R(format)});
        WriteQuad(buffer, 10, 10, 30, 20, colour);
        Call("vertex_end", {R(buffer)});
        return buffer;
    }

    // Lit inside the quad QuadBuffer writes and black around it.
    ::testing::AssertionResult QuadDrawn(uint32_t colour)
    {
        // Many tests call this straight after a submit, so the read-back has to show draws that
        // were still waiting in the batch.
        const std::vector<uint32_t> p = ReadBack();
        ::testing::AssertionResult inside = PixelsEqual(p, kWidth, 11, 11, 28, 18, colour);
        // The corners are inclusive. Columns 11 to 28 and rows 11 to 18 stay one pixel inside the
        // rectangle's edges at 10, 30 and 20, so the rounding of edge pixels does not matter.
        if (!inside) return inside;
        // Points to the upper left, right, below and above, 5 pixels or more from the rectangle; a
        // vertex read at the wrong place tends to spill over one of them.
        for (const auto& [x, y] : {std::pair{5, 5}, {35, 15}, {20, 25}, {20, 5}})
            if (At(p, x, y) != kBlack) return ::testing::AssertionFailure() << "(" << x << "," << y << ") is lit";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(VertexBufferDrawTest, SubmittedTriangleListDrawsInItsColourByEveryBatchMethod)
{
    const int32_t buffer = QuadBuffer(PositionColourFormat(), kEngineRed);
    for (int32_t method : {0, 1, 2})
    {
        // Without the clear, the picture of the previous method would satisfy the check even if
        // this one drew nothing.
        ClearTo(kBlack);
        Batch_SetMethod(method);
        // The result is -1 for a submit that draws as well, so success is judged by the empty
        // report and the pixels.
        EXPECT_EQ(Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)}), -1.0);
        EXPECT_EQ(TakeReport().text, "") << "method " << method;
        EXPECT_TRUE(QuadDrawn(kRed)) << "method " << method;
    }
}

TEST_F(VertexBufferDrawTest, ElementOrderAndPositionKindDoNotChangeWhatIsDrawn)
{
    struct Case
    {
        const char* name;
        // Pairs of type and usage in the order they lie in the vertex, as MakeFormat takes them.
        std::vector<std::pair<int32_t, int32_t>> elements;
    };
    const Case cases[] = {{"colour first", {{5, 2}, {2, 1}}},
                          {"3D position", {{3, 1}, {5, 2}}},
                          {"with a normal between", {{2, 1}, {3, 3}, {5, 2}}}};
    for (const Case& c : cases)
    {
        ClearTo(kBlack);
        const int32_t format = MakeFormat(c.elements);
        const int32_t buffer = int32_t(Call("vertex_create_buffer"));
        Call("vertex_begin", {R(buffer), R(format)});
        const double corners[6][2] = {{10, 10}, {30, 10}, {30, 20}, {30, 20}, {10, 20}, {10, 10}};
        for (const auto& corner : corners)
        {
            // The position writer has to match the element: three floats of position need
            // vertex_position_3d. The one case with such a position has it first, so looking at
            // the first element is enough.
            if (c.elements[0].second == 1 && c.elements[0].first == 3)
                Call("vertex_position_3d", {R(buffer), R(corner[0]), R(corner[1]), R(0)});
            else
                Call("vertex_position", {R(buffer), R(corner[0]), R(corner[1])});
            if (c.elements.size() == 3) Call("vertex_normal", {R(buffer), R(0), R(0), R(1)});
            // The position is written before the colour in all the cases, also where the format
            // puts the colour first. The data must therefore land by the element's usage and not
            // by the order of the calls.
            Call("vertex_argb", {R(buffer), R(double(kGreen))});
        }
        Call("vertex_end", {R(buffer)});
        Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
        EXPECT_EQ(TakeReport().text, "") << c.name;
        EXPECT_TRUE(QuadDrawn(kGreen)) << c.name;
    }
}

TEST_F(VertexBufferDrawTest, FrozenBufferDrawsTheSamePixelsAndRefusesWriting)
{
    const int32_t format = PositionColourFormat();
    const int32_t buffer = QuadBuffer(format, kEngineRed);
    // Taken before the freeze, to show below that the reported size outlives the memory copy it
    // described.
    const int32_t capacity = int32_t(Call("vertex_get_buffer_size", {R(buffer)}));
    Call("vertex_freeze", {R(buffer)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(VertexBuffer_Find(buffer)->m_pData, nullptr) << "the memory copy is dropped";
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_TRUE(QuadDrawn(kRed));

    // Both answers have to come from the buffer's own record, as the bytes in memory are gone: 6
    // vertices and the size measured before.
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 6.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(buffer)}), capacity);
    // From here on each attempt to write or freeze again must be refused. The report is taken
    // after each call, so that one message cannot stand in for the next.
    Call("vertex_begin", {R(buffer), R(format)});
    EXPECT_TRUE(Reports(TakeReport(), "vertex_begin: Illegal vertex buffer specified.", true));
    Call("vertex_freeze", {R(buffer)});
    EXPECT_TRUE(Reports(TakeReport(), "vertex_freeze: Illegal vertex buffer specified.", true));
    // The element writers report under the shared name VERTEX BUILDER and not under the name of
    // the function called.
    Call("vertex_position", {R(buffer), R(0), R(0)});
    EXPECT_TRUE(Reports(TakeReport(), "VERTEX BUILDER: Illegal vertex buffer specified.", true));
}

TEST_F(VertexBufferDrawTest, EveryPrimitiveKindIsOneDrawFromMemoryAndFrozen)
{
    // Fans are refused by the checked submit; release mode draws them.
    struct Case
    {
        int32_t kind;
        std::vector<std::pair<double, double>> corners;
        // The expected triangle count of the batch; 0 for points and lines, which also turns the
        // pixel check off for them.
        int32_t triangles;
    };
    // The corners in order around the rim, which suits a fan: (0, 1, 2) and (0, 2, 3) fill the
    // rectangle. A strip needs them in zigzag, so its case lists its own.
    const std::vector<std::pair<double, double>> four = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    const Case cases[] = {
        {PRIM_POINTLIST, four, 0},
        {PRIM_LINELIST, four, 0},
        {PRIM_LINESTRIP, four, 0},
        {PRIM_TRIANGLELIST, {{10, 10}, {30, 10}, {30, 20}, {30, 20}, {10, 20}, {10, 10}}, 2},
        {PRIM_TRIANGLESTRIP, {{10, 10}, {30, 10}, {10, 20}, {30, 20}}, 2},
        {PRIM_TRIANGLEFAN, four, 2},
    };
    const int32_t format = PositionColourFormat();
    for (const Case& c : cases)
        for (bool frozen : {false, true})
        {
            const int32_t buffer = int32_t(Call("vertex_create_buffer"));
            Call("vertex_begin", {R(buffer), R(format)});
            for (const auto& [x, y] : c.corners)
            {
                Call("vertex_position", {R(buffer), R(x), R(y)});
                Call("vertex_colour", {R(buffer), R(kEngineRed), R(1)});
            }
            Call("vertex_end", {R(buffer)});
            if (frozen) Call("vertex_freeze", {R(buffer)});
            ClearTo(kBlack);
            // Whatever the clear or an earlier pass left waiting is drawn now, before the counters
            // are read, so that it is not counted as this submit's.
            FlushVertexBatch();
            Batch_ResetFrame();
            const int32_t calls = Batch_GetDrawCalls();
            VertexBuffer_SetWriterMode(c.kind != PRIM_TRIANGLEFAN);
            Call("vertex_submit", {R(buffer), R(c.kind), R(-1)});
            // Checked mode returns at once, because the next pass writes its vertices through the
            // script calls under the same setting.
            VertexBuffer_SetWriterMode(true);
            // A submit from memory may still sit in the batch; the flush turns it into the one
            // draw call that is counted next.
            FlushVertexBatch();
            EXPECT_EQ(TakeReport().text, "") << c.kind;
            EXPECT_EQ(Batch_GetDrawCalls() - calls, 1) << "kind " << c.kind << (frozen ? " frozen" : "");
            // The triangle counter is compared for draws from memory alone; a frozen buffer is
            // held to the number of draw calls and the picture.
            if (!frozen)
            {
                EXPECT_EQ(Batch_GetTriangles(), c.triangles) << "kind " << c.kind;
            }
            if (c.triangles > 0)
            {
                EXPECT_TRUE(QuadDrawn(kRed)) << "kind " << c.kind << (frozen ? " frozen" : "");
            }
            Call("vertex_delete_buffer", {R(buffer)});
        }
}

TEST_F(VertexBufferDrawTest, SpareVerticesOfAListDoNotShiftTheNextSubmit)
{
    // One triangle of the quad and a stray fourth vertex, then the quad's other triangle in a second buffer
    // drawn right after in the same batch: the stray vertex is no triangle and must not take the second
    // buffer's first two vertices into one.
    const int32_t format = PositionColourFormat();
    // Builds a finished red buffer from any list of corners, without checking that they form whole
    // triangles. It holds the format's id by value, so both buffers share one format, as joining
    // them in a batch needs.
    auto make = [format](const std::vector<std::pair<double, double>>& corners)
    {
        const int32_t buffer = int32_t(Call("vertex_create_buffer"));
        Call("vertex_begin", {R(buffer), R(format)});
        for (const auto& [x, y] : corners)
        {
            Call("vertex_position", {R(buffer), R(x), R(y)});
            Call("vertex_colour", {R(buffer), R(kEngineRed), R(1)});
        }
        Call("vertex_end", {R(buffer)});
        return buffer;
    };
    // Four vertices make one triangle and one left over. The stray lies at (60, 40), far outside
    // the rectangle, so a triangle using it would show.
    const int32_t first = make({{10, 10}, {30, 10}, {30, 20}, {60, 40}});
    const int32_t second = make({{30, 20}, {10, 20}, {10, 10}});
    Call("vertex_submit", {R(first), R(PRIM_TRIANGLELIST), R(-1)});
    Call("vertex_submit", {R(second), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_TRUE(QuadDrawn(kRed));
    // If the stray were kept, it would join (30, 20) and (10, 20). At x = 40 that triangle spans y
    // from about 26.7 to 32, so (40, 28) lies inside it, and the points QuadDrawn probes do not.
    EXPECT_EQ(At(ReadBack(), 40, 28), kBlack) << "a triangle from the stray vertex";
}

TEST_F(VertexBufferDrawTest, AFormatsIdTakenByAWiderFormatGetsBuffersOfItsOwnSize)
{
    // The pool of per-format buffers keeps a buffer sized for a deleted 12-byte format; the 20-byte format
    // that takes its id must not be written into it.
    Batch_SetMethod(1);
    // A multiple of 3, so the list has no spare vertices: 6668 triangles, or 240048 bytes at 12
    // bytes a vertex and 400080 at 20.
    constexpr int32_t kCount = 20004;
    struct Narrow
    {
        float x, y;
        uint32_t colour;
    };
    const int32_t narrow = PositionColourFormat();
    // All the vertices share one point, so these triangles have no area; the submit matters for
    // the buffer it leaves in the pool, not for its picture.
    std::vector<Narrow> n(kCount, Narrow{0, 0, kRed});
    const int32_t first = VertexBuffer_CreateFromMemory(VertexFormat_Find(narrow), reinterpret_cast<uint8_t*>(n.data()),
                                                        int32_t(n.size() * sizeof(Narrow)), 0, kCount);
    Call("vertex_submit", {R(first), R(PRIM_TRIANGLELIST), R(-1)});
    // The waiting vertices are drawn while their format still exists, before the delete on the
    // next line.
    FlushVertexBatch();
    Call("vertex_format_delete", {R(narrow)});

    struct Wide
    {
        float x, y;
        uint32_t colour;
        float u, v;
    };
    const int32_t wide = MakeFormat({{2, 1}, {5, 2}, {2, 4}});
    // The test rests on the freed id being handed out again; with a new id the old pooled buffer
    // would never be looked up.
    ASSERT_EQ(wide, narrow);
    for (int frame = 0; frame < 6; ++frame)
        Batch_ResetFrame();
    // The filler sits on the rectangle's top-left corner with no area, so the six vertices copied
    // in at the end are the ones that can be seen.
    std::vector<Wide> w(kCount, Wide{10, 10, kRed, 0, 0});
    const Wide quad[6] = {{10, 10, kRed, 0, 0}, {30, 10, kRed, 0, 0}, {30, 20, kRed, 0, 0},
                          {30, 20, kRed, 0, 0}, {10, 20, kRed, 0, 0}, {10, 10, kRed, 0, 0}};
    // The rectangle takes the last 120 of 400080 bytes, far beyond the 240048 the narrow vertices
    // needed. It shows only if the whole of the wide data reaches the device.
    std::copy(quad, quad + 6, w.end() - 6);
    const int32_t second = VertexBuffer_CreateFromMemory(VertexFormat_Find(wide), reinterpret_cast<uint8_t*>(w.data()),
                                                         int32_t(w.size() * sizeof(Wide)), 0, kCount);
    ClearTo(kBlack);
    Call("vertex_submit", {R(second), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_TRUE(QuadDrawn(kRed));
}

TEST_F(VertexBufferDrawTest, UncheckedFreezeAndSubmitDrawTheSame)
{
    const int32_t buffer = QuadBuffer(PositionColourFormat(), kEngineRed);
    // Turns on release mode, where submit and freeze skip the checks. The buffer was written in
    // checked mode, so the two modes are seen to agree on its contents.
    VertexBuffer_SetWriterMode(false);
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_TRUE(QuadDrawn(kRed));
    // Wipes the picture drawn from memory, so that the second check can be met by the frozen draw
    // alone.
    ClearTo(kBlack);
    Call("vertex_freeze", {R(buffer)});
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_TRUE(QuadDrawn(kRed));
    EXPECT_EQ(TakeReport().text, "");
}

TEST_F(VertexBufferDrawTest, FrozenBufferSurvivesTheDeviceBuffersGoing)
{
    const int32_t buffer = QuadBuffer(PositionColourFormat(), kEngineRed);
    Call("vertex_freeze", {R(buffer)});
    // The freeze has dropped the copy in memory and this drops the device's, so the submit below
    // has to make the device buffer again from what is still kept.
    VertexBuffer_FreeDeviceBuffers();
    EXPECT_EQ(VertexBuffer_Find(buffer)->m_pDeviceBuffer, nullptr);
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_NE(VertexBuffer_Find(buffer)->m_pDeviceBuffer, nullptr) << "frozen again on submit";
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 6.0);
    EXPECT_EQ(TakeReport().text, "");
}

TEST_F(VertexBufferDrawTest, EmptyBufferSubmitsAndFreezesToNothing)
{
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(buffer), R(PositionColourFormat())});
    // An end straight after the begin is legal and finishes the buffer with no vertices;
    // submitting it from memory, freezing it and submitting it frozen must all pass without a
    // report.
    Call("vertex_end", {R(buffer)});
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    Call("vertex_freeze", {R(buffer)});
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(TakeReport().text, "");
    // Nothing is cleared in this test: the whole target, corners inclusive, is expected to be
    // still black from the set-up.
    EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));
}

// An end with no writing begun (a second end, or one on a buffer made from a binary buffer) ends nothing: the
// finished contents stay drawable and can still be frozen.
TEST_F(VertexBufferDrawTest, AnEndWithoutABeginKeepsTheFinishedContents)
{
    const int32_t format = PositionColourFormat();
    const int32_t ended = QuadBuffer(format, kEngineRed);
    // The round trip through a binary buffer yields a vertex buffer that is finished although
    // vertex_begin was never called on it.
    const int32_t binary = int32_t(Call("buffer_create_from_vertex_buffer", {R(ended), R(BUFFER_GROW), R(1)}));
    const int32_t copied = int32_t(Call("vertex_create_buffer_from_buffer", {R(binary), R(format)}));
    EXPECT_EQ(TakeReport().text, "");
    for (int32_t buffer : {ended, copied})
    {
        // The unmatched end: for one buffer it is the second, for the other the first. It must
        // neither report nor mark the contents as unfinished.
        Call("vertex_end", {R(buffer)});
        EXPECT_EQ(TakeReport().text, "");
        ClearTo(kBlack);
        Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
        EXPECT_EQ(TakeReport().text, "") << "buffer " << buffer;
        EXPECT_TRUE(QuadDrawn(kRed)) << "buffer " << buffer << " submitted after an end without a begin";
        // The freeze comes after the submit from memory because it cannot be undone: the memory
        // copy is gone afterwards.
        Call("vertex_freeze", {R(buffer)});
        ClearTo(kBlack);
        Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
        EXPECT_EQ(TakeReport().text, "") << "buffer " << buffer;
        EXPECT_TRUE(QuadDrawn(kRed)) << "buffer " << buffer << " frozen after an end without a begin";
    }
    Call("buffer_delete", {R(binary)});

    // Begun again in a format that is deleted before the end: the block holds neither the old contents nor
    // anything drawable, so there is nothing to submit.
    const int32_t rewritten = QuadBuffer(format, kEngineRed);
    // Three floats of position make this format 16 bytes a vertex against the 12 of the finished
    // contents, so the old format cannot describe what is written next.
    const int32_t wider = MakeFormat({{3, 1}, {5, 2}});
    Call("vertex_begin", {R(rewritten), R(wider)});
    for (int32_t i = 0; i < 6; ++i)
    {
        Call("vertex_position_3d", {R(rewritten), R(20), R(i), R(0)});
        Call("vertex_argb", {R(rewritten), R(double(kWhite))});
    }
    // Deleting the format between begin and end is the point here: the end no longer has a format
    // to finish the contents with.
    Call("vertex_format_delete", {R(wider)});
    Call("vertex_end", {R(rewritten)});
    EXPECT_EQ(TakeReport().text, "");
    ClearTo(kBlack);
    Call("vertex_submit", {R(rewritten), R(PRIM_TRIANGLELIST), R(-1)});
    // The end was called, yet the buffer still counts as unfinished, so submit refuses it with the
    // same message as if there had been none.
    EXPECT_TRUE(Reports(TakeReport(), "vertex_submit: Must finish with vertex_end() before submitting.", true));
    EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));
}

TEST_F(VertexBufferDrawTest, TextureArgumentSelectsTheSlotAndAnythingElseDrawsUntextured)
{
    // All the texels are the same green, so the result does not depend on filtering or on exact
    // texture coordinates, and a textured draw is told from an untextured one by colour.
    const uint32_t greenPixels[4] = {kGreen, kGreen, kGreen, kGreen};
    const int32_t slot = Texture_CreateFromPixels(2, 2, greenPixels, sizeof greenPixels);
    ASSERT_GE(slot, 0);
    const int32_t buffer = TexturedQuad();
    struct Case
    {
        const char* name;
        RValue texture;
        uint32_t expected;
    };
    // The values past 32 bits test truncation: 2^32 + slot has the slot in its low 32 bits, so a
    // conversion that cut it down would draw green instead of white.
    const Case cases[] = {{"the slot", R(slot), kGreen},
                          {"the slot as a 64-bit integer", Fixture::Kind(VALUE_INT64, slot), kGreen},
                          {"no texture", R(-1), kWhite},
                          {"a free slot", R(slot + 1), kWhite},
                          {"a handle past every entry", R(TPAGE_HANDLE_BASE + 999), kWhite},
                          {"a negative other than -1", R(-7), kWhite},
                          {"not a number", R(std::nan("")), kWhite},
                          {"an infinity", R(HUGE_VAL), kWhite},
                          {"a 64-bit integer past 32 bits", Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + slot), kWhite}};
    for (bool checked : {true, false})
    {
        VertexBuffer_SetWriterMode(checked);
        for (const Case& c : cases)
        {
            ClearTo(kBlack);
            Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), c.texture});
            // A texture that cannot be used is no error, in checked mode either: the buffer is
            // drawn untextured and nothing is reported.
            EXPECT_EQ(TakeReport().text, "") << c.name;
            // Slot 0 is the white texture, which draws as no texture does: the device says which was bound.
            FlushVertexBatch();
            IDirect3DBaseTexture9* bound = nullptr;
            g_pD3DDevice->GetTexture(DWORD(g_BaseTextureStage), &bound);
            // GetTexture adds a reference, which has to be given back or the texture would outlive
            // its slot. The pointer is only compared with null after this.
            if (bound != nullptr) bound->Release();
            EXPECT_EQ(bound != nullptr, c.expected == kGreen) << c.name << (checked ? "" : " (release mode)");
            EXPECT_TRUE(QuadDrawn(c.expected)) << c.name << (checked ? "" : " (release mode)");
        }
    }
    VertexBuffer_SetWriterMode(true);
}

// A texture the device holds no picture of draws nothing, from memory or frozen, as the primitives and sprites
// drawn on it do, where the buffer was drawn untextured in white.
TEST_F(VertexBufferDrawTest, ATextureTheDeviceRefusesDrawsNothing)
{
    // The limit is shared by the whole host, so the value is kept to be put back after each pass.
    const int32_t kept = GLHost_Limits().maxTextureSize;
    // At 32 x 32 the image is twice the limit of 16 set below on each side, which makes the device
    // refuse it.
    const std::vector<uint8_t> png = ImageFixtures::EncodePngRGBA(32, 32, std::vector<uint8_t>(32 * 32 * 4, 0xFF));
    for (const bool onDemand : {false, true})
        for (const bool frozen : {false, true})
        {
            SCOPED_TRACE(std::string(onDemand ? "on demand, " : "created at once, ") + (frozen ? "frozen" : "memory"));
            // Selects whether the device texture is made with the slot or at its first use, so the
            // refusal is met at two different moments.
            DeviceTexture_SetCreateOnDemand(onDemand);
            // Has to be lowered before the slot is created and stay low until the flush, as a
            // texture made on demand is asked for only when it is drawn with.
            GLHost_Limits().maxTextureSize = 16;
            const int32_t slot = Texture_CreateFromImage(png.data(), int32_t(png.size()), 0);
            // The slot itself exists even though the device has no texture for it; that is what
            // sets this case apart from a free slot, which draws untextured.
            ASSERT_TRUE(Texture_Exists(slot));
            const int32_t buffer = TexturedQuad();
            if (frozen) Call("vertex_freeze", {R(buffer)});
            ClearTo(kBlack);
            Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(slot)});
            FlushVertexBatch();
            GLHost_Limits().maxTextureSize = kept;
            // The vertices and the image are both white, so a draw with or without the texture
            // would show against the black.
            EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));
            Call("vertex_delete_buffer", {R(buffer)});
            Texture_Free(slot);
        }
    DeviceTexture_SetCreateOnDemand(false);
}

// A container with one green 8 x 8 texture and one texture-page entry on it.
class VertexBufferPageTest : public VertexBufferDrawTest
{
protected:
    void SetUp() override
    {
        VertexBufferDrawTest::SetUp();
        if (IsSkipped()) return;
        // Comes before the container is loaded, so that the texture it brings is made on the
        // device and can be drawn with.
        Fixture::MakeTexturesOnTheDevice();
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 8 * 8; ++i)
            rgba.insert(rgba.end(), {0, 255, 0, 255});
        m_Container = std::make_unique<Fixture::CLoadedContainer>(Fixture::TexturePageContainer(
            {{4, 4, 4, 4, 0, 0, 4, 4, 4, 4, 0}}, {0, ImageFixtures::EncodePngRGBA(8, 8, rgba)}));
        ASSERT_TRUE(m_Container->fullPass) << m_Container->log;
        ASSERT_EQ(TexturePages_Count(), 1);
    }
    void TearDown() override
    {
        // The container goes first, while the hook and the base fixture are still in place. After
        // a skipped set-up the pointer is empty and the reset does nothing.
        m_Container.reset();
        g_LoadGameHooks.Texture_CreateFromImage = nullptr;
        VertexBufferDrawTest::TearDown();
    }

    // Owns the loaded container for the length of a test; the page entry whose handle the test
    // submits comes from it.
    std::unique_ptr<Fixture::CLoadedContainer> m_Container;
};

TEST_F(VertexBufferPageTest, APageEntryHandleDrawsTheEntrysTextureFromMemoryAndFrozen)
{
    const int32_t buffer = TexturedQuad();
    const int32_t handle = TPage_GetHandle(TexturePages_Get(0));
    // A handle has to lie beyond the slot numbers, or a submit could not tell a page entry from a
    // texture slot.
    ASSERT_GE(handle, Texture_GetCount());
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(handle)});
    EXPECT_TRUE(QuadDrawn(kGreen));
    ClearTo(kBlack);
    // The same handle is used again after the freeze, since a frozen buffer is drawn from the
    // device and not through the copy in memory.
    Call("vertex_freeze", {R(buffer)});
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(handle)});
    EXPECT_TRUE(QuadDrawn(kGreen)) << "frozen";
    EXPECT_EQ(TakeReport().text, "");
}

TEST_F(VertexBufferDrawTest, BufferLargerThanOneBatchDrawsItsLastPrimitives)
{
    // Degenerate triangles up to past the batch limit, then ones that cover the quad: a list, a strip and (in
    // release mode, whose submit takes any kind) a fan around the quad's top-left corner.
    const int32_t format = PositionColourFormat();
    struct V
    {
        float x, y;
        uint32_t colour;
    };
    // The buffers are sized from this limit so that one batch cannot hold them. With a limit of
    // 1000, the list gets (166 + 1) * 6 = 1002 vertices and the strip and fan 1003.
    const int32_t most = Batch_GetMaxVertices();
    for (int32_t kind : {PRIM_TRIANGLELIST, PRIM_TRIANGLESTRIP, PRIM_TRIANGLEFAN})
    {
        ClearTo(kBlack);
        // A list's length stays a whole number of triangles; a degenerate vertex sits on the quad's corner so
        // that a strip's joining triangles cover nothing outside it.
        std::vector<V> v(size_t(kind == PRIM_TRIANGLELIST ? (most / 6 + 1) * 6 : most + 3), V{10, 10, kRed});
        // In strip order: top left, top right, bottom left, bottom right. The list and the fan
        // below pick their corners from it by index.
        const V quad[4] = {{10, 10, kRed}, {30, 10, kRed}, {10, 20, kRed}, {30, 20, kRed}};
        if (kind == PRIM_TRIANGLELIST)
        {
            const V tail[6] = {quad[0], quad[1], quad[3], quad[3], quad[2], quad[0]};
            std::copy(tail, tail + 6, v.end() - 6);
        }
        else if (kind == PRIM_TRIANGLESTRIP)
            std::copy(quad, quad + 4, v.end() - 4);
        else
        {
            // Only the rim is written at the end. The fan's centre is the buffer's very first
            // vertex, also at (10, 10), so a split into batches has to carry that vertex along to
            // the last one.
            const V rim[3] = {quad[1], quad[3], quad[2]};
            std::copy(rim, rim + 3, v.end() - 3);
        }
        const int32_t buffer =
            VertexBuffer_CreateFromMemory(VertexFormat_Find(format), reinterpret_cast<const uint8_t*>(v.data()),
                                          int32_t(v.size() * sizeof(V)), 0, int32_t(v.size()));
        VertexBuffer_SetWriterMode(kind != PRIM_TRIANGLEFAN);
        Call("vertex_submit", {R(buffer), R(kind), R(-1)});
        VertexBuffer_SetWriterMode(true);
        EXPECT_EQ(TakeReport().text, "");
        EXPECT_TRUE(QuadDrawn(kRed)) << "kind " << kind;
    }
}

TEST_F(VertexBufferDrawTest, BadIndicesAndBrokenFormatsDrawNothing)
{
    const int32_t buffer = QuadBuffer(PositionColourFormat(), kEngineRed);
    Call("vertex_delete_buffer", {R(buffer)});
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_TRUE(Reports(TakeReport(), "vertex_submit: Illegal vertex buffer specified.", true));

    VertexBuffer_SetWriterMode(false);
    // A negative index, the id of the buffer just deleted and one far beyond the table: in release
    // mode each is passed over without a report.
    for (double index : {-1.0, double(buffer), 1e9})
        Call("vertex_submit", {R(index), R(PRIM_TRIANGLELIST), R(-1)});
    VertexBuffer_SetWriterMode(true);
    EXPECT_EQ(TakeReport().text, "");

    // A format without a position draws nothing without a shader: its vertices reach the batch and the fixed
    // stages have no position to draw them at.
    const int32_t colourOnly = MakeFormat({{5, 2}, {2, 4}});
    const int32_t odd = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(odd), R(colourOnly)});
    for (int i = 0; i < 6; ++i)
    {
        Call("vertex_argb", {R(odd), R(double(kRed))});
        Call("vertex_texcoord", {R(odd), R(20), R(15)});
    }
    Call("vertex_end", {R(odd)});
    Call("vertex_submit", {R(odd), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack));
}

TEST_F(VertexBufferDrawTest, FinishedFormatsGetADeviceDeclaration)
{
    // Two elements of the same type and usage, to see how the second texture coordinate is
    // numbered.
    const int32_t format = MakeFormat({{2, 1}, {5, 2}, {2, 4}, {2, 4}});
    // The declaration belongs to the format; no reference is added here, so none is released.
    IDirect3DVertexDeclaration9* declaration = VertexFormat_Find(format)->declaration;
    ASSERT_NE(declaration, nullptr);
    UINT count = 0;
    // With a null array the call just gives the number of elements, and that includes the end
    // marker: 4 + 1 = 5.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    ASSERT_EQ(count, 5u);
    D3DVERTEXELEMENT9 elements[5];
    declaration->GetDeclaration(elements, &count);
    EXPECT_EQ(elements[3].Usage, D3DDECLUSAGE_TEXCOORD);
    // Repeated usages are numbered from 0, so the second texture coordinate has index 1. Its
    // offset is 8 bytes of position, 4 of colour and 8 of the first coordinate, 20 in all.
    EXPECT_EQ(elements[3].UsageIndex, 1);
    EXPECT_EQ(elements[3].Offset, 20);
    // Stream 0xFF is Direct3D's end marker for a declaration.
    EXPECT_EQ(elements[4].Stream, 0xFF);
}
} // namespace

// A buffer begun again in another format and submitted before its end draws the whole vertices written so far
// in the format they were written in, not the finished contents' format over the new bytes.
TEST_F(VertexBufferDrawTest, ABufferSubmittedWhileBeingWrittenAgainDrawsInItsWritingFormat)
{
    const int32_t buffer = QuadBuffer(PositionColourFormat(), kEngineRed);
    Call("vertex_format_begin");
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_colour");
    const int32_t wider = int32_t(Call("vertex_format_end"));
    Call("vertex_begin", {R(buffer), R(wider)});
    const double corners[6][2] = {{10, 10}, {30, 10}, {30, 20}, {30, 20}, {10, 20}, {10, 10}};
    for (const auto& c : corners)
    {
        Call("vertex_position_3d", {R(buffer), R(c[0]), R(c[1]), R(0)});
        // Green lies in the middle byte, so the script colour and the pixel agree here. It also
        // differs from the red of the finished contents, which tells the two apart on the screen.
        Call("vertex_colour", {R(buffer), R(0x00FF00), R(1)});
    }
    ClearTo(kBlack);
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_TRUE(QuadDrawn(kGreen));
    // Ending the buffer after it was already submitted must leave the same six vertices, now drawn
    // as finished contents.
    Call("vertex_end", {R(buffer)});
    ClearTo(kBlack);
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_TRUE(QuadDrawn(kGreen));

    // Frozen without an end (the unchecked freeze checks nothing): frozen in the format being written.
    Call("vertex_begin", {R(buffer), R(PositionColourFormat())});
    WriteQuad(buffer, 10, 10, 30, 20, kEngineRed);
    // Calls the function directly because this buffer has had no vertex_end. The writing is red
    // again, so green left over from the previous contents would fail the check.
    VertexBuffer_Freeze(VertexBuffer_Find(buffer));
    ClearTo(kBlack);
    Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_TRUE(QuadDrawn(kRed)) << "frozen while being written";
}

// Buffers drawn from memory and frozen ones, one of them submitted just before, draw the same after a device
// reset.
TEST_F(VertexBufferDrawTest, BuffersDrawTheSameAfterADeviceReset)
{
    const int32_t memory = QuadBuffer(PositionColourFormat(), kEngineRed);
    const int32_t frozen = QuadBuffer(PositionColourFormat(), kEngineRed);
    Call("vertex_freeze", {R(frozen)});
    Call("vertex_submit", {R(frozen), R(PRIM_TRIANGLELIST), R(-1)});
    // The frozen buffer's submit is deliberately not flushed before this, so the reset meets a
    // device buffer that has just been in use.
    ASSERT_TRUE(Graphics_ResetDevice());
    // A reset puts the device's state back to its defaults, so the viewport and projection are set
    // again to make one unit one pixel; otherwise the rectangle would land elsewhere.
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    for (int32_t buffer : {memory, frozen})
    {
        ClearTo(kBlack);
        Call("vertex_submit", {R(buffer), R(PRIM_TRIANGLELIST), R(-1)});
        EXPECT_TRUE(QuadDrawn(kRed)) << buffer;
        EXPECT_EQ(TakeReport().text, "");
    }
}

// In release mode too a primitive kind is taken by its whole value: a 64-bit integer past 32 bits, NaN or an
// infinity names no kind and draws nothing, from memory or frozen, where its low word drew the triangle list and
// any of them the vertices as points.
TEST_F(VertexBufferDrawTest, AnUncheckedKindPast32BitsDrawsNothing)
{
    const int32_t buffer = QuadBuffer(PositionColourFormat(), kEngineRed);
    // The first value has the triangle list's number in its low 32 bits, so a kind cut down to 32
    // bits would draw the rectangle.
    const RValue kinds[] = {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + PRIM_TRIANGLELIST), R(std::nan("")),
                            R(HUGE_VAL)};
    VertexBuffer_SetWriterMode(false);
    // The pass from memory has to come first, as the freeze in the second cannot be undone on the
    // one buffer both use.
    for (const bool frozen : {false, true})
    {
        if (frozen) Call("vertex_freeze", {R(buffer)});
        for (const RValue& kind : kinds)
        {
            ClearTo(kBlack);
            Call("vertex_submit", {R(buffer), kind, R(-1)});
            FlushVertexBatch();
            EXPECT_TRUE(PixelsEqual(ReadBack(), kWidth, 0, 0, kWidth - 1, kHeight - 1, kBlack))
                << (frozen ? "frozen, " : "from memory, ") << "kind " << &kind - kinds;
        }
    }
    VertexBuffer_SetWriterMode(true);
}
