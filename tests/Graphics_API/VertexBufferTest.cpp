// Vertex buffers written through the built-ins: the bytes each writer leaves, growth, the checked writers'
// reports, the unchecked writers of release mode, and buffers to and from binary buffers.
#include "tests/Graphics_API/VertexCalls.h"
#include "tests/fixtures/Values.h"

#include "Files/javascript/JS_Runtime.h"

#include <cmath>

using namespace VertexCalls;

namespace
{
// Drives the vertex built-ins by name through Call and judges them by the report left behind, the
// answers of the getters and the raw bytes of the block. A usual test makes a format, creates a
// buffer, begins it, writes elements, ends it and reads back; begin must come before the writers,
// and end must follow a whole vertex. The fixture supplies a ten-element format, the calls that
// fill it and the bytes they should leave. The writer mode is not tied to one buffer, so a test
// that goes on with checked calls after unchecked ones first switches it back.
class VertexBufferTest : public VertexTest
{
protected:
    // position_3d, normal, colour, a second colour, texcoord, then one free-form element of every type:
    // 84 bytes.
    static int32_t EveryKindFormat()
    {
        // Each pair is an element's type and its usage. Types 1 to 4 are that many floats, 5 is a
        // packed colour and 6 is four bytes, so the elements start at 0, 12, 24, 28, 32, 40, 44,
        // 52, 64 and 80, and the last one ends at 84.
        return MakeFormat({{3, 1}, {3, 3}, {5, 2}, {5, 2}, {2, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 8}, {6, 13}});
    }

    // The expected bytes of the vertex that WriteEveryKind writes.
    static std::vector<uint8_t> EveryKindBytes()
    {
        // The parts are joined in format order with no padding, so this list must change together
        // with EveryKindFormat and the calls in WriteEveryKind.
        std::vector<uint8_t> v;
        auto add = [&v](const std::vector<uint8_t>& part) { v.insert(v.end(), part.begin(), part.end()); };
        add(Floats(1.5, -2, 3.25));
        add(Floats(0, 1, -1));
        add(Word(0x7F0000FFu)); // engine colour 0xFF0000 is blue; alpha 0.5 truncates to 127
        // This is 4278255488, the real that WriteEveryKind hands to vertex_argb. That writer
        // stores the word as given, where vertex_colour reorders the channels and packs an alpha.
        add(Word(0xFF00FF80u));
        add(Floats(0.25, 0.75));
        add(Floats(7));
        add(Floats(8, 9));
        add(Floats(10, 11, 12));
        add(Floats(13, 14, 15, 16.5));
        // Each value keeps only the low byte of its whole part: -1 gives 255, 256 gives 0, and
        // 300.7 is cut to 300 and leaves 300 - 256 = 44.
        add({1, 255, 0, 44});
        return v;
    }

    // One vertex of EveryKindFormat, written in the order given by the names' positions in order.
    static void WriteEveryKind(int32_t buffer, const std::vector<int>& order)
    {
        const RValue b = R(buffer);
        struct Write
        {
            const char* name;
            std::vector<RValue> args;
        };
        // The row number of a call is the position of its element in EveryKindFormat, so an order
        // is a list of row numbers and kFormatOrder writes the elements as the format lists them.
        // A row added here needs its element at the same place in the format.
        const Write writes[] = {
            {"vertex_position_3d", {b, R(1.5), R(-2), R(3.25)}},
            {"vertex_normal", {b, R(0), R(1), R(-1)}},
            {"vertex_colour", {b, R(0xFF0000), R(0.5)}},
            {"vertex_argb", {b, R(4278255488.0)}},
            {"vertex_texcoord", {b, R(0.25), R(0.75)}},
            {"vertex_float1", {b, R(7)}},
            {"vertex_float2", {b, R(8), R(9)}},
            {"vertex_float3", {b, R(10), R(11), R(12)}},
            {"vertex_float4", {b, R(13), R(14), R(15), R(16.5)}},
            {"vertex_ubyte4", {b, R(1), R(-1), R(256), R(300.7)}},
        };
        // Rows that share an element type must keep their relative order, because a writer may
        // take the first free element of its type. See the shuffled order in the checked test.
        for (int i : order)
            Call(writes[i].name, writes[i].args);
    }
};

// Format order is the one order that suits both modes: the checked writers accept it, and the
// unchecked ones, which append, need it to put each element at its offset.
const std::vector<int> kFormatOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The first vertex is written in format order and the second shuffled, and both must come out byte
// for byte the same, since a checked writer looks up the offset of its element instead of
// appending.
TEST_F(VertexBufferTest, CheckedWritersPlaceEveryElementKindAtItsOffsetInAnyOrder)
{
    const int32_t format = EveryKindFormat();
    ASSERT_EQ(VertexFormat_Find(format)->stride, 84);
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(buffer), R(format)});
    WriteEveryKind(buffer, kFormatOrder);
    // Shuffled, but not freely: vertex_colour (2) stays ahead of vertex_argb (3), the texture
    // coordinate (4) ahead of vertex_float2 (6), and position and normal (0, 1) ahead of
    // vertex_float3 (7). Each later call would otherwise take the earlier element of the same
    // type.
    WriteEveryKind(buffer, {9, 5, 0, 8, 2, 1, 7, 4, 6, 3});
    Call("vertex_end", {R(buffer)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 2.0);
    EXPECT_EQ(Bytes(buffer, 0, 84), EveryKindBytes());
    EXPECT_EQ(Bytes(buffer, 84, 84), EveryKindBytes());
    // Two vertices end at 2 * 84 = 168, and the four bytes after them must still be zero, which
    // shows that no writer ran over the end of its element.
    EXPECT_EQ(Bytes(buffer, 168, 4), std::vector<uint8_t>(4, 0));
}

TEST_F(VertexBufferTest, UncheckedWritersAppendTheSameBytesInFormatOrder)
{
    const int32_t format = EveryKindFormat();
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(buffer), R(format)});
    // The mode is switched only around the writers, so begin, end and the getters are called under
    // the checked mode and only the element calls differ from the test above.
    VertexBuffer_SetWriterMode(false);
    WriteEveryKind(buffer, kFormatOrder);
    WriteEveryKind(buffer, kFormatOrder);
    VertexBuffer_SetWriterMode(true);
    Call("vertex_end", {R(buffer)});
    EXPECT_EQ(TakeReport().text, "");
    // The unchecked writers keep the vertex count too: twenty elements in a format of ten make two
    // vertices.
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 2.0);
    EXPECT_EQ(Bytes(buffer, 0, 84), EveryKindBytes());
    EXPECT_EQ(Bytes(buffer, 84, 84), EveryKindBytes());
}

TEST_F(VertexBufferTest, WriterModeSwapsTheFunctionsBehindTheNames)
{
    // The unchecked writers do not look the element up, so a texcoord written first lands at offset 0.
    const int32_t format = MakeFormat({{2, 1}, {2, 4}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    // Both rounds use the same buffer with no vertex_end between them. The second vertex_begin
    // starts again at offset 0, so the unchecked round overwrites what the checked one wrote.
    for (bool checked : {true, false})
    {
        VertexBuffer_SetWriterMode(checked);
        Call("vertex_begin", {R(buffer), R(format)});
        Call("vertex_texcoord", {R(buffer), R(5), R(6)});
        Call("vertex_position", {R(buffer), R(1), R(2)});
        // Checked, the texture coordinate goes to its own offset 8 and the position to 0, giving
        // 1, 2, 5, 6. Unchecked, the calls land in the order made, giving 5, 6, 1, 2.
        EXPECT_EQ(Bytes(buffer, 0, 16), checked ? Floats(1, 2, 5, 6) : Floats(5, 6, 1, 2)) << checked;
    }
    EXPECT_EQ(TakeReport().text, "");
}

// Bytecode passes whole-number literals as 32-bit integers, and a comparison answers a truth value: the
// built-ins take them, and 64-bit integers, as the reals they stand for, where each was a fatal argument type.
TEST_F(VertexBufferTest, IntegersAndTruthValuesAreTakenAsTheRealsTheyStandFor)
{
    // The cast to unsigned keeps the sign from spreading when the payload is widened: -3 is passed
    // as 0xFFFFFFFD with nothing set above the low 32 bits, so the built-in has to read it by its
    // 32-bit kind.
    const auto i32 = [](int32_t v) { return Fixture::Kind(VALUE_INT32, uint32_t(v)); };
    const auto i64 = [](int64_t v) { return Fixture::Kind(VALUE_INT64, v); };
    const auto truth = [](bool v)
    {
        // A truth value carries its payload as a real, 1.0 or 0.0, and differs from a number only
        // in its kind.
        RValue b = R(v ? 1.0 : 0.0);
        b.kind = VALUE_BOOL;
        return b;
    };
    // Two floats, a colour and four bytes: 8 + 4 + 4 = 16 bytes a vertex, which the offsets and
    // sizes further down rely on.
    const int32_t format = MakeFormat({{2, 1}, {5, 2}, {6, 5}});
    const double buffer = Call("vertex_create_buffer_ext", {i32(300)});
    ASSERT_EQ(TakeReport().text, "");
    ASSERT_EQ(Call("vertex_get_buffer_size", {i32(int32_t(buffer))}), 300.0);
    const RValue b = i32(int32_t(buffer));
    struct Write
    {
        const char* name;
        std::vector<RValue> args;
    };
    // The kinds are mixed on purpose: the format and one of the buffer indices are passed as
    // 64-bit integers, and the byte writer gets truth values next to both integer widths.
    const Write writes[] = {
        {"vertex_begin", {b, i64(format)}},
        {"vertex_position", {b, i32(-3), i64(5)}},
        {"vertex_argb", {i64(int64_t(buffer)), i64(0x11223344)}},
        {"vertex_ubyte4", {b, truth(true), i32(2), i64(3), truth(false)}},
        {"vertex_end", {b}},
    };
    for (const Write& w : writes)
    {
        Call(w.name, w.args);
        // The report is taken after each call, so a failure names the built-in that refused its
        // arguments.
        EXPECT_EQ(TakeReport().text, "") << w.name;
    }
    EXPECT_EQ(Call("vertex_get_number", {b}), 1.0);
    EXPECT_EQ(Bytes(int32_t(buffer), 0, 16), Cat({Floats(-3, 5), Word(0x11223344u), {1, 2, 3, 0}}));

    // A binary buffer of two vertices, taken whole and from its second vertex on.
    const int32_t binary = int32_t(Call("buffer_create", {R(32), R(BUFFER_FIXED), R(1)}));
    // Byte 16 is the first byte of the second vertex. The 7 placed there shows later that an
    // offset of 16 was really applied.
    Call("buffer_poke", {R(binary), R(16), R(BUFFER_U8), R(7)});
    const double whole = Call("vertex_create_buffer_from_buffer", {i32(binary), i32(format)});
    // The truth value stands for a count of 1, so this buffer holds only the second vertex.
    const double second = Call("vertex_create_buffer_from_buffer_ext", {i32(binary), i64(format), i32(16), truth(true)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(Call("vertex_get_number", {i32(int32_t(whole))}), 2.0);
    EXPECT_EQ(Call("vertex_get_number", {i32(int32_t(second))}), 1.0);
    EXPECT_EQ(Bytes(int32_t(second), 0, 1), std::vector<uint8_t>{7});

    Call("vertex_submit", {b, i32(4), i32(-1)});
    Call("vertex_delete_buffer", {i64(int64_t(whole))});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(VertexBuffer_Find(int32_t(whole)), nullptr);
}

// vertex_argb keeps the low 32 bits of any whole value, in both modes: a real beyond the 64-bit range too, which
// was stored as 0.
TEST_F(VertexBufferTest, ArgbKeepsTheLowWordOfAnyWholeValue)
{
    const int32_t format = MakeFormat({{5, 2}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    // The expected words are the values modulo 2^32. 4294967301 is 2^32 + 5 and leaves 5; 1e19 is
    // 0x8AC7230489E80000 and leaves 0x89E80000; its negative leaves 2^32 minus that, 0x76180000.
    // All the reals here are exact as doubles, so no rounding enters the comparison.
    const std::pair<RValue, uint32_t> cases[] = {
        {R(4294967301.0), 5u},
        {R(-1), 0xFFFFFFFFu},
        {R(1e19), 0x89E80000u},
        {R(-1e19), 0x76180000u},
        {R(-9223372036854779904.0), 0xFFFFF000u}, // -(2^63 + 4096)
        {Fixture::Kind(VALUE_INT64, (int64_t{1} << 40) + 7), 7u},
    };
    for (const bool checked : {true, false})
    {
        // Each round begins the buffer again, which puts the writes back at offset 0, so case i is
        // found at byte 4 * i in both modes.
        Call("vertex_begin", {R(buffer), R(format)});
        VertexBuffer_SetWriterMode(checked);
        for (const auto& c : cases)
            Call("vertex_argb", {R(buffer), c.first});
        VertexBuffer_SetWriterMode(true);
        Call("vertex_end", {R(buffer)});
        EXPECT_EQ(TakeReport().text, "");
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(Bytes(buffer, int32_t(4 * i), 4), Word(cases[i].second)) << "case " << i << (checked ? "" : " (release mode)");
    }
}

TEST_F(VertexBufferTest, SmallBufferGrowsByHalfPlusOneVertexWhenAVertexStarts)
{
    // Two floats, a colour and two floats: 8 + 4 + 8 = 20 bytes a vertex. The sizes expected below
    // follow from this stride.
    const int32_t format = MakeFormat({{2, 1}, {5, 2}, {2, 4}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer_ext", {R(10)}));
    // The 10 bytes asked for are raised to the smallest block, 256 bytes.
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(buffer)}), 256.0);
    Call("vertex_begin", {R(buffer), R(format)});
    std::vector<double> sizes;
    for (int v = 0; v < 21; ++v)
    {
        Call("vertex_position", {R(buffer), R(v), R(v)});
        // The size is read after the first element of the vertex, not after the last, which pins
        // growth to the moment a vertex is opened.
        sizes.push_back(Call("vertex_get_buffer_size", {R(buffer)}));
        Call("vertex_argb", {R(buffer), R(v)});
        Call("vertex_texcoord", {R(buffer), R(0), R(0)});
    }
    EXPECT_EQ(sizes[11], 256.0) << "the 12th vertex fits";
    // Twelve vertices take 240 bytes and the thirteenth would end at 260, past 256. The new size
    // is 256 + 128 + 20 = 404.
    EXPECT_EQ(sizes[12], 404.0) << "the 13th vertex grows the block";
    EXPECT_EQ(sizes[19], 404.0);
    // Twenty vertices take 400 of the 404 bytes and the next one would end at 420, so the block
    // becomes 404 + 202 + 20 = 626.
    EXPECT_EQ(sizes[20], 626.0) << "the 21st vertex grows it again";
    EXPECT_EQ(Bytes(buffer, 0, 8), Floats(0, 0)) << "growth keeps what was written";
    EXPECT_EQ(Bytes(buffer, 12 * 20, 8), Floats(12, 12));
    // The 21 vertices end at 420, so the remaining 206 bytes must be zero although the block was
    // replaced twice.
    EXPECT_EQ(Bytes(buffer, 21 * 20, 626 - 21 * 20), std::vector<uint8_t>(626 - 21 * 20, 0)) << "and zero-fills";
}

TEST_F(VertexBufferTest, NegativeAndTinySizesBecomeTheSmallestBuffer)
{
    // Sizes below the minimum are not an error: a negative one, zero and 255.9 all give 256 bytes.
    // Without a size the block starts at 32768.
    for (double size : {-5.0, 0.0, 255.9})
        EXPECT_EQ(Call("vertex_get_buffer_size", {R(Call("vertex_create_buffer_ext", {R(size)}))}), 256.0) << size;
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(Call("vertex_create_buffer"))}), 32768.0);
}

// vertex_float2 selects an element by type and not by usage, so the first call fills the position
// and the second the texture coordinate. Together they complete one vertex.
TEST_F(VertexBufferTest, FloatWritersFillSameTypedElementsInTurn)
{
    const int32_t format = MakeFormat({{2, 1}, {2, 4}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(buffer), R(format)});
    Call("vertex_float2", {R(buffer), R(1), R(2)});
    Call("vertex_float2", {R(buffer), R(3), R(4)});
    Call("vertex_end", {R(buffer)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(Bytes(buffer, 0, 16), Floats(1, 2, 3, 4));
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 1.0);
}

TEST_F(VertexBufferTest, CheckedWriterMisuseIsFatalAndWritesNothing)
{
    const int32_t format = MakeFormat({{2, 1}, {5, 2}});
    const int32_t frozen = int32_t(Call("vertex_create_buffer"));
    // The flag is set by hand, so the buffer counts as frozen without vertices having to be
    // written, ended and frozen first.
    VertexBuffer_Find(frozen)->m_Frozen = true;
    const int32_t idle = int32_t(Call("vertex_create_buffer"));
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(buffer), R(format)});
    // Leaves the vertex half written: the two-float element is taken and the colour is still free.
    // The cases below need both, one for the "already written" report and the other so that a
    // refused vertex_argb would have had a place to write to.
    Call("vertex_position", {R(buffer), R(1), R(2)});
    ASSERT_EQ(TakeReport().text, "");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"vertex_position", {R(buffer), R(1)}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_ubyte4", {R(buffer), R(1), R(1), R(1)}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_argb", {R(buffer), Fixture::Arg("red")}, "VERTEX BUILDER: Illegal argument type"},
        // A pointer is no number: refused as well, and nothing is written.
        {"vertex_argb", {R(buffer), Fixture::Kind(VALUE_PTR, 0x11223344)}, "VERTEX BUILDER: Illegal argument type"},
        {"vertex_position", {R(buffer), Fixture::Kind(VALUE_UNDEFINED), R(4)}, "VERTEX BUILDER: Illegal argument type"},
        {"vertex_argb", {R(99), R(1)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_argb", {R(-1), R(1)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_argb", {R(frozen), R(1)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_argb", {R(idle), R(1)}, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"vertex_normal", {R(buffer), R(0), R(0), R(1)}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
        {"vertex_float4", {R(buffer), R(0), R(0), R(1), R(1)}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
        {"vertex_position", {R(buffer), R(3), R(4)}, "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"},
        {"vertex_float2", {R(buffer), R(3), R(4)}, "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"},
    };
    for (const Case& c : cases)
    {
        Call(c.name, c.args);
        // The report is taken straight after the call, so each message is matched with its own
        // case. The last argument asks for a fatal report.
        EXPECT_TRUE(Reports(TakeReport(), c.message, true)) << c.name;
    }
    // The first eight bytes are 1.0 and 2.0 as little-endian floats, still those of the accepted
    // call and not 3 and 4. The colour's four bytes are zero, so none of the refused vertex_argb
    // calls stored anything.
    EXPECT_EQ(Bytes(buffer, 0, 12), (std::vector<uint8_t>{0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 0, 0}));
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 0.0);
    EXPECT_EQ(Bytes(idle, 0, 4), std::vector<uint8_t>(4, 0));
}

TEST_F(VertexBufferTest, BufferBuiltinMisuseIsFatal)
{
    const int32_t format = MakeFormat({{2, 1}});
    const int32_t frozen = int32_t(Call("vertex_create_buffer"));
    VertexBuffer_Find(frozen)->m_Frozen = true;
    // Begun but without a vertex, this buffer is refused by freeze and submit for want of
    // vertex_end. The buffer called partial has one element of two, so vertex_end itself is
    // refused there.
    const int32_t writing = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(writing), R(format)});
    const int32_t partial = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(partial), R(MakeFormat({{2, 1}, {2, 4}}))});
    Call("vertex_position", {R(partial), R(0), R(0)});
    ASSERT_EQ(TakeReport().text, "");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // The calls run in order on the same buffers, so a case that wrongly succeeded, such as a
    // delete or an end of the buffer being written, would upset the cases after it.
    // vertex_create_buffer_ext reports under the name vertex_create_buffer.
    const std::vector<Case> cases = {
        {"vertex_create_buffer", {R(1)}, "vertex_create_buffer: Illegal argument count"},
        {"vertex_create_buffer_ext", {}, "vertex_create_buffer: Illegal argument count"},
        {"vertex_create_buffer_ext", {Fixture::Arg("big")}, "vertex_create_buffer: Illegal argument type"},
        {"vertex_create_buffer_ext", {Fixture::Kind(VALUE_PTR, 512)}, "vertex_create_buffer: Illegal argument type"},
        {"vertex_begin", {R(writing)}, "vertex_begin: Illegal argument count"},
        {"vertex_begin", {R(writing), Fixture::Arg("f")}, "vertex_begin: Illegal argument type"},
        {"vertex_begin", {R(writing), Fixture::Kind(VALUE_PTR, format)}, "vertex_begin: Illegal argument type"},
        {"vertex_begin", {R(77), R(format)}, "vertex_begin: Illegal vertex buffer specified."},
        {"vertex_begin", {R(frozen), R(format)}, "vertex_begin: Illegal vertex buffer specified."},
        {"vertex_end", {}, "vertex_end: Illegal argument count"},
        {"vertex_end", {Fixture::Arg("b")}, "vertex_end: Illegal argument type"},
        {"vertex_end", {Fixture::Kind(VALUE_PTR, writing)}, "vertex_end: Illegal argument type"},
        {"vertex_end", {R(77)}, "vertex_end: Illegal vertex buffer specified."},
        {"vertex_end", {R(partial)}, "vertex_end: Must finish writing vertex before end."},
        {"vertex_freeze", {}, "vertex_freeze: Illegal argument count"},
        {"vertex_freeze", {Fixture::Arg("b")}, "vertex_freeze: Illegal argument type"},
        {"vertex_freeze", {Fixture::Kind(VALUE_PTR, writing)}, "vertex_freeze: Illegal argument type"},
        {"vertex_freeze", {R(77)}, "vertex_freeze: Illegal vertex buffer specified."},
        {"vertex_freeze", {R(frozen)}, "vertex_freeze: Illegal vertex buffer specified."},
        {"vertex_freeze", {R(writing)}, "vertex_freeze: must end the vertex builder first"},
        {"vertex_get_number", {}, "vertex_get_number: Illegal argument count"},
        {"vertex_get_number", {Fixture::Arg("b")}, "vertex_get_number: Illegal argument type"},
        {"vertex_get_number", {Fixture::Kind(VALUE_UNDEFINED)}, "vertex_get_number: Illegal argument type"},
        {"vertex_get_number", {R(77)}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_delete_buffer", {}, "vertex_delete_buffer: Illegal argument count"},
        {"vertex_delete_buffer", {Fixture::Arg("b")}, "vertex_delete_buffer: Illegal argument type"},
        {"vertex_delete_buffer", {Fixture::Kind(VALUE_PTR, writing)}, "vertex_delete_buffer: Illegal argument type"},
        {"vertex_delete_buffer", {R(77)}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_submit", {R(writing), R(4)}, "vertex_submit: Illegal argument count"},
        {"vertex_submit", {R(writing), Fixture::Arg("4"), R(-1)}, "vertex_submit: Illegal argument type"},
        {"vertex_submit", {Fixture::Kind(VALUE_PTR, writing), R(4), R(-1)}, "vertex_submit: Illegal argument type"},
        {"vertex_submit", {R(writing), Fixture::Kind(VALUE_PTR, 4), R(-1)}, "vertex_submit: Illegal argument type"},
        {"vertex_submit", {R(writing), R(4), Fixture::Arg("tex")}, "vertex_submit: Illegal argument type"},
        {"vertex_submit", {R(77), R(4), R(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_submit", {R(writing), R(4), R(-1)}, "vertex_submit: Must finish with vertex_end() before submitting."},
    };
    for (const Case& c : cases)
    {
        Call(c.name, c.args);
        EXPECT_TRUE(Reports(TakeReport(), c.message, true)) << c.name;
    }
    // An unknown format is fatal too, and leaves the buffer as it was.
    Call("vertex_begin", {R(writing), R(0x42)});
    EXPECT_TRUE(TakeReport().fatal);
    // The pointer must still be that of the format begun at the top. It also shows that none of
    // the refused vertex_end or vertex_delete_buffer calls took effect.
    EXPECT_EQ(VertexBuffer_Find(writing)->m_pWritingFormat, VertexFormat_Find(format));
}

TEST_F(VertexBufferTest, SubmitRefusesPrimitiveKindsOutsideOneToFive)
{
    const int32_t format = MakeFormat({{2, 1}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(buffer), R(format)});
    // The buffer is ended properly, though empty, so the kind of primitive is the only thing left
    // for vertex_submit to refuse.
    Call("vertex_end", {R(buffer)});
    for (double kind : {0.0, 6.0, -1.0, 99.0})
    {
        Call("vertex_submit", {R(buffer), R(kind), R(-1)});
        EXPECT_TRUE(Reports(TakeReport(), "vertex_submit: Primitive type error.", true)) << kind;
    }
    // A 64-bit kind past 32 bits whose low bits are a triangle list (4) is no kind either.
    Call("vertex_submit", {R(buffer), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 4), R(-1)});
    EXPECT_TRUE(Reports(TakeReport(), "vertex_submit: Primitive type error.", true)) << "2^32 + 4";
}

// The getter answers -1 as well as reporting, which a caller can see only when the fatal error
// returns. The flag is put back before the report is examined, so that a failing check does not
// leave it set.
TEST_F(VertexBufferTest, BufferSizeOfAMissingBufferIsMinusOneAndAFatalError)
{
    g_ExitChain = true; // the fatal native error returns instead of ending the process
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(5)}), -1.0);
    g_ExitChain = false;
    EXPECT_TRUE(Reports(TakeReport(), "Vertex Buffer index is out of range", true));
}

TEST_F(VertexBufferTest, AnIndexThatIsNoWholeNumberOf32BitsNamesNoBuffer)
{
    const int32_t format = MakeFormat({{2, 1}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    // Index 0 has to be a live buffer: a conversion that turned NaN, an infinity or 2^32 into 0
    // would then hit it and do damage that shows, instead of being refused for lack of a buffer.
    // The binary buffer below takes index 0 for the same reason.
    ASSERT_EQ(buffer, 0);
    ASSERT_EQ(Call("buffer_create", {R(16), R(BUFFER_FIXED), R(1)}), 0.0);
    Call("vertex_begin", {R(buffer), R(format)});
    Call("vertex_position", {R(buffer), R(1), R(2)});
    ASSERT_EQ(TakeReport().text, "");
    struct Case
    {
        const char* name;
        std::vector<RValue> rest;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"vertex_begin", {R(format)}, "vertex_begin: Illegal vertex buffer specified."},
        {"vertex_position", {R(3), R(4)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_end", {}, "vertex_end: Illegal vertex buffer specified."},
        {"vertex_get_number", {}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_submit", {R(4), R(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_freeze", {}, "vertex_freeze: Illegal vertex buffer specified."},
        {"vertex_delete_buffer", {}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_create_buffer_from_buffer", {R(format)}, "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
    };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    for (double bad : {nan, inf, -inf})
    {
        for (const Case& c : cases)
        {
            // The bad index is put in front of the arguments of each case, which are otherwise
            // valid, so the index alone can cause the refusal.
            std::vector<RValue> args = {R(bad)};
            args.insert(args.end(), c.rest.begin(), c.rest.end());
            Call(c.name, args);
            EXPECT_TRUE(Reports(TakeReport(), c.message, true)) << c.name << " " << bad;
        }
        g_ExitChain = true;
        EXPECT_EQ(Call("vertex_get_buffer_size", {R(bad)}), -1.0) << bad;
        g_ExitChain = false;
        EXPECT_TRUE(Reports(TakeReport(), "Vertex Buffer index is out of range", true)) << bad;
    }
    // Release mode's freeze and writers take no such number for buffer 0 either.
    VertexBuffer_SetWriterMode(false);
    // The low 32 bits of 2^32 are zero, so cutting the integer to 32 bits would also name buffer
    // 0.
    for (const RValue& bad : {R(nan), R(inf), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        Call("vertex_position", {bad, R(5), R(6)});
        Call("vertex_freeze", {bad});
    }
    VertexBuffer_SetWriterMode(true);
    // The unchecked functions refuse in silence, so the proof is the state of buffer 0: still
    // there, not frozen, still in its format and holding one vertex.
    const CVertexBuffer* kept = VertexBuffer_Find(buffer);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->m_Frozen);
    EXPECT_EQ(kept->m_pWritingFormat, VertexFormat_Find(format));
    EXPECT_EQ(kept->m_VertexCount, 1);
    // Slot 1 is empty, so the refused vertex_create_buffer_from_buffer calls made no vertex
    // buffer.
    EXPECT_EQ(VertexBuffer_Find(1), nullptr);
    // The write position stood at 8 after the one valid vertex, so an unchecked write that got
    // through would have put 5 and 6 into the eight bytes expected to be zero.
    EXPECT_EQ(Bytes(buffer, 0, 16), Cat({Floats(1, 2), std::vector<uint8_t>(8, 0)}));
}

TEST_F(VertexBufferTest, EndRightAfterBeginGivesAnEmptyBuffer)
{
    const int32_t buffer = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(buffer), R(MakeFormat({{2, 1}}))});
    Call("vertex_end", {R(buffer)});
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 0.0);
    // vertex_end records the format of the contents even when there are no vertices, so the buffer
    // counts as finished.
    EXPECT_NE(VertexBuffer_Find(buffer)->m_pContentsFormat, nullptr);
}

TEST_F(VertexBufferTest, TableFillsFromZeroAndDoublesFromThirtyTwoSlots)
{
    // The 33rd buffer no longer fits 32 slots, so the table doubles to 64 and the indices run on
    // without a gap.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(Call("vertex_create_buffer"), double(i));
    EXPECT_EQ(VertexBuffer_SlotCount(), 64);
    EXPECT_EQ(Call("vertex_delete_buffer", {R(7)}), -1.0);
    EXPECT_EQ(VertexBuffer_Find(7), nullptr);
    // The freed slot 7 is handed out again before the unused slots from 33 on. An index kept by a
    // script after a deletion may therefore name a different buffer later.
    EXPECT_EQ(Call("vertex_create_buffer"), 7.0);
    EXPECT_EQ(TakeReport().text, "");
}

TEST_F(VertexBufferTest, UncheckedWritersNeverWriteOutsideTheBlock)
{
    // One colour a vertex (4 bytes), written with 16-byte elements from a block that starts small: the block
    // must grow for the element, not only for the vertex.
    const int32_t format = MakeFormat({{5, 2}});
    const int32_t buffer = int32_t(Call("vertex_create_buffer_ext", {R(1)}));
    Call("vertex_begin", {R(buffer), R(format)});
    VertexBuffer_SetWriterMode(false);
    for (int i = 0; i < 100; ++i)
        Call("vertex_float4", {R(buffer), R(i), R(i), R(i), R(i)});
    // The count follows the elements written: 100 calls in a format of one element are 100
    // vertices, although 1600 bytes would hold 400 vertices of 4 bytes.
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 100.0);
    EXPECT_GE(Call("vertex_get_buffer_size", {R(buffer)}), 1600.0);
    EXPECT_EQ(Bytes(buffer, 99 * 16, 16), Floats(99, 99, 99, 99));

    // Buffers that do not exist or are not being written take nothing, silently.
    const int32_t idle = int32_t(Call("vertex_create_buffer"));
    // Covers a negative index, one past the table and a buffer that exists but was not begun. The
    // call after the loop leaves out the coordinates, and submit and freeze are tried on a missing
    // buffer as well.
    for (double index : {-1.0, 500.0, double(idle)})
        Call("vertex_position", {R(index), R(1), R(1)});
    Call("vertex_position", {R(buffer)});
    Call("vertex_submit", {R(500), R(4), R(-1)});
    Call("vertex_freeze", {R(500)});
    VertexBuffer_SetWriterMode(true);
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(Call("vertex_get_number", {R(idle)}), 0.0);
    EXPECT_EQ(Bytes(idle, 0, 8), std::vector<uint8_t>(8, 0));
}

// An unchecked element that would end past the 32-bit range of a buffer's block is refused: the sum of the write
// position and the element's size is taken in 64 bits, where near 2 GB it wrapped below the block's size and
// handed out a place past the block's end.
TEST_F(VertexBufferTest, AnUncheckedElementEndingPastTheThirtyTwoBitRangeIsRefused)
{
    // Only the begun buffer matters here. The test calls VertexBuffer_AppendElement itself and
    // never passes through a writer, so no element is stored.
    const int32_t format = MakeFormat({{5, 2}});
    const int32_t index = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(index), R(format)});
    CVertexBuffer* buffer = VertexBuffer_Find(index);
    ASSERT_NE(buffer, nullptr);
    const int32_t position = buffer->m_WritePosition, capacity = buffer->m_Capacity;
    // Only the bookkeeping is moved: nothing is written through the place the call answers.
    buffer->m_WritePosition = INT32_MAX - 8;
    // The position stays below the capacity, with 4 bytes left. Adding 16 gives 2^31 + 7, which in
    // 32 bits wraps to a negative number and would pass as fitting.
    buffer->m_Capacity = INT32_MAX - 4;
    EXPECT_EQ(VertexBuffer_AppendElement(index, 16), nullptr);
    // The true values go back before any other call uses the buffer, because the altered ones
    // describe a block of about 2 GB that was never allocated.
    buffer->m_WritePosition = position;
    buffer->m_Capacity = capacity;
    Call("vertex_end", {R(index)});
}

namespace
{
// What the valueOf of a script object given to an unchecked writer does to the buffer being written.
int32_t g_WrittenBuffer = -1;
// Chooses between deleting the buffer and writing 100 colours to it. This and the index above are
// set before each writer call, since the native function has no other way to learn which case is
// running.
bool g_DeleteIt = false;

// Runs inside the writer that is converting its argument and calls the built-ins again on the same
// buffer. The 100 colours take 400 bytes, more than the 256 of the smallest block, so the block is
// certain to be replaced on the way.
void WriteOrDelete(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (g_DeleteIt)
        Call("vertex_delete_buffer", {R(g_WrittenBuffer)});
    else
        for (int i = 0; i < 100; ++i)
            Call("vertex_argb", {R(g_WrittenBuffer), R(0x01020304)});
    // The number the writer finally receives. Its four bytes all differ, so a swapped channel or
    // the wrong byte shows in the result.
    JS_SetReal(result, double(0x0A0B0C0D));
}
} // namespace

// An unchecked writer whose value is a script object converts it before it takes the element's place: the
// object's valueOf may write the buffer (growing its block) or delete it, and the element then follows what
// it wrote or goes nowhere; before, the place was taken first, and the value was stored into the block that
// the growth or the deletion had freed.
TEST_F(VertexBufferTest, UncheckedWritersConvertTheirValuesBeforeTakingTheirPlace)
{
    // The test needs a script object with a valueOf, so it turns the object model on and restores
    // the former setting at the end, as other tests share the flag.
    const bool savedModel = g_ObjectModel;
    g_ObjectModel = true;
    RValue object;
    RValue_SetUndefined(&object);
    JS_StandardObjectInit(&object, nullptr, nullptr, 0, nullptr);
    object.pObj->AddObjectProperty("valueOf", JS_NewNativeFunction(WriteOrDelete, 0, false), JS_ATTR_HIDDEN);
    const int32_t format = MakeFormat({{5, 2}});
    VertexBuffer_SetWriterMode(false);
    // One value, three encodings. vertex_argb stores the word whole; vertex_colour reads red 0x0D,
    // green 0x0C and blue 0x0B and adds alpha 0xFF for 1.0; vertex_ubyte4 keeps only the low byte
    // 0x0D and takes the others from its plain arguments.
    const struct
    {
        const char* writer;
        std::vector<uint8_t> element;
    } writers[] = {
        {"vertex_argb", Word(0x0A0B0C0Du)},
        {"vertex_colour", Word(0xFF0D0C0Bu)}, // engine colour: red in the low byte
        {"vertex_ubyte4", {0x0D, 2, 3, 4}},
    };
    for (const auto& w : writers)
        for (bool deleteIt : {false, true})
        {
            const std::string writer = w.writer;
            SCOPED_TRACE(writer + (deleteIt ? " deleting" : " writing"));
            g_DeleteIt = deleteIt;
            g_WrittenBuffer = int32_t(Call("vertex_create_buffer_ext", {R(1)}));
            Call("vertex_begin", {R(g_WrittenBuffer), R(format)});
            // The third argument is the alpha of vertex_colour. vertex_argb is given it too and,
            // unchecked, still writes its element.
            std::vector<RValue> args = {R(g_WrittenBuffer), object, R(1)};
            if (writer == "vertex_ubyte4") args = {R(g_WrittenBuffer), object, R(2), R(3), R(4)};
            Call(w.writer, args);
            // In the deleting case there is no block left to read. That the buffer is gone and the
            // writer returned is the whole result.
            if (deleteIt)
            {
                EXPECT_EQ(VertexBuffer_Find(g_WrittenBuffer), nullptr);
                continue;
            }
            // The 100 vertices of valueOf and the one of the outer writer. Its element has to sit
            // at 100 * 4 = 400; a place taken before the conversion would have been offset 0.
            EXPECT_EQ(Call("vertex_get_number", {R(g_WrittenBuffer)}), 101.0);
            EXPECT_EQ(Bytes(g_WrittenBuffer, 0, 4), Word(0x01020304u)) << "the first vertex is valueOf's";
            EXPECT_EQ(Bytes(g_WrittenBuffer, 400, 4), w.element) << "the element follows what valueOf wrote";
            Call("vertex_delete_buffer", {R(g_WrittenBuffer)});
        }
    VertexBuffer_SetWriterMode(true);
    RValueRelease(&object);
    g_ObjectModel = savedModel;
}

TEST_F(VertexBufferTest, ReleaseModeSwitchedInsideAVertexNeverWritesOutsideTheBlock)
{
    // The checked position opens a vertex at 0; unchecked writes then move the write position to the very end
    // of the block; the checked colour that finishes the vertex must still land inside it.
    const int32_t format = MakeFormat({{2, 1}, {5, 2}}); // 12 bytes
    const int32_t buffer = int32_t(Call("vertex_create_buffer_ext", {R(256)}));
    Call("vertex_begin", {R(buffer), R(format)});
    Call("vertex_position", {R(buffer), R(1), R(2)});
    VertexBuffer_SetWriterMode(false);
    for (int i = 0; i < 16; ++i)
        Call("vertex_float4", {R(buffer), R(i), R(i), R(i), R(i)});
    VertexBuffer_SetWriterMode(true);
    // Sixteen elements of 16 bytes end at exactly 256, so the checked position left the write
    // position at 0: a checked vertex moves it on only once it is complete.
    ASSERT_EQ(VertexBuffer_Find(buffer)->m_WritePosition, 256);
    Call("vertex_argb", {R(buffer), R(double(0x11223344u))});
    EXPECT_EQ(TakeReport().text, "");
    const CVertexBuffer* b = VertexBuffer_Find(buffer);
    ASSERT_LE(b->m_WritePosition, b->m_Capacity);
    ASSERT_GE(b->m_Capacity, 256 + 12);
    // The colour is placed at its offset 8 from the present write position, bytes 264 to 267, and
    // so needs a block of at least 268 bytes. Offset 8 from where the vertex was opened would have
    // overwritten unchecked data.
    EXPECT_EQ(Bytes(buffer, 256 + 8, 4), Word(0x11223344u));
    EXPECT_EQ(Bytes(buffer, 240, 16), Floats(15, 15, 15, 15)) << "growth keeps what was written";
}

TEST_F(VertexBufferTest, DeletedFormatLeavesItsBuffersUnsubmittableNotDangling)
{
    const int32_t format = MakeFormat({{2, 1}});
    const int32_t done = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(done), R(format)});
    Call("vertex_position", {R(done), R(1), R(1)});
    Call("vertex_end", {R(done)});
    const int32_t writing = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(writing), R(format)});
    Call("vertex_format_delete", {R(format)});
    // The new format has a vertex of 32 bytes where the old one had 8. A buffer that still held
    // the old pointer or id would be read or written with the wrong size.
    MakeFormat({{4, 1}, {4, 2}}); // takes the freed slot and id
    // A finished buffer loses its contents format with the deletion and is treated like one never
    // ended, while the buffer being written loses its writing format and is treated like one never
    // begun. The vertex count of the first stays.
    Call("vertex_submit", {R(done), R(4), R(-1)});
    EXPECT_TRUE(Reports(TakeReport(), "vertex_submit: Must finish with vertex_end() before submitting.", true));
    Call("vertex_position", {R(writing), R(1), R(1)});
    EXPECT_TRUE(Reports(TakeReport(), "VERTEX BUILDER: Must use vertex_begin() before writing to buffer", true));
    EXPECT_EQ(Call("vertex_get_number", {R(done)}), 1.0);
}

TEST_F(VertexBufferTest, FromBinaryBufferCopiesTheUsedBytes)
{
    const int32_t format = MakeFormat({{3, 1}, {5, 2}, {2, 4}}); // 24 bytes
    // The buffer starts with one byte and grows as it is written, so its allocated size need not
    // match the bytes in use. The 100 used bytes are what must be copied.
    const int32_t binary = int32_t(Call("buffer_create", {R(1), R(BUFFER_GROW), R(1)}));
    IBuffer* source = Buffer_GetFromIndex(binary);
    for (int i = 0; i < 100; ++i)
        Call("buffer_write", {R(binary), R(BUFFER_U8), R(i)});
    ASSERT_EQ(source->m_UsedSize, 100);
    const int32_t buffer = int32_t(Call("vertex_create_buffer_from_buffer", {R(binary), R(format)}));
    EXPECT_EQ(TakeReport().text, "");
    // 100 bytes hold four whole vertices of 24, or 96 bytes. The last 4 bytes are still copied,
    // and the write position is 100, but they do not count as a vertex.
    EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 4.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(buffer)}), 256.0);
    EXPECT_EQ(Bytes(buffer, 0, 100), std::vector<uint8_t>(source->m_pData, source->m_pData + 100));
    EXPECT_EQ(Bytes(buffer, 100, 156), std::vector<uint8_t>(156, 0));
    const CVertexBuffer* made = VertexBuffer_Find(buffer);
    EXPECT_EQ(made->m_WritePosition, 100);
    // The new buffer is in the state that vertex_end leaves: nothing is being written and the
    // contents have a format.
    EXPECT_EQ(made->m_pWritingFormat, nullptr);
    EXPECT_EQ(made->m_pContentsFormat, VertexFormat_Find(format));

    // The copy is the vertex buffer's own: a later write to the binary buffer does not reach it.
    Call("buffer_poke", {R(binary), R(0), R(BUFFER_U8), R(200)});
    EXPECT_EQ(Bytes(buffer, 0, 1), std::vector<uint8_t>{0});
}

TEST_F(VertexBufferTest, FromBinaryBufferExtWrapsAWrapBufferAndClampsAnyOther)
{
    const int32_t format = MakeFormat({{1, 1}}); // 4 bytes
    struct Case
    {
        int32_t kind;
        double offset;
        std::vector<uint8_t> expected; // 3 vertices from the 10 bytes 0..9
    };
    // A wrap buffer takes the offset modulo its 10 bytes, so -3 starts at 7, 23 at 3 and
    // 3000000003 at 3, and reading goes on from byte 0 after byte 9. The other kinds clamp the
    // offset to 0..9 and leave zeros once the source runs out, so 40 yields byte 9 alone.
    const Case cases[] = {
        {BUFFER_WRAP, 6, {6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7}},
        {BUFFER_WRAP, -3, {7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {BUFFER_WRAP, 23, {3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4}},
        {BUFFER_FIXED, 6, {6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0}},
        {BUFFER_FIXED, -3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0}},
        {BUFFER_GROW, 40, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Offsets beyond the 32-bit range by their whole value.
        {BUFFER_WRAP, 3000000003.0, {3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4}},
        {BUFFER_WRAP, -3000000003.0, {7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {BUFFER_FIXED, 3e9, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {BUFFER_FIXED, HUGE_VAL, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const int32_t binary = int32_t(Call("buffer_create", {R(10), R(c.kind), R(1)}));
        IBuffer* source = Buffer_GetFromIndex(binary);
        for (int i = 0; i < 10; ++i)
            source->m_pData[i] = uint8_t(i);
        const int32_t buffer =
            int32_t(Call("vertex_create_buffer_from_buffer_ext", {R(binary), R(format), R(c.offset), R(3)}));
        EXPECT_EQ(TakeReport().text, "");
        EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 3.0);
        // The block is exactly 3 * 4 = 12 bytes: the 256-byte minimum of the other ways to create
        // a buffer does not apply here.
        EXPECT_EQ(Call("vertex_get_buffer_size", {R(buffer)}), 12.0);
        EXPECT_EQ(Bytes(buffer, 0, 12), c.expected) << "kind " << c.kind << " offset " << c.offset;
        EXPECT_EQ(VertexBuffer_Find(buffer)->m_WritePosition, 12);
    }

    // A 64-bit integer offset by its exact value, where one past 2^53 was rounded to a neighbouring real first.
    const std::pair<int64_t, uint8_t> wide[] = {{(int64_t{1} << 53) + 3, 5}, {INT64_MAX, 7}, {INT64_MIN, 2}};
    const int32_t binary = int32_t(Call("buffer_create", {R(10), R(BUFFER_WRAP), R(1)}));
    for (int i = 0; i < 10; ++i)
        Buffer_GetFromIndex(binary)->m_pData[i] = uint8_t(i);
    for (const auto& [offset, first] : wide)
    {
        const int32_t buffer = int32_t(Call("vertex_create_buffer_from_buffer_ext",
                                            {R(binary), R(format), Fixture::Kind(VALUE_INT64, offset), R(1)}));
        EXPECT_EQ(TakeReport().text, "");
        EXPECT_EQ(Bytes(buffer, 0, 4), (std::vector<uint8_t>{first, uint8_t((first + 1) % 10),
                                                              uint8_t((first + 2) % 10), uint8_t((first + 3) % 10)}))
            << offset;
    }
}

TEST_F(VertexBufferTest, AnEmptyBufferMadeFromABinaryBufferCanBeWrittenLater)
{
    const int32_t format = MakeFormat({{2, 1}});
    const int32_t binary = int32_t(Call("buffer_create", {R(16), R(BUFFER_FIXED), R(1)}));
    // Both modes must be able to grow a block of size 0. Growing by half alone would stay at 0 for
    // ever; the extra vertex in the growth rule makes room for the first write.
    for (bool checked : {true, false})
    {
        const int32_t buffer =
            int32_t(Call("vertex_create_buffer_from_buffer_ext", {R(binary), R(format), R(0), R(0)}));
        EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 0.0);
        EXPECT_EQ(Call("vertex_get_buffer_size", {R(buffer)}), 0.0);
        Call("vertex_begin", {R(buffer), R(format)});
        VertexBuffer_SetWriterMode(checked);
        Call("vertex_position", {R(buffer), R(3), R(4)});
        VertexBuffer_SetWriterMode(true);
        Call("vertex_end", {R(buffer)});
        EXPECT_EQ(TakeReport().text, "");
        EXPECT_EQ(Call("vertex_get_number", {R(buffer)}), 1.0) << checked;
        EXPECT_EQ(Bytes(buffer, 0, 8), Floats(3, 4)) << checked;
    }
}

TEST_F(VertexBufferTest, FromBinaryBufferMisuseIsFatal)
{
    const int32_t format = MakeFormat({{2, 1}});
    const int32_t binary = int32_t(Call("buffer_create", {R(16), R(BUFFER_FIXED), R(1)}));
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // The last two cases fail on size alone: 2e9 vertices of 8 bytes are 16e9 bytes, past 32 bits,
    // and 3e9 is already too large as a 32-bit count.
    const std::vector<Case> cases = {
        {"vertex_create_buffer_from_buffer", {R(binary)}, "vertex_create_buffer_from_buffer: Illegal argument count"},
        {"vertex_create_buffer_from_buffer", {R(binary), Fixture::Arg("f")}, "vertex_create_buffer_from_buffer: Illegal argument type"},
        {"vertex_create_buffer_from_buffer", {Fixture::Kind(VALUE_PTR, binary), R(format)}, "vertex_create_buffer_from_buffer: Illegal argument type"},
        {"vertex_create_buffer_from_buffer", {R(9), R(format)}, "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer", {R(binary), R(0x1000009)}, "vertex_create_buffer_from_buffer: specified vertex format doesn't exist"},
        {"vertex_create_buffer_from_buffer_ext", {R(binary), R(format), R(0)}, "vertex_create_buffer_from_buffer_ext: Illegal argument count"},
        {"vertex_create_buffer_from_buffer_ext", {R(binary), R(format), R(0), Fixture::Arg("3")}, "vertex_create_buffer_from_buffer_ext: Illegal argument type"},
        {"vertex_create_buffer_from_buffer_ext", {R(binary), R(format), Fixture::Kind(VALUE_PTR, 0), R(1)}, "vertex_create_buffer_from_buffer_ext: Illegal argument type"},
        {"vertex_create_buffer_from_buffer_ext", {R(9), R(format), R(0), R(1)}, "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer_ext", {R(binary), R(16), R(0), R(1)}, "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"},
        {"vertex_create_buffer_from_buffer_ext", {R(binary), R(format), R(0), R(2e9)}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {"vertex_create_buffer_from_buffer_ext", {R(binary), R(format), R(0), R(3e9)}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Call(c.name, c.args), -1.0) << c.message;
        EXPECT_TRUE(Reports(TakeReport(), c.message, true)) << c.name;
    }
    // The table has no slots at all yet, so each request was refused before a place for the buffer
    // was taken.
    EXPECT_EQ(VertexBuffer_SlotCount(), 0) << "no buffer was made";
}

// Binary buffers from vertex buffers: the vertex bytes, a range of them, and the reports.
class BufferFromVertexBufferTest : public VertexBufferTest
{
protected:
    int32_t m_Format = 0;
    int32_t m_Vertices = 0;

    void SetUp() override
    {
        // The base set-up comes first because the lines after it already call built-ins.
        VertexBufferTest::SetUp();
        m_Format = MakeFormat({{2, 1}}); // 8 bytes
        m_Vertices = int32_t(Call("vertex_create_buffer"));
        Call("vertex_begin", {R(m_Vertices), R(m_Format)});
        // Vertex i holds i and 10 + i, so four vertices fill 32 bytes and a wrong start or count
        // is visible in the values.
        for (int i = 0; i < 4; ++i)
            Call("vertex_position", {R(m_Vertices), R(i), R(10 + i)});
        Call("vertex_end", {R(m_Vertices)});
    }

    // Gives an empty vector for a missing buffer, so that a comparison fails instead of reading
    // through null. The range is not checked: offset + count must lie inside the buffer.
    static std::vector<uint8_t> BinaryBytes(int32_t index, int32_t offset, int32_t count)
    {
        const IBuffer* b = Buffer_GetFromIndex(index);
        if (b == nullptr) return {};
        return std::vector<uint8_t>(b->m_pData + offset, b->m_pData + offset + count);
    }
};

TEST_F(BufferFromVertexBufferTest, CreateCopiesEveryVertexOrTheRangeAsked)
{
    const int32_t whole =
        int32_t(Call("buffer_create_from_vertex_buffer", {R(m_Vertices), R(BUFFER_FIXED), R(1)}));
    EXPECT_EQ(TakeReport().text, "");
    ASSERT_NE(Buffer_GetFromIndex(whole), nullptr);
    // Four vertices of 8 bytes: the binary buffer gets the size of the vertices, not that of the
    // much larger block they were written to.
    EXPECT_EQ(Buffer_GetFromIndex(whole)->m_Size, 32);
    EXPECT_EQ(BinaryBytes(whole, 0, 32), Bytes(m_Vertices, 0, 32));

    // Three vertices asked from vertex 2 are cut to the two that exist.
    const int32_t part = int32_t(
        Call("buffer_create_from_vertex_buffer_ext", {R(m_Vertices), R(BUFFER_GROW), R(4), R(2), R(3)}));
    EXPECT_EQ(TakeReport().text, "");
    ASSERT_NE(Buffer_GetFromIndex(part), nullptr);
    EXPECT_EQ(Buffer_GetFromIndex(part)->m_Size, 16);
    EXPECT_EQ(BinaryBytes(part, 0, 16), Floats(2, 12, 3, 13));
}

TEST_F(BufferFromVertexBufferTest, CopyWritesTheRangeAtTheDestinationOffset)
{
    const int32_t destination = int32_t(Call("buffer_create", {R(24), R(BUFFER_FIXED), R(1)}));
    // Start vertex 1, two vertices, to byte 4 of the destination. They fill bytes 4 to 19 of 24,
    // and the zeros on both sides show that nothing else was touched.
    EXPECT_EQ(Call("buffer_copy_from_vertex_buffer", {R(m_Vertices), R(1), R(2), R(destination), R(4)}), 0.0);
    EXPECT_EQ(TakeReport().text, "");
    EXPECT_EQ(BinaryBytes(destination, 0, 24), Cat({{0, 0, 0, 0}, Floats(1, 11, 2, 12), {0, 0, 0, 0}}));
}

// Begun again in a wider format and not yet ended, the block holds the vertices written since in that format,
// as a submit draws them: the crossings take them by its vertex size.
TEST_F(BufferFromVertexBufferTest, AVertexBufferBeingWrittenAgainIsTakenInTheFormatBeingWritten)
{
    const int32_t wide = MakeFormat({{2, 1}, {2, 4}}); // 16 bytes
    Call("vertex_begin", {R(m_Vertices), R(wide)});
    for (int i = 0; i < 2; ++i)
    {
        Call("vertex_position", {R(m_Vertices), R(i), R(20 + i)});
        Call("vertex_texcoord", {R(m_Vertices), R(30 + i), R(40 + i)});
    }
    const std::vector<uint8_t> written = Floats(0, 20, 30, 40, 1, 21, 31, 41);
    const int32_t whole =
        int32_t(Call("buffer_create_from_vertex_buffer", {R(m_Vertices), R(BUFFER_FIXED), R(1)}));
    EXPECT_EQ(TakeReport().text, "");
    ASSERT_NE(Buffer_GetFromIndex(whole), nullptr);
    // Two vertices of 16 bytes. By the 8-byte format the contents were last ended in, two vertices
    // would give only 16.
    EXPECT_EQ(Buffer_GetFromIndex(whole)->m_Size, 32);
    EXPECT_EQ(BinaryBytes(whole, 0, 32), written);

    // Vertex 1 starts at byte 16 in the wide format, while at 8 bytes a vertex the copy would
    // begin with 30 and 40. The five vertices asked for are cut to the one that remains.
    const int32_t second =
        int32_t(Call("buffer_create_from_vertex_buffer_ext", {R(m_Vertices), R(BUFFER_FIXED), R(1), R(1), R(5)}));
    ASSERT_NE(Buffer_GetFromIndex(second), nullptr);
    EXPECT_EQ(BinaryBytes(second, 0, 16), Floats(1, 21, 31, 41));

    const int32_t destination = int32_t(Call("buffer_create", {R(16), R(BUFFER_FIXED), R(1)}));
    Call("buffer_copy_from_vertex_buffer", {R(m_Vertices), R(1), R(1), R(destination), R(0)});
    EXPECT_EQ(BinaryBytes(destination, 0, 16), Floats(1, 21, 31, 41));
}

TEST_F(BufferFromVertexBufferTest, CrossingMisuseIsReported)
{
    // Not begun at all, this buffer has no vertices. The frozen one is given a vertex before its
    // flag is set, so that its refusal comes from being frozen and not from being empty.
    const int32_t empty = int32_t(Call("vertex_create_buffer"));
    const int32_t frozen = int32_t(Call("vertex_create_buffer"));
    Call("vertex_begin", {R(frozen), R(m_Format)});
    Call("vertex_position", {R(frozen), R(0), R(0)});
    Call("vertex_end", {R(frozen)});
    VertexBuffer_Find(frozen)->m_Frozen = true;
    const int32_t destination = int32_t(Call("buffer_create", {R(8), R(BUFFER_FIXED), R(1)}));
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    const std::string c = "buffer_create_from_vertex_buffer: ";
    const std::string e = "buffer_create_from_vertex_buffer_ext: ";
    const std::string p = "buffer_copy_from_vertex_buffer: ";
    // The expected text is the second string of each pair, built from the prefixes above. Note
    // that the _ext built-in reports a failed creation under the name without _ext.
    const std::vector<std::pair<Case, std::string>> cases = {
        {{"buffer_create_from_vertex_buffer", {R(m_Vertices), R(1)}, ""}, c + "Illegal argument count"},
        {{"buffer_create_from_vertex_buffer", {R(m_Vertices), R(1), Fixture::Arg("1")}, ""}, c + "Illegal argument type"},
        {{"buffer_create_from_vertex_buffer", {R(40), R(1), R(1)}, ""}, c + "Specified vertex buffer doesn't exist."},
        {{"buffer_create_from_vertex_buffer", {R(frozen), R(1), R(1)}, ""}, c + "Can't create buffer from frozen vertex buffer."},
        {{"buffer_create_from_vertex_buffer", {R(empty), R(1), R(1)}, ""}, c + "Can't create buffer from empty vertex buffer."},
        {{"buffer_create_from_vertex_buffer", {R(m_Vertices), R(1), R(0)}, ""}, c + "Illegal alignment size"},
        {{"buffer_create_from_vertex_buffer", {R(m_Vertices), R(1), R(1025)}, ""}, c + "Illegal alignment size"},
        {{"buffer_create_from_vertex_buffer", {R(m_Vertices), R(9), R(1)}, ""}, c + "Error occurred created buffer"},
        {{"buffer_create_from_vertex_buffer_ext", {R(m_Vertices), R(1), R(1), R(0), R(0)}, ""}, e + "Specified number of verts invalid."},
        {{"buffer_create_from_vertex_buffer_ext", {R(m_Vertices), R(1), R(1), R(4), R(1)}, ""}, e + "Specified start vertex out of range."},
        {{"buffer_create_from_vertex_buffer_ext", {R(m_Vertices), R(9), R(1), R(0), R(1)}, ""}, c + "Error occurred created buffer"},
        {{"buffer_copy_from_vertex_buffer", {R(40), R(0), R(1), R(destination), R(0)}, ""}, p + "Illegal Vertex Buffer Index"},
        {{"buffer_copy_from_vertex_buffer", {R(frozen), R(0), R(1), R(destination), R(0)}, ""}, p + "Can't copy from frozen vertex buffer."},
        {{"buffer_copy_from_vertex_buffer", {R(empty), R(0), R(1), R(destination), R(0)}, ""}, p + "Can't copy from empty vertex buffer."},
        {{"buffer_copy_from_vertex_buffer", {R(m_Vertices), R(-1), R(1), R(destination), R(0)}, ""}, p + "Specified start vertex out of range."},
        {{"buffer_copy_from_vertex_buffer", {R(m_Vertices), R(0), R(-2), R(destination), R(0)}, ""}, p + "Specified number of verts invalid."},
        {{"buffer_copy_from_vertex_buffer", {R(m_Vertices), R(0), R(1), R(50), R(0)}, ""}, p + "Illegal Destination Buffer Index"},
    };
    for (const auto& [call, message] : cases)
    {
        Call(call.name, call.args);
        // The last argument is false here: the crossings report their errors as non-fatal, unlike
        // the vertex built-ins tested above.
        EXPECT_TRUE(Reports(TakeReport(), message, false)) << call.name;
    }
    EXPECT_EQ(BinaryBytes(destination, 0, 8), std::vector<uint8_t>(8, 0));
}

// A vertex buffer or destination named by NaN, an infinity or a 64-bit integer past 32 bits is none: the
// crossings refuse it as a missing one, where the getter read it as 0 and took vertex buffer 0 or buffer 0.
TEST_F(BufferFromVertexBufferTest, AnIndexThatIsNoWholeNumberOf32BitsNamesNoVertexBufferOrDestination)
{
    ASSERT_EQ(m_Vertices, 0);
    const int32_t destination = int32_t(Call("buffer_create", {R(8), R(BUFFER_FIXED), R(1)}));
    ASSERT_EQ(destination, 0);
    const std::string c = "buffer_create_from_vertex_buffer: ";
    const std::string e = "buffer_create_from_vertex_buffer_ext: ";
    const std::string p = "buffer_copy_from_vertex_buffer: ";
    // All three would turn into index 0 if converted carelessly, which is why both buffers are
    // first asserted to have that index.
    for (const RValue& bad : {R(std::nan("")), R(-INFINITY), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        const std::vector<std::pair<std::pair<const char*, std::vector<RValue>>, std::string>> cases = {
            {{"buffer_create_from_vertex_buffer", {bad, R(1), R(1)}}, c + "Specified vertex buffer doesn't exist."},
            {{"buffer_create_from_vertex_buffer_ext", {bad, R(1), R(1), R(0), R(1)}},
             e + "Specified vertex buffer doesn't exist."},
            {{"buffer_copy_from_vertex_buffer", {bad, R(0), R(1), R(destination), R(0)}},
             p + "Illegal Vertex Buffer Index"},
            {{"buffer_copy_from_vertex_buffer", {R(m_Vertices), R(0), R(1), bad, R(0)}},
             p + "Illegal Destination Buffer Index"},
        };
        for (const auto& [call, message] : cases)
        {
            const double answer = Call(call.first, call.second);
            EXPECT_TRUE(Reports(TakeReport(), message, false)) << call.first;
            // After a refusal the two creating built-ins answer -1, an index of no buffer, and the
            // copying one answers 0, just as it does on success. Only the report tells a failed
            // copy apart.
            EXPECT_EQ(answer, std::string(call.first) == "buffer_copy_from_vertex_buffer" ? 0.0 : -1.0) << call.first;
        }
    }
    // The destination occupies slot 0, so a buffer made by mistake would have turned up at index
    // 1.
    EXPECT_EQ(Buffer_GetFromIndex(1), nullptr) << "no buffer was made";
    EXPECT_EQ(BinaryBytes(destination, 0, 8), std::vector<uint8_t>(8, 0));
}
} // namespace
