/*
 * Checks the byte form in which values are saved to a buffer and loaded again. RValue_Serialise
 * writes a four-byte kind followed by the content; an array is a row count, then for each row an
 * element count and the elements in the same form. The tests build the expected bytes by hand with
 * AppendInt and AppendReal, compare them with the writer's output, and feed whole, cut and damaged
 * streams to RValue_Deserialise. The fixture compares the engine's memory counters around each
 * test, so every value a test makes has to be freed before it ends.
 */
#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Fixture::Real;
using Fixture::Undefined;

// Stores a value at a flat index, where each row spans 32000: index 32001 is row 1, column 1. The
// old element is freed first so that its content is not lost. The caller keeps its own value and
// still has to free it.
void Put(RValue* array, int32_t index, const RValue& value)
{
    RValue* element = RValueArrayElementForWrite(array, index);
    RValue_Free(element);
    RValueAssign(element, &value);
}

std::vector<uint8_t> Bytes(const IBuffer& buffer, int32_t count)
{
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + count);
}

std::vector<uint8_t> Serialised(const RValue& value)
{
    IBuffer buffer(1, BUFFER_GROW, 1);
    RValue_Serialise(&value, &buffer);
    // The buffer grows as needed and may be larger than what was written, so only the bytes up to
    // the write position count. Its alignment of 1 keeps padding out of the result.
    return Bytes(buffer, buffer.m_Position);
}

// Lowest byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0.
void AppendInt(std::vector<uint8_t>* bytes, int32_t n)
{
    for (int i = 0; i < 4; ++i)
        bytes->push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i)));
}

void AppendReal(std::vector<uint8_t>* bytes, double d)
{
    const auto bits = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i)
        bytes->push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

class SerialiseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken as a baseline, because memory may already be in use before the test starts.
        m_bytes = MemoryManager::BytesInUse();
        m_blocks = MemoryManager::LiveBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(MemoryManager::BytesInUse(), m_bytes) << "engine memory leaked";
        EXPECT_EQ(MemoryManager::LiveBlocks(), m_blocks) << "engine blocks leaked";
    }

    // Reads the bytes from a fixed buffer that holds exactly them.
    bool Read(std::vector<uint8_t> bytes, RValue* value)
    {
        // The buffer works directly on the vector's storage, which is why the bytes arrive as a
        // copy that outlives it.
        IBuffer buffer(bytes.data(), static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1, false);
        return RValue_Deserialise(value, &buffer);
    }

    int32_t m_bytes = 0;
    int32_t m_blocks = 0;
};
} // namespace

TEST_F(SerialiseTest, ByteLayoutOfEachKind)
{
    RValue text = Undefined();
    ZVSetString(&text, "ab");
    // A string kind with no record behind it, which is not the same as an empty string.
    RValue nullText{};
    nullText.kind = VALUE_STRING;
    RValue array = Undefined();
    Put(&array, 0, Real(2.5));
    Put(&array, 32001, text);

    std::vector<uint8_t> real, string, nullString, grid, int32;
    AppendInt(&real, 0);
    AppendReal(&real, 2.5);
    AppendInt(&string, 1);
    string.insert(string.end(), {'a', 'b', 0});
    AppendInt(&nullString, 1);
    nullString.insert(nullString.end(), {4, 0});
    AppendInt(&grid, 2);
    AppendInt(&grid, 2); // rows
    AppendInt(&grid, 1); // row 0
    grid.insert(grid.end(), real.begin(), real.end());
    AppendInt(&grid, 2); // row 1: a zero-filled gap, then the string
    AppendInt(&grid, 0);
    AppendReal(&grid, 0.0);
    grid.insert(grid.end(), string.begin(), string.end());
    // The integer kind is not kept: 99 is written with kind 0, as a real, and would be loaded as
    // one.
    AppendInt(&int32, 0);
    AppendReal(&int32, 99);
    std::vector<uint8_t> int64, truth;
    AppendInt(&int64, 0);
    // Too large for 32 bits but still exact as a double.
    AppendReal(&int64, 5000000000.0);
    AppendInt(&truth, 0);
    AppendReal(&truth, 1);

    RValue integer{};
    integer.kind = VALUE_INT32;
    integer.v32 = 99;
    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = 5000000000;
    RValue yes{};
    yes.kind = VALUE_BOOL;
    yes.val = 1;
    RValue marked = Real(1.0);
    // The marker sits in the kind word above the kind itself. A real has kind 0, so the stored
    // word is the marker alone.
    marked.kind |= KIND_MARKER_MAP;
    std::vector<uint8_t> markedBytes;
    AppendInt(&markedBytes, static_cast<int32_t>(KIND_MARKER_MAP));
    AppendReal(&markedBytes, 1.0);
    RValue nullArray{};
    nullArray.kind = VALUE_ARRAY;
    std::vector<uint8_t> nullArrayBytes;
    AppendInt(&nullArrayBytes, 2);
    // An array kind without an array is written as an array of no rows.
    AppendInt(&nullArrayBytes, 0);

    EXPECT_EQ(Serialised(Real(2.5)), real);
    EXPECT_EQ(Serialised(text), string);
    EXPECT_EQ(Serialised(nullText), nullString);
    EXPECT_EQ(Serialised(array), grid);
    EXPECT_EQ(Serialised(integer), int32) << "an integer or a truth value is written as the real it holds";
    EXPECT_EQ(Serialised(wide), int64);
    EXPECT_EQ(Serialised(yes), truth);
    EXPECT_EQ(Serialised(marked), markedBytes);
    EXPECT_EQ(Serialised(nullArray), nullArrayBytes);
    RValue_Free(&text);
    RValue_Free(&array);
}

TEST_F(SerialiseTest, RoundTripKeepsContentsAndTheReadersFlags)
{
    RValue text = Undefined();
    // Six characters but eight bytes in UTF-8; the length checked at the end counts bytes.
    ZVSetString(&text, "r\xC3\xA9sum\xC3\xA9");
    RValue inner = Undefined();
    Put(&inner, 3, text);
    RValue outer = Undefined();
    Put(&outer, 0, Real(-1.5));
    Put(&outer, 1, inner);
    // Index 64000 lies in row 2, so the array gets three rows, with nothing put into row 1.
    Put(&outer, 64000, Undefined());

    IBuffer buffer(8, BUFFER_GROW, 4);
    RValue_Serialise(&outer, &buffer);
    // A second value in the same buffer shows that the reader stops exactly where the writer did,
    // padding included.
    RValue_Serialise(&text, &buffer);
    buffer.Seek(0, 0);
    RValue back = Undefined();
    back.flags = FLAG_WRITABLE;
    ASSERT_TRUE(RValue_Deserialise(&back, &buffer));
    EXPECT_EQ(back.flags, FLAG_WRITABLE) << "flags are not stored; the reader keeps its own";
    ASSERT_EQ(back.kind, VALUE_ARRAY);
    EXPECT_EQ(back.pRefArray->refCount, 1);
    // The owner is an address, so it cannot come from the stream: the reader has to set it to the
    // value it fills. The nested array below must likewise be owned by the element that holds it.
    EXPECT_EQ(back.pRefArray->pOwner, &back);
    EXPECT_EQ(back.pRefArray->rowCount, 3);
    // The two arrays are separate objects, so their contents are compared through their text.
    TextBuilder a, b;
    a.AppendValue(&outer);
    b.AppendValue(&back);
    EXPECT_STREQ(a.Text(), b.Text());
    const RValue* nested = RValueArrayRead(&back, 1);
    ASSERT_EQ(nested->kind, VALUE_ARRAY);
    EXPECT_EQ(nested->pRefArray->pOwner, nested);
    EXPECT_STREQ(RValueStringPtr(RValueArrayRead(const_cast<RValue*>(nested), 3)), "r\xC3\xA9sum\xC3\xA9");

    RValue second = Real(0);
    ASSERT_TRUE(RValue_Deserialise(&second, &buffer)) << "the next value follows, aligned";
    EXPECT_STREQ(RValueStringPtr(&second), "r\xC3\xA9sum\xC3\xA9");
    EXPECT_EQ(second.pRefString->m_length, 8);
    for (RValue* v : {&text, &inner, &outer, &back, &second})
        RValue_Free(v);
}

TEST_F(SerialiseTest, KindsWithoutContentReadBackAsTheirKindAlone)
{
    RValue nullText{};
    nullText.kind = VALUE_STRING;
    RValue back = Undefined();
    ASSERT_TRUE(Read(Serialised(nullText), &back));
    EXPECT_STREQ(RValueStringPtr(&back), "\x04") << "a null text is stored as the one-byte text 0x04";

    int destroyed = 0;
    // Counts its own destruction, to show that reading into a value first releases what the value
    // held.
    struct Owned : CInstanceBase
    {
        int* count;
        explicit Owned(int* c) : count(c) {}
        ~Owned() override { *count += 1; }
    };
    const uint32_t kinds[] = {VALUE_INT32, VALUE_PTR, VALUE_OBJECT, VALUE_INT64, VALUE_UNDEFINED, VALUE_UNSET};
    for (uint32_t kind : kinds)
    {
        RValue source{};
        source.kind = kind;
        // A payload that must not reach the stream: the bytes compared below hold the kind only.
        source.v64 = 0x1234;
        RValue target{};
        target.kind = VALUE_PTR;
        target.flags = FLAG_OWNS_PTR;
        target.pOwned = new Owned(&destroyed);
        // A stream may hold any of these kinds alone (integers as an older writer left them).
        std::vector<uint8_t> alone;
        AppendInt(&alone, static_cast<int32_t>(kind));
        // The writer turns integers into reals, so their bare kind cannot come from it; only the
        // reader is tested with them.
        if (kind != VALUE_INT32 && kind != VALUE_INT64)
        {
            EXPECT_EQ(Serialised(source), alone);
        }
        ASSERT_TRUE(Read(alone, &target));
        EXPECT_EQ(target.kind, kind);
        EXPECT_EQ(target.v64, 0) << "nothing but the kind is stored for kind " << kind;
        RValue_Free(&target); // a ptr read back must not point at anything it could destroy
    }
    // Six kinds, six objects: each was destroyed once, by the read, and the later free found
    // nothing more to destroy.
    EXPECT_EQ(destroyed, static_cast<int>(std::size(kinds))) << "each read released the object it replaced";
    RValue_Free(&back);
}

// A string whose record holds no text (a structure's reader makes one for the empty text) is the empty text, and
// is saved as one: only a string without a record is stored as the text 0x04.
TEST_F(SerialiseTest, AStringRecordWithoutATextReadsBackAsTheEmptyText)
{
    RValue noText{};
    noText.kind = VALUE_STRING;
    noText.pRefString = new RefString(static_cast<const char*>(nullptr));
    std::vector<uint8_t> empty;
    // Just the string kind and a terminator, unlike the missing record, which is stored with the
    // character 4.
    AppendInt(&empty, 1);
    empty.push_back(0);
    EXPECT_EQ(Serialised(noText), empty);
    RValue back = Undefined();
    ASSERT_TRUE(Read(Serialised(noText), &back));
    RValue emptyText = Fixture::String("");
    EXPECT_TRUE(RValue_Equal(&back, &emptyText)) << "read back as \"" << RValueStringPtr(&back) << "\"";
    for (RValue* v : {&noText, &back, &emptyText})
        RValue_Free(v);
}

// A wrapping buffer reads on at its start: a stream in one can name the same bytes again and again. Here an array's
// elements are texts that run round the whole buffer and come back to the start, so that each takes as much as the
// buffer holds; such a stream cannot be honest and is refused before its texts outgrow the buffer.
TEST_F(SerialiseTest, TextsReadRoundAWrappingBufferAreBoundByItsSize)
{
    constexpr int32_t kSize = 64 * 1024;
    IBuffer buffer(kSize, BUFFER_WRAP, 4);
    // No zero byte may remain after the header, or the first text would end before it reached the
    // buffer's end.
    std::memset(buffer.m_pData, 'a', kSize);
    const auto put = [&](int32_t at, int32_t n) { std::memcpy(buffer.m_pData + at, &n, 4); };
    // The first element's text runs from 16 to the end and on through byte 0, ending at the zero
    // in byte 1: 65521 bytes. Aligned to 4, reading resumes at byte 4, where the 1 now means a
    // string; its text is the two bytes 01 10 from offset 8. That leads back to 12 and the long
    // text again. The 4097 elements would hold 2049 long texts, about 134 million bytes.
    put(0, VALUE_ARRAY);
    put(4, 1);             // one row; read again as the kind of a short text
    put(8, 0x1001);        // the row's 4097 elements; read again as that short text
    put(12, VALUE_STRING); // an element: the text from 16 round to the zero at byte 1
    RValue value = Undefined();
    EXPECT_FALSE(RValue_Deserialise(&value, &buffer));
    int64_t bytes = 0;
    // A refused read may or may not leave part of the array behind, so each step is checked before
    // the texts that were kept are added up.
    if (value.Kind() == VALUE_ARRAY && value.pRefArray != nullptr && value.pRefArray->rowCount > 0)
        for (int32_t c = 0; c < value.pRefArray->pRows[0].length; ++c)
            if (const char* text = RValueStringPtr(&value.pRefArray->pRows[0].pData[c]))
                bytes += int64_t(std::strlen(text));
    EXPECT_LE(bytes, kSize) << "bytes of text read from a buffer of " << kSize;
    RValue_Free(&value);
}

TEST_F(SerialiseTest, ArrayThatContainsItselfIsWrittenWithAnEmptyInnerReference)
{
    RValue self = Undefined();
    Put(&self, 0, Real(1));
    // The array now holds a reference to itself, so a writer that simply followed elements would
    // not come to an end.
    RefArray_SetElement(&self, &self, 1);
    std::vector<uint8_t> expected;
    AppendInt(&expected, 2);
    AppendInt(&expected, 1);
    AppendInt(&expected, 2);
    AppendInt(&expected, 0);
    AppendReal(&expected, 1);
    // The inner reference is written as an array with no rows.
    AppendInt(&expected, 2);
    AppendInt(&expected, 0);
    EXPECT_EQ(Serialised(self), expected);
    // The element is freed first to break the cycle; otherwise the array's reference to itself
    // would keep it alive and the leak check would fail.
    RValue_Free(RValueArrayElementForWrite(&self, 1));
    RValue_Free(&self);
}

TEST_F(SerialiseTest, ShortStreamsAreRejectedAtEveryLength)
{
    RValue text = Undefined();
    ZVSetString(&text, "words");
    RValue value = Undefined();
    Put(&value, 0, Real(3));
    Put(&value, 1, text);
    // Starts a second row, so that some cuts fall between rows and inside a later row's count.
    Put(&value, 32000, text);
    const std::vector<uint8_t> whole = Serialised(value);
    for (size_t length = 0; length < whole.size(); ++length)
    {
        // Starts as a real, so the check on its kind shows that a failed read resets the target
        // instead of leaving the old value. The fixture's counters show that the parts already
        // read were released.
        RValue target = Real(7);
        EXPECT_FALSE(Read(std::vector<uint8_t>(whole.begin(), whole.begin() + length), &target)) << "cut at " << length;
        EXPECT_EQ(target.kind, VALUE_UNDEFINED) << "cut at " << length;
    }
    RValue target = Undefined();
    EXPECT_TRUE(Read(whole, &target));
    RValue_Free(&target);
    RValue_Free(&text);
    RValue_Free(&value);
}

TEST_F(SerialiseTest, CorruptCountsAreRejectedBeforeAllocating)
{
    auto stream = [](std::initializer_list<int32_t> words)
    {
        std::vector<uint8_t> bytes;
        for (int32_t w : words)
            AppendInt(&bytes, w);
        return bytes;
    };
    // One hundred thousand arrays, each the only element of the one around it. The counts are all
    // small, so the depth has to be dealt with on its own account.
    std::vector<uint8_t> deep;
    for (int i = 0; i < 100000; ++i)
    {
        AppendInt(&deep, 2);
        AppendInt(&deep, 1);
        AppendInt(&deep, 1);
    }
    const struct
    {
        const char* name;
        // An element takes at least the four bytes of its kind, so a count can be checked against
        // what is left: 3 elements need 12 bytes where 8 remain. In the nested case, 1000 rows
        // need at least 4000 bytes for their counts.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"huge row count", stream({2, 0x7FFFFFFF})},
        {"negative row count", stream({2, -1})},
        {"huge element count", stream({2, 1, 0x7FFFFFFF, 5, 5, 5})},
        {"negative element count", stream({2, 1, -3})},
        {"more elements than bytes", stream({2, 1, 3, 5, 5})},
        {"rows of nested arrays beyond the stream", stream({2, 1, 1, 2, 1000, 0, 0})},
        {"nesting without end", deep},
    };
    for (const auto& c : cases)
    {
        RValue target = Undefined();
        const int32_t before = MemoryManager::BytesInUse();
        EXPECT_FALSE(Read(c.bytes, &target)) << c.name;
        EXPECT_EQ(target.kind, VALUE_UNDEFINED) << c.name;
        // Compared before anything is freed, so the refused read itself must have given back
        // whatever it took.
        EXPECT_EQ(MemoryManager::BytesInUse(), before) << c.name;
    }
}

TEST_F(SerialiseTest, KindsTheRuntimeDoesNotKnowAreRefused)
{
    // A value of such a kind would end the game at the first conversion that meets it, far from the load.
    const struct
    {
        const char* name;
        // The marked cases show that the marker is set aside before the kind is checked. In the
        // array case the first element is a complete real, so the unknown 77 is met only after
        // part of the array has been read.
        std::vector<int32_t> words;
        bool reads;
    } cases[] = {
        {"kind 15", {15}, false},
        {"kind 99", {99}, false},
        {"the kind below unset", {0xFFFFFE}, false},
        {"an unknown kind marked as a map", {static_cast<int32_t>(KIND_MARKER_MAP | 42)}, false},
        {"an unknown kind inside an array", {2, 1, 2, 0, 0, 0, 77}, false},
        {"null", {VALUE_NULL}, true},
        {"the fourteenth kind", {VALUE_KIND14}, true},
        {"unset", {static_cast<int32_t>(VALUE_UNSET)}, true},
        {"undefined marked as a list", {static_cast<int32_t>(KIND_MARKER_LIST | VALUE_UNDEFINED)}, true},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes;
        for (int32_t w : c.words)
            AppendInt(&bytes, w);
        RValue target = Real(7);
        EXPECT_EQ(Read(bytes, &target), c.reads) << c.name;
        if (!c.reads)
        {
            EXPECT_EQ(target.kind, VALUE_UNDEFINED) << c.name;
        }
        // Needed for the accepted cases; a refused one has already left the target undefined.
        RValue_Free(&target);
    }
}

TEST_F(SerialiseTest, BufferItemsOfTheSerialisedForm)
{
    IBuffer buffer(6, BUFFER_FIXED, 1);
    RValue item = Real(-2);
    EXPECT_EQ(buffer.Write(BUFFER_S32, &item), 0);
    // This -2 is the status, not the value of the item. The buffer has 6 bytes and the second
    // integer would need 8, so nothing is written and the position stays at 4.
    EXPECT_EQ(buffer.Write(BUFFER_S32, &item), -2) << "a fixed buffer does not grow";
    EXPECT_EQ(buffer.m_Position, 4);
    item = Real(4294967295.0);
    buffer.Seek(0, 0);
    EXPECT_EQ(buffer.Write(BUFFER_U32, &item), 0);
    buffer.Seek(0, 0);
    RValue read = Undefined();
    EXPECT_EQ(buffer.Read(BUFFER_U32, &read), 0);
    EXPECT_EQ(read.val, 4294967295.0);
    buffer.Seek(0, 0);
    EXPECT_EQ(buffer.Read(BUFFER_S32, &read), 0);
    // The same four bytes read as signed: all bits set is 4294967295 unsigned and -1 signed.
    EXPECT_EQ(read.val, -1.0);
    EXPECT_EQ(buffer.Read(BUFFER_S32, &read), -1) << "two bytes are left";
    // A read that runs short also changes the value it was given, so the status has to be looked
    // at before the value is used.
    EXPECT_EQ(read.val, -3.0);

    IBuffer aligned(0, BUFFER_GROW, 300); // 300 rounds up to an alignment of 512
    EXPECT_EQ(aligned.m_Alignment, 512);
    IBuffer grow(1, BUFFER_GROW, 8);
    EXPECT_EQ(grow.WriteString("abc"), 0);
    item = Real(0.5);
    EXPECT_EQ(grow.Write(BUFFER_F64, &item), 0);
    // "abc" and its terminator take bytes 0 to 3, the real starts at 8 and ends at 16.
    EXPECT_EQ(grow.m_Position, 16) << "the real is aligned to 8";
    EXPECT_EQ(grow.m_Size, 16);
    grow.Seek(0, 0);
    char* text = grow.ReadString();
    EXPECT_STREQ(text, "abc");
    // The text returned is a separate allocation that the caller has to free, and the leak check
    // counts it.
    ZVFree(text);
    EXPECT_EQ(grow.Read(BUFFER_F64, &read), 0);
    EXPECT_EQ(read.val, 0.5);
    // The position is now at the end of the buffer, where no string is left to read.
    EXPECT_EQ(grow.ReadString(), nullptr);
}
