// Vertex formats as the game builds them: layouts, ids, declarations, the element limit and every misuse.
#include "tests/Graphics_API/VertexCalls.h"
#include "tests/fixtures/Values.h"

#include "Host/D3D9/D3D9Types.h"

using namespace VertexCalls;

namespace
{
// Builds vertex formats through the named built-ins, then looks the finished format up by id and
// checks its offsets, stride, element mask and Direct3D 9 declaration. A format exists only after
// a begin, its element calls and an end, and the end answers the id that the lookups use. The
// table of formats and the one under construction are shared state, which the inherited set-up
// empties before each test, so literal ids such as 0x1000000 hold. Misuse is checked through the
// report the call left, which has to be taken before the next call is judged.
class VertexFormatTest : public VertexTest
{
};

// Answers an empty vector for an id that matches no format. Otherwise the vector holds one entry
// more than the format has elements, because the description ends with a marker entry.
std::vector<D3DVERTEXELEMENT9> Declaration(int32_t id)
{
    const VertexFormat* format = VertexFormat_Find(id);
    if (format == nullptr) return {};
    // The extra entry is room for the end marker, so a format of nine elements needs ten entries;
    // without it the marker would be written past the vector.
    std::vector<D3DVERTEXELEMENT9> out(size_t(format->elementCount + 1));
    VertexFormat_DescribeDeclaration(format, out.data());
    return out;
}

TEST_F(VertexFormatTest, PositionColourTexcoordLaysOutTwentyBytesWithTheFirstId)
{
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_textcoord");
    const double id = Call("vertex_format_end");
    // 16777216 is 0x1000000, the id the first format gets in an empty table.
    EXPECT_EQ(id, 16777216.0);
    const VertexFormat* format = VertexFormat_Find(int64_t(id));
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(format->elementCount, 3);
    // Each offset is the sum of the sizes before it: position takes 8 bytes, so colour starts at
    // 8; colour takes 4, so the texture coordinate starts at 12; its 8 bytes bring the stride to
    // 20.
    EXPECT_EQ(format->elements[0].offset, 0);
    EXPECT_EQ(format->elements[1].offset, 8);
    EXPECT_EQ(format->elements[2].offset, 12);
    EXPECT_EQ(format->stride, 20);
    // One bit for each element by its place in the format, not by its usage: 1 + 2 + 4 = 7.
    EXPECT_EQ(format->elementMask, 7);
    EXPECT_EQ(TakeReport().text, "");
}

TEST_F(VertexFormatTest, EachElementBuiltinAddsItsTypeAndUsage)
{
    struct Case
    {
        const char* name;
        int32_t type, usage, size;
    };
    // Each row gives type, usage and size in bytes. The 3D position and the normal share type 3
    // and its 12 bytes, so only the usage tells them apart.
    const Case cases[] = {{"vertex_format_add_position", 2, 1, 8},    {"vertex_format_add_position_3d", 3, 1, 12},
                          {"vertex_format_add_colour", 5, 2, 4},      {"vertex_format_add_normal", 3, 3, 12},
                          {"vertex_format_add_textcoord", 2, 4, 8}};
    // The table is not reset between rows, so the formats pile up and each is found by the id its
    // own end call answered.
    for (const Case& c : cases)
    {
        Call("vertex_format_begin");
        Call(c.name);
        const VertexFormat* format = VertexFormat_Find(int64_t(Call("vertex_format_end")));
        ASSERT_NE(format, nullptr) << c.name;
        EXPECT_EQ(format->elements[0].type, c.type) << c.name;
        EXPECT_EQ(format->elements[0].usage, c.usage) << c.name;
        EXPECT_EQ(format->stride, c.size) << c.name;
    }
    // Bytes for types 1 to 6 in order: one to four floats take 4 to 16 bytes, and the last two
    // types pack into 4 bytes each.
    const int32_t sizes[] = {4, 8, 12, 16, 4, 4};
    for (int32_t type = 1; type <= 6; ++type)
        EXPECT_EQ(VertexFormat_Find(MakeFormat({{type, 1}}))->stride, sizes[type - 1]) << "type " << type;
}

// Two game usages can map to one device usage, yet each keeps its own index count. Usage 4 appears
// twice and gets indices 0 and 1, while usages 5 and 6 both become blend weight and both get index
// 0, as do 7 and 8 with tangent.
TEST_F(VertexFormatTest, DeclarationCountsUsageIndicesPerGameUsageNumber)
{
    const int32_t id = MakeFormat({{2, 1}, {2, 4}, {2, 4}, {1, 5}, {4, 6}, {3, 7}, {3, 8}, {5, 2}, {6, 14}});
    const std::vector<D3DVERTEXELEMENT9> d = Declaration(id);
    // Nine elements and the end marker. The assertion stops the test here if the size differs,
    // since the loop below indexes the vector directly.
    ASSERT_EQ(d.size(), 10u);
    struct Expected
    {
        WORD offset;
        BYTE type, usage, index;
    };
    // Offsets follow from the type sizes: 8 + 8 + 8 gives 24 for the single float, 4 more gives
    // 28, 16 more gives 44, then 12 and 12 reach 68 and the 4-byte colour puts the last element at
    // 72.
    const Expected expected[] = {{0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_POSITION, 0},
                                 {8, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
                                 {16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1},
                                 {24, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                 {28, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                 {44, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0},
                                 {56, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0},
                                 {68, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
                                 {72, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_SAMPLE, 0}};
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(d[i].Stream, 0) << "element " << i;
        EXPECT_EQ(d[i].Offset, expected[i].offset) << "element " << i;
        EXPECT_EQ(d[i].Type, expected[i].type) << "element " << i;
        EXPECT_EQ(d[i].Method, D3DDECLMETHOD_DEFAULT) << "element " << i;
        EXPECT_EQ(d[i].Usage, expected[i].usage) << "element " << i;
        EXPECT_EQ(d[i].UsageIndex, expected[i].index) << "element " << i;
    }
    // Stream 0xFF with the unused type is how Direct3D 9 recognises the end of a declaration.
    EXPECT_EQ(d[9].Stream, 0xFF);
    EXPECT_EQ(d[9].Type, D3DDECLTYPE_UNUSED);
}

TEST_F(VertexFormatTest, EveryUsageNumberMapsToItsDeviceUsage)
{
    // Indexed by usage number less one. Numbers 5 and 6 share blend weight and 7 and 8 share
    // tangent, so the mapping can't be reversed.
    const BYTE usages[] = {D3DDECLUSAGE_POSITION,   D3DDECLUSAGE_COLOR,       D3DDECLUSAGE_NORMAL,
                           D3DDECLUSAGE_TEXCOORD,   D3DDECLUSAGE_BLENDWEIGHT, D3DDECLUSAGE_BLENDWEIGHT,
                           D3DDECLUSAGE_TANGENT,    D3DDECLUSAGE_TANGENT,     D3DDECLUSAGE_BINORMAL,
                           D3DDECLUSAGE_TESSFACTOR, D3DDECLUSAGE_POSITIONT,   D3DDECLUSAGE_FOG,
                           D3DDECLUSAGE_DEPTH,      D3DDECLUSAGE_SAMPLE};
    for (int32_t usage = 1; usage <= 14; ++usage)
        EXPECT_EQ(Declaration(MakeFormat({{1, usage}}))[0].Usage, usages[usage - 1]) << "usage " << usage;
}

TEST_F(VertexFormatTest, FormatWithoutElementsHasStrideZeroAndOnlyTheEndMarker)
{
    Call("vertex_format_begin");
    const int32_t id = int32_t(Call("vertex_format_end"));
    EXPECT_EQ(VertexFormat_Find(id)->stride, 0);
    const std::vector<D3DVERTEXELEMENT9> d = Declaration(id);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Stream, 0xFF);
}

TEST_F(VertexFormatTest, ThirtyThirdElementIsRefusedAndAddsNothing)
{
    Call("vertex_format_begin");
    for (int i = 0; i < 32; ++i)
        Call("vertex_format_add_colour");
    // Exactly 32 elements are accepted without a report. Taking it also clears it, so the next
    // check sees only what the refused call left.
    EXPECT_EQ(TakeReport().text, "");
    Call("vertex_format_add_colour");
    EXPECT_TRUE(Reports(TakeReport(), "vertex_format_add_colour(): Too many elements", false));
    // The limit also holds for the custom call, with type and usage that are valid in themselves,
    // and the message carries the name of the built-in that was called.
    Call("vertex_format_add_custom", {R(1), R(1)});
    EXPECT_TRUE(Reports(TakeReport(), "vertex_format_add_custom(): Too many elements", false));
    const VertexFormat* format = VertexFormat_Find(int64_t(Call("vertex_format_end")));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->elementCount, 32);
    // 32 colours of 4 bytes each; a refused element that still counted would give 132 or more.
    EXPECT_EQ(format->stride, 128);
    // With 32 elements every bit of the mask is in use, the last one being bit 31, so both values
    // are compared as unsigned patterns.
    EXPECT_EQ(uint32_t(format->elementMask), 0xFFFFFFFFu);
    EXPECT_EQ(uint32_t(format->elements[31].bit), 0x80000000u);
}

TEST_F(VertexFormatTest, MisuseIsReportedWithoutEndingTheGame)
{
    struct Case
    {
        // Whether a format is begun before the call, which decides whether the call meets an open
        // format or none.
        bool building;
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // Some rows also fix the order of the checks: type 9 with no format begun reports the missing
    // begin, not the illegal type. The types just outside 1 to 6 and the usages just outside 1 to
    // 14 are refused, and so is a string, even one that reads as a number.
    const std::vector<Case> cases = {
        {false, "vertex_format_begin", {R(1)}, "vertex_format_begin(): Illegal argument count"},
        {true, "vertex_format_begin", {}, "vertex_format_begin(): Can't start a new format, still creating another one."},
        {true, "vertex_format_end", {R(1)}, "vertex_format_end(): Illegal argument count"},
        {false, "vertex_format_end", {}, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {true, "vertex_format_add_position", {R(1)}, "vertex_format_add_position(): Illegal argument count"},
        {false, "vertex_format_add_position", {}, "vertex_format_add_position(): haven't started a new format."},
        {true, "vertex_format_add_position_3d", {R(1)}, "vertex_format_add_position_3d(): Illegal argument count"},
        {false, "vertex_format_add_position_3d", {}, "vertex_format_add_position_3d(): haven't started a new format."},
        {true, "vertex_format_add_normal", {R(1)}, "vertex_format_add_normal(): Illegal argument count"},
        {false, "vertex_format_add_normal", {}, "vertex_format_add_normal(): haven't started a new format."},
        {true, "vertex_format_add_colour", {R(1)}, "vertex_format_add_colour(): Illegal argument count"},
        {false, "vertex_format_add_colour", {}, "vertex_format_add_colour(): haven't started a new format."},
        {true, "vertex_format_add_textcoord", {R(1)}, "vertex_format_add_textcoord(): Illegal argument count"},
        {false, "vertex_format_add_textcoord", {}, "vertex_format_add_textcoord(): haven't started a new format."},
        {true, "vertex_format_add_custom", {R(1)}, "vertex_format_add_custom(): Illegal argument count"},
        {true, "vertex_format_add_custom", {Fixture::Arg("1"), R(1)}, "vertex_format_add_custom(): incorrect formats."},
        {false, "vertex_format_add_custom", {R(9), R(1)}, "vertex_format_add_custom(): haven't started a new format."},
        {true, "vertex_format_add_custom", {R(0), R(1)}, "vertex_format_add_custom(): illegal types"},
        {true, "vertex_format_add_custom", {R(7), R(1)}, "vertex_format_add_custom(): illegal types"},
        {true, "vertex_format_add_custom", {R(1), R(0)}, "vertex_format_add_custom(): illegal usage"},
        {true, "vertex_format_add_custom", {R(1), R(15)}, "vertex_format_add_custom(): illegal usage"},
        // A 64-bit integer is no type or usage by its low 32 bits.
        {true, "vertex_format_add_custom", {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1), R(1)}, "vertex_format_add_custom(): illegal types"},
        {true, "vertex_format_add_custom", {R(1), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1)}, "vertex_format_add_custom(): illegal usage"},
    };
    for (const Case& c : cases)
    {
        // Drops the format an earlier row may have left, so that a row without a begin really has
        // none open.
        VertexFormat_Reset();
        if (c.building) Call("vertex_format_begin");
        Call(c.name, c.args);
        EXPECT_TRUE(Reports(TakeReport(), c.message, false)) << c.name;
        if (c.building)
        {
            // The refused call neither closed the open format nor added to it: the end still
            // succeeds and finds no elements. This covers the refused second begin and the refused
            // end as well.
            EXPECT_EQ(VertexFormat_Find(int64_t(Call("vertex_format_end")))->elementCount, 0) << c.name;
        }
    }
}

TEST_F(VertexFormatTest, CustomElementsTruncateTheirNumbersTowardZero)
{
    Call("vertex_format_begin");
    // 4.9 becomes type 4 and 2.7 becomes usage 2; rounding to nearest would give 5 and 3, which
    // are also legal and would pass without a report.
    Call("vertex_format_add_custom", {R(4.9), R(2.7)});
    const VertexFormat* format = VertexFormat_Find(int64_t(Call("vertex_format_end")));
    EXPECT_EQ(format->elements[0].type, 4);
    EXPECT_EQ(format->elements[0].usage, 2);
}

TEST_F(VertexFormatTest, DeletedFormatIsGoneAndItsIdComesBack)
{
    const int32_t first = MakeFormat({{2, 1}});
    const int32_t second = MakeFormat({{3, 1}});
    EXPECT_EQ(second, 0x1000001);
    EXPECT_EQ(Call("vertex_format_delete", {R(first)}), -1.0);
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    EXPECT_NE(VertexFormat_Find(second), nullptr);
    Call("vertex_format_delete", {R(12345)});
    EXPECT_EQ(TakeReport().text, "") << "an id that matches nothing does nothing";
    // The low 32 bits equal the second id, so a lookup that cut the argument to 32 bits would
    // delete that format.
    Call("vertex_format_delete", {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) | second)});
    EXPECT_NE(VertexFormat_Find(second), nullptr) << "a 64-bit id matches by all its bits";
    // The freed id is handed out again before a new one, although a later format is still live.
    // The stride of 16 shows that the id now names the new four-float format, not the deleted
    // 8-byte one.
    EXPECT_EQ(MakeFormat({{4, 1}}), first);
    EXPECT_EQ(VertexFormat_Find(first)->stride, 16);
}

TEST_F(VertexFormatTest, FindAnswersNullForFixedCodesAndIdsPastTheTable)
{
    MakeFormat({{2, 1}});
    EXPECT_EQ(VertexFormat_Find(0x42), nullptr);
    EXPECT_EQ(VertexFormat_Find(24), nullptr);
    EXPECT_EQ(VertexFormat_Find(-1), nullptr);
    // One past the only live id, 0x1000000.
    EXPECT_EQ(VertexFormat_Find(0x1000001), nullptr);
    // Its low 24 bits are zero like those of the live id, so comparing those bits alone would
    // wrongly find the first format.
    EXPECT_EQ(VertexFormat_Find(0x3000000), nullptr);
    EXPECT_NE(VertexFormat_Find(0x1000000), nullptr);
}

// Unlike the mistakes made while building a format, a missing or non-numeric id aborts. Taking the
// report clears the fatal flag too, so the second check can't pass on what the first call left.
TEST_F(VertexFormatTest, DeleteWithBadArgumentsIsFatal)
{
    Call("vertex_format_delete");
    EXPECT_TRUE(TakeReport().fatal);
    Call("vertex_format_delete", {Fixture::Arg("x")});
    EXPECT_TRUE(TakeReport().fatal);
}

// The reset must drop the open format as well as the finished ones: both a later end and a later
// add report that nothing was begun, and numbering starts again at the first id.
TEST_F(VertexFormatTest, ResetForgetsEveryFormatAndTheOneUnderConstruction)
{
    MakeFormat({{2, 1}});
    MakeFormat({{2, 1}});
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    VertexFormat_Reset();
    EXPECT_EQ(VertexFormat_Count(), 0);
    Call("vertex_format_end");
    EXPECT_TRUE(Reports(TakeReport(), "vertex_format_end(): Can't end format, you haven't started one yet.", false));
    Call("vertex_format_add_position");
    EXPECT_TRUE(Reports(TakeReport(), "vertex_format_add_position(): haven't started a new format.", false));
    EXPECT_EQ(MakeFormat({{2, 1}}), 0x1000000);
}
} // namespace
