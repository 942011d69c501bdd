// Binary buffers: typed writes and reads with alignment, growing and wrapping; peek, poke, fills, copies,
// Base64 and the byte-stream buffer.
#include "Files/Buffer/IBuffer.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using Fixture::Real;

namespace
{
// The value the call leaves behind is returned even when the read fails, so a caller can see both
// the -3 a refused read stores and, through the pointer, the answer itself. A result that is not a
// real comes back as -999, and a string result is released here.
double ReadReal(IBuffer& b, int32_t type, int32_t* answer = nullptr)
{
    RValue v = Real(0);
    int32_t a = b.Read(type, &v);
    if (answer != nullptr) *answer = a;
    double d = v.Kind() == VALUE_REAL ? v.val : -999;
    if (RValue_CanOwn(&v)) RValueRelease(&v);
    return d;
}

// Passes back the answer of the write: 0 when the item was stored, a negative number when it was
// refused. A real owns no memory, so nothing has to be released.
int32_t WriteReal(IBuffer& b, int32_t type, double d)
{
    RValue v = Real(d);
    return b.Write(type, &v);
}

// Takes the whole block by its size, not up to the used size or the first zero, so zero bytes stay
// in the string. Expected values with zeros in them therefore need an explicit length too.
std::string Bytes(const IBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.m_pData), size_t(b.m_Size));
}
} // namespace

// Each case replays a list of writes on a new buffer and then compares where the position, the
// wrap offset and the size ended up. The second half looks at the bytes themselves.
TEST(Buffer, AlignmentWrapAndGrowRules)
{
    struct Case
    {
        const char* what;
        int32_t size, type, alignment;
        std::vector<std::pair<int32_t, double>> writes;
        // Runs parallel to the writes: entry i is the answer expected from write i, so both lists
        // must have the same length.
        std::vector<int32_t> answers;
        int32_t position, wrapOffset, finalSize;
    };
    // In the wrap case the third item starts at 8 and ends at stream offset 12, which is position
    // 2. One turn of 10 bytes shifts the alignment grid by 10 mod 4 = 2, hence the wrap offset of
    // 2. The last case needs 1 + 4 = 5 bytes and ends at 8, the next power of two. Refused writes
    // leave the position at 0.
    const Case cases[] = {
        {"u8 then u32 at alignment 4", 16, BUFFER_FIXED, 4, {{BUFFER_U8, 7}, {BUFFER_U32, 9}}, {0, 0}, 8, 0, 16},
        {"three u32 in a wrap of 10", 10, BUFFER_WRAP, 4, {{5, 1}, {5, 2}, {5, 3}}, {0, 0, 0}, 2, 2, 10},
        {"grow 1 -> 8 for a double", 1, BUFFER_GROW, 1, {{BUFFER_F64, 1.5}}, {0}, 8, 0, 8},
        {"fixed refuses what does not fit", 3, BUFFER_FIXED, 1, {{BUFFER_U32, 1}}, {-2}, 0, 0, 3},
        {"16-bit float is not written", 4, BUFFER_FIXED, 1, {{BUFFER_F16, 1}}, {-1}, 0, 0, 4},
        {"grow from size 0", 0, BUFFER_GROW, 1, {{BUFFER_U8, 1}, {BUFFER_U32, 2}}, {0, 0}, 5, 0, 8},
    };
    for (const Case& c : cases)
    {
        Buffer_Standard b(c.size, c.type, c.alignment);
        for (size_t i = 0; i < c.writes.size(); ++i)
            EXPECT_EQ(WriteReal(b, c.writes[i].first, c.writes[i].second), c.answers[i]) << c.what << " write " << i;
        EXPECT_EQ(b.m_Position, c.position) << c.what;
        EXPECT_EQ(b.m_WrapOffset, c.wrapOffset) << c.what;
        EXPECT_EQ(b.m_Size, c.finalSize) << c.what;
    }

    // The third value goes to bytes 8, 9, 0 and 1, low byte first, so 0x01 is on 8 and 0x04 on 1.
    // The fourth starts at position 2, which is aligned only because the wrap offset of 2 is
    // counted in; without it the item would move on to 4.
    Buffer_Standard wrap(10, BUFFER_WRAP, 4);
    for (double v : {1.0, 2.0, 0x04030201 * 1.0, 4.0})
        WriteReal(wrap, BUFFER_U32, v);
    EXPECT_EQ(wrap.m_pData[8], 1);
    EXPECT_EQ(wrap.m_pData[1], 4) << "the third value crosses the end";
    uint32_t fourth;
    std::memcpy(&fourth, wrap.m_pData + 2, 4);
    EXPECT_EQ(fourth, 4u) << "the fourth value lands at offset 2 (stream offset 12)";

    // The read has to skip the same gap as the write: after the byte at 0 both move from 1 to 4.
    // The value 4000000000 is above the signed 32-bit range, so a signed read would show as a
    // negative number.
    Buffer_Standard aligned(16, BUFFER_FIXED, 4);
    WriteReal(aligned, BUFFER_U8, 200);
    WriteReal(aligned, BUFFER_U32, 4000000000.0);
    aligned.Seek(0, 0);
    EXPECT_EQ(ReadReal(aligned, BUFFER_U8), 200);
    EXPECT_EQ(ReadReal(aligned, BUFFER_U32), 4000000000.0);
}

TEST(Buffer, ReadsOutsideOrOfUnknownTypesFailWithoutHarm)
{
    // The 16-bit float moves the position to 2, so the 32-bit read that follows would need bytes 2
    // to 5 of a buffer of 4 and fails.
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    int32_t answer = 0;
    EXPECT_EQ(ReadReal(b, BUFFER_F16, &answer), 0);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(b.m_Position, 2) << "a 16-bit float read still moves on";
    EXPECT_EQ(ReadReal(b, BUFFER_U32, &answer), -3);
    EXPECT_EQ(answer, -1);
    // An absolute seek keeps a place past the end, so it is the read that has to check the range.
    b.Seek(0, 100);
    EXPECT_EQ(ReadReal(b, BUFFER_U8, &answer), -3);

    Buffer_Standard wrap(10, BUFFER_WRAP, 1);
    // From 1, three back is -2, and one turn of 10 bytes brings that to 8.
    wrap.Seek(0, 1);
    EXPECT_EQ(wrap.Seek(1, -3), 8);

    // A string has no fixed size, so its type size is 0. The string type writes a terminator (2 +
    // 1 = 3) and the text type does not (3 + 2 = 5).
    EXPECT_EQ(Buffer_TypeSize(BUFFER_STRING), 0);
    Buffer_Standard text(8, BUFFER_FIXED, 1);
    RValue ab = Fixture::String("ab");
    text.Write(BUFFER_STRING, &ab);
    EXPECT_EQ(text.m_Position, 3);
    text.Write(BUFFER_TEXT, &ab);
    EXPECT_EQ(text.m_Position, 5);
    RValueRelease(&ab);
}

TEST(Buffer, PeekPokeAndFillStayInsideTheBuffer)
{
    // Offset 6 is not a multiple of the alignment of 4, yet the value is found exactly there: peek
    // and poke take the offset as given and leave the position alone.
    Buffer_Standard b(8, BUFFER_FIXED, 4);
    RValue v = Real(0x1234);
    b.Poke(6, BUFFER_U16, &v);
    b.Poke(7, BUFFER_U16, &v); // would pass the end
    b.Poke(-1, BUFFER_U8, &v);
    RValue out = Real(0);
    b.Peek(6, BUFFER_U16, &out);
    EXPECT_EQ(out.val, 0x1234);
    // The value still holds 0x1234 from the peek before, so the 0 shows that a refused peek
    // overwrites its output instead of leaving the old number in it.
    b.Peek(7, BUFFER_U16, &out);
    EXPECT_EQ(out.val, 0);
    EXPECT_EQ(b.m_Position, 0);

    // Values at aligned places, zero gaps between; a last value that does not fit ends the fill.
    Buffer_Standard fill(10, BUFFER_FIXED, 4);
    // The filler byte makes the difference visible between a gap the fill zeroed and a byte it
    // never reached.
    std::memset(fill.m_pData, 0xEE, 10);
    RValue one = Real(0xAA);
    fill.Fill(0, -1, BUFFER_U8, &one, -1, true);
    EXPECT_EQ(Bytes(fill), std::string("\xAA\0\0\0\xAA\0\0\0\xAA\0", 10));
    // The fill covers bytes 0 to 5. The first value takes 0 to 3, a second would need 4 to 7, so 4
    // and 5 are zeroed. Byte 8 keeps the 0xAA of the fill before.
    RValue big = Real(0x01020304);
    fill.Fill(0, 6, BUFFER_U32, &big, -1, true);
    EXPECT_EQ(fill.m_pData[3], 1);
    EXPECT_EQ(fill.m_pData[4], 0) << "no room for a second value: the rest is zeroed";
    EXPECT_EQ(fill.m_pData[8], 0xAA) << "nothing past the fill is touched";
    RValue empty = Fixture::String("");
    fill.Fill(0, -1, BUFFER_TEXT, &empty, -1, true); // a value of no bytes must not loop
    RValueRelease(&empty);
}

TEST(Buffer, ResizeAndCopyGuardTheirRanges)
{
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    b.Resize(-5);
    EXPECT_EQ(b.m_Size, 4) << "a negative size is refused";

    Buffer_Standard source(4, BUFFER_FIXED, 1);
    std::memcpy(source.m_pData, "wxyz", 4);
    Buffer_Standard fixed(3, BUFFER_FIXED, 1);
    // The range is cut twice: 100 bytes become the 3 left in the source after offset 1, then the 2
    // that fit behind offset 1 of the destination.
    source.Copy(1, 100, &fixed, 1);
    EXPECT_EQ(Bytes(fixed), std::string("\0xy", 3));
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    // A count of -1 takes everything to the end of the source. The destination grows to 2 + 4 = 6
    // bytes, and the two bytes before the copied ones are zero.
    source.Copy(0, -1, &grow, 2);
    EXPECT_EQ(Bytes(grow), std::string("\0\0wxyz", 6));
    Buffer_Standard wrap(3, BUFFER_WRAP, 1);
    // The four bytes land on 2, 0, 1 and 2 again, so the final z replaces the w written first.
    source.Copy(0, 4, &wrap, 2);
    EXPECT_EQ(Bytes(wrap), "xyz");
    // A destination offset of 5 lies past the 3 bytes of a buffer that may neither grow nor wrap,
    // so the copy is refused with -1.
    EXPECT_EQ(Buffer_CopyMemory(&fixed, "ab", 2, 0, 2, 5, false, false, false), -1);
}

TEST(Buffer, Base64RoundTripsAndDecodesIntoAnEmptyBuffer)
{
    // Four Base64 characters hold three bytes, yet the buffer grows to 7. The size after a decode
    // into a growing buffer is therefore not the decoded length; the bytes beyond the data are
    // zero.
    Buffer_Standard b(0, BUFFER_GROW, 1);
    EXPECT_TRUE(b.Base64Decode("AAAA", 0, -1));
    EXPECT_EQ(b.m_Size, 7);
    EXPECT_EQ(Bytes(b), std::string(7, '\0'));

    Buffer_Standard text(5, BUFFER_FIXED, 1);
    std::memcpy(text.m_pData, "hello", 5);
    RValue encoded = Real(0);
    text.Base64Encode(&encoded, 0, -1);
    ASSERT_EQ(encoded.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValueStringPtr(&encoded), "aGVsbG8=");
    // From offset 3 just "lo" is left, two bytes, which gives three characters and one padding
    // sign.
    text.Base64Encode(&encoded, 3, 100);
    EXPECT_STREQ(RValueStringPtr(&encoded), "bG8=") << "the range is cut at the end";
    RValueRelease(&encoded);
    EXPECT_FALSE(b.Base64Decode(nullptr, 0, -1));
}

TEST(Buffer, FastBuffersServeBytesOnly)
{
    // The refused 16-bit write takes no room, since two single bytes still fit after it and the
    // third is the one turned away. 258 is stored as 258 - 256 = 2.
    Buffer_Fast b(2, BUFFER_FAST, 1);
    EXPECT_EQ(WriteReal(b, BUFFER_U16, 1), -4);
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 258), 0);
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 3), 0);
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 4), -2);
    b.Seek(0, 0);
    EXPECT_EQ(ReadReal(b, BUFFER_U8), 2);
}

TEST(Buffer, DigestsOfARangeWrapOrClipByKind)
{
    // The output starts as a known string, so a digest call that leaves it untouched can be told
    // from one that wrote a result.
    auto digest = [](IBuffer& buffer, int32_t offset, int32_t size, bool sha1) {
        RValue out = Fixture::String("unchanged");
        if (sha1)
            buffer.SHA1(&out, offset, size);
        else
            buffer.MD5(&out, offset, size);
        std::string text = RValueStringPtr(&out);
        RValueRelease(&out);
        return text;
    };
    IBuffer fixed(3, BUFFER_FIXED, 1);
    std::memcpy(fixed.m_pData, "abc", 3);
    IBuffer wrap(3, BUFFER_WRAP, 1);
    // Rotated by one, so that a range starting at offset 1 reads "abc" and must give the same
    // digests as the fixed buffer.
    std::memcpy(wrap.m_pData, "cab", 3);
    IBuffer empty(0, BUFFER_GROW, 1);
    struct Case
    {
        const char* what;
        IBuffer* buffer;
        int32_t offset, size;
        bool sha1;
        const char* expected;
    };
    // Clamping a negative offset in a fixed buffer does not shorten the range: offset -5 with size
    // 3 still digests all three bytes. In the wrap buffer -2 is the same place as 1. Six bytes
    // from there are "abcabc", so their digest differs from that of one turn.
    const Case cases[] = {
        {"md5 of the whole buffer", &fixed, 0, -1, false, "900150983cd24fb0d6963f7d28e17f72"},
        {"sha1 of the whole buffer", &fixed, 0, -1, true, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"a range cut at the end", &fixed, 0, 100, false, "900150983cd24fb0d6963f7d28e17f72"},
        {"an offset before the start is clamped", &fixed, -5, 3, false, "900150983cd24fb0d6963f7d28e17f72"},
        {"a range past the end digests no byte", &fixed, 3, 2, false, "d41d8cd98f00b204e9800998ecf8427e"},
        {"nor one far past it", &fixed, 100, 2, true, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a wrap buffer continues at 0", &wrap, 1, 3, false, "900150983cd24fb0d6963f7d28e17f72"},
        {"a negative offset into a wrap buffer", &wrap, -2, 3, true, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"a wrap range past the end twice", &wrap, 1, 6, false, "440ac85892ca43ad26d44c7ad9d47d3e"},
        {"an empty buffer leaves the value alone", &empty, 0, -1, false, "unchanged"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digest(*c.buffer, c.offset, c.size, c.sha1), c.expected) << c.what;

    // A range round a small wrap buffer many times, ending inside a turn, digests the bytes it goes over.
    const int32_t longRange = 3 * 100000 + 2;
    // The same bytes laid out flat give the expected digest without any wrapping. 300002 bytes are
    // 100000 turns and two bytes more, so the last turn is a partial one.
    IBuffer flat(longRange, BUFFER_FIXED, 1);
    for (int32_t i = 0; i < longRange; ++i)
        flat.m_pData[i] = "abc"[i % 3];
    for (bool sha1 : {false, true})
        EXPECT_EQ(digest(wrap, 1, longRange, sha1), digest(flat, 0, -1, sha1)) << "sha1 " << sha1;
}

TEST(Buffer, ItemsInPlaceMatchTheGeneralPath)
{
    // A fixed buffer of alignment 1 takes numbers in place; a wrapping one goes the general way (never
    // reaching its end here, so it does not wrap).
    const int32_t types[] = {BUFFER_U8,  BUFFER_S8,  BUFFER_U16, BUFFER_S16, BUFFER_U32, BUFFER_S32,
                             BUFFER_F16, BUFFER_F32, BUFFER_F64, BUFFER_BOOL, BUFFER_U64};
    // Chosen to leave the range of the narrow types on both sides, to carry fractions, and to
    // include NaN and infinity, where two separately written conversions would most easily
    // disagree.
    const double values[] = {0, -1, 1.5, 0.5, 300, -70000, 4e9, 1e20, -1e20, std::nan(""), HUGE_VAL};
    for (int32_t type : types)
        for (double value : values)
        {
            SCOPED_TRACE("type " + std::to_string(type) + " value " + std::to_string(value));
            Buffer_Standard direct(16, BUFFER_FIXED, 1), general(16, BUFFER_WRAP, 1);
            const int32_t written = WriteReal(direct, type, value);
            EXPECT_EQ(written, WriteReal(general, type, value));
            EXPECT_EQ(direct.m_Position, general.m_Position);
            EXPECT_EQ(Bytes(direct), Bytes(general));
            direct.Seek(0, 0);
            general.Seek(0, 0);
            int32_t a = 0, b = 0;
            const double fromDirect = ReadReal(direct, type, &a), fromGeneral = ReadReal(general, type, &b);
            EXPECT_EQ(a, b);
            // NaN is unequal to itself, so two NaN results have to be accepted explicitly.
            EXPECT_TRUE(fromDirect == fromGeneral || (std::isnan(fromDirect) && std::isnan(fromGeneral)));
            EXPECT_EQ(direct.m_Position, general.m_Position);
        }
}

TEST(Buffer, RequestedAlignmentBecomesAPowerOfTwoBelow512)
{
    // The results match keeping the low nine bits and rounding up to a power of two. 1000 leaves
    // 488 and becomes 512, and -1 leaves 511 and becomes 512. 512 and 1024 leave 0 and become 1.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {300, 512},
                                                 {511, 512}, {512, 1}, {1024, 1}, {1000, 512}, {-1, 512}};
    for (const auto& [requested, expected] : cases)
    {
        Buffer_Standard b(8, BUFFER_FIXED, requested);
        EXPECT_EQ(b.m_Alignment, expected) << "requested " << requested;
        // The block itself must start at a multiple of the alignment, since aligned offsets inside
        // it would otherwise not be aligned addresses.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.m_pData) % uintptr_t(expected), 0u) << "requested " << requested;
        EXPECT_EQ(b.m_UsedSize, 8);
    }
}

TEST(Buffer, ItemsConvertByTheirType)
{
    struct Case
    {
        int32_t type;
        double written, read;
    };
    // Fractions are dropped toward zero, then the integer wraps to the width of the item: 300.9
    // gives 300 - 256 = 44, 70000 gives 70000 - 65536 = 4464, and 200 as a signed byte gives -56.
    // A boolean is true above 0.5, so exactly 0.5 and negative numbers store 0.
    const Case cases[] = {
        {BUFFER_U8, 300.9, 44},           {BUFFER_U8, -1, 255},           {BUFFER_S8, 200, -56},
        {BUFFER_S8, -128.7, -128},        {BUFFER_U16, 70000, 4464},      {BUFFER_S16, 40000, -25536},
        {BUFFER_U32, -1, 4294967295.0},   {BUFFER_U32, 4294967296.0 + 7, 7}, {BUFFER_S32, -5.7, -5},
        {BUFFER_F32, 0.1, double(0.1f)}, {BUFFER_F64, 0.1, 0.1},
        {BUFFER_BOOL, 0.5, 0},            {BUFFER_BOOL, 0.51, 1},         {BUFFER_BOOL, -3, 0},
    };
    for (const Case& c : cases)
    {
        Buffer_Standard b(8, BUFFER_FIXED, 1);
        EXPECT_EQ(WriteReal(b, c.type, c.written), 0) << c.type << " " << c.written;
        EXPECT_EQ(b.m_Position, Buffer_TypeSize(c.type));
        b.Seek(0, 0);
        EXPECT_EQ(ReadReal(b, c.type), c.read) << c.type << " " << c.written;
    }

    // A 64-bit item carries the value's eight payload bytes both ways.
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    RValue big = Fixture::Kind(VALUE_INT64, 0x0102030405060708);
    EXPECT_EQ(b.Write(BUFFER_U64, &big), 0);
    EXPECT_EQ(Bytes(b), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)) << "little-endian";
    b.Seek(0, 0);
    RValue out = Real(0);
    EXPECT_EQ(b.Read(BUFFER_U64, &out), 0);
    // The kind comes back as a real although an integer was written, so the payload is compared as
    // 64 raw bits. Its numeric value as a real would be a different number.
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.v64, 0x0102030405060708);

    // A 32-bit integer has four payload bytes: the item holds it widened, not whatever the other four held.
    for (const int32_t small : {5, -5})
    {
        // The upper four bytes are given a pattern before the low four are set, so copying all
        // eight would show. The value -5 checks that the widening extends the sign.
        RValue narrow = Fixture::Kind(VALUE_INT32, int64_t(0x7EADBEEF00000000));
        narrow.v32 = small;
        b.Seek(0, 0);
        EXPECT_EQ(b.Write(BUFFER_U64, &narrow), 0);
        int64_t written = 0;
        std::memcpy(&written, b.m_pData, 8);
        EXPECT_EQ(written, int64_t(small));
    }

    // A 64-bit integer past the 53 bits a real holds exactly goes into a narrower item by its own low bits.
    const int64_t wide = (int64_t(1) << 60) + 0x01020304;
    for (const int32_t type : {BUFFER_U8, BUFFER_S16, BUFFER_U32, BUFFER_S32})
    {
        RValue value = Fixture::Kind(VALUE_INT64, wide);
        // Filled before each type so that bytes left by the previous, perhaps wider, item cannot
        // pass for the expected ones. The write covers the first half and the poke the second, as
        // both must convert alike.
        std::memset(b.m_pData, 0xEE, 8);
        b.Seek(0, 0);
        EXPECT_EQ(b.Write(type, &value), 0) << type;
        b.Poke(4, type, &value);
        const size_t n = size_t(Buffer_TypeSize(type));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.m_pData), n), std::string("\x04\x03\x02\x01", n)) << type;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.m_pData) + 4, n), std::string("\x04\x03\x02\x01", n))
            << type << " poked";
    }
}

TEST(Buffer, SeekBasesAndTheirLimits)
{
    struct Case
    {
        const char* what;
        int32_t type, alignment, start, base, offset;
        int32_t position, wrapOffset;
    };
    // Base 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // end with 3 is 10 - 3 = 7. In the wrap buffer 1 + 11 = 12 is position 2 after one turn, with
    // a phase of 10 mod 4 = 2. 1 + 21 = 22 takes two turns, and 20 mod 4 brings the phase back to
    // 0.
    const Case cases[] = {
        {"start, negative counts as 0", BUFFER_FIXED, 1, 5, 0, -4, 0, 0},
        {"start, past the end is kept", BUFFER_FIXED, 1, 0, 0, 40, 40, 0},
        {"relative, clamped at 0", BUFFER_FIXED, 1, 2, 1, -5, 0, 0},
        {"relative, past the end is kept", BUFFER_GROW, 1, 8, 1, 5, 13, 0},
        {"end, back by the offset", BUFFER_FIXED, 1, 0, 2, 3, 7, 0},
        {"end, back no further than the start", BUFFER_FIXED, 1, 0, 2, 40, 0, 0},
        {"end, negative counts as 0", BUFFER_FIXED, 1, 0, 2, -3, 10, 0},
        {"unknown base changes nothing", BUFFER_FIXED, 1, 4, 3, 1, 4, 0},
        {"wrap, back across the start", BUFFER_WRAP, 4, 1, 1, -3, 8, 2},
        {"wrap, forward across the end twice", BUFFER_WRAP, 4, 1, 1, 21, 2, 0},
        {"wrap, forward across the end once", BUFFER_WRAP, 4, 1, 1, 11, 2, 2},
    };
    for (const Case& c : cases)
    {
        Buffer_Standard b(10, c.type, c.alignment);
        // Set directly, so that the wrap offset is still the initial 0 when the seek under test
        // runs.
        b.m_Position = c.start;
        EXPECT_EQ(b.Seek(c.base, c.offset), c.position) << c.what;
        EXPECT_EQ(b.m_Position, c.position) << c.what;
        EXPECT_EQ(b.m_WrapOffset, c.wrapOffset) << c.what;
    }
}

// A relative seek as long as the 32-bit range round a wrap buffer of one or three bytes: it lands where going
// round turn by turn would, with the alignment grid's phase moved on by each turn.
TEST(Buffer, ARelativeSeekOfAnyLengthRoundAWrapBufferEndsAtOnce)
{
    struct Case
    {
        const char* what;
        int32_t size, start, offset;
        int32_t position, wrapOffset;
    };
    // In the last case the sum is 2^32 - 2, which does not fit in 32 bits. It is 1431655764 turns
    // of 3 and 2 over, and as that number of turns is a multiple of 4 the phase returns to 0.
    const Case cases[] = {
        // 2^31 turns back of one byte each: the phase moves back by 1 each turn, 2^31 times.
        {"one byte, back by the lowest offset", 1, 0, INT32_MIN, 0, 0},
        // 2^31 - 1 turns forward.
        {"one byte, forward by the highest offset", 1, 0, INT32_MAX, 0, 3},
        // 1 - 2^31 needs 715827883 turns of 3 back; each moves the phase by 3 back, that is 1 forward.
        {"three bytes, back by the lowest offset", 3, 1, INT32_MIN, 2, 3},
        // 1 + 2^31 - 1 is 715827882 turns of 3 and 2 over.
        {"three bytes, forward by the highest offset", 3, 1, INT32_MAX, 2, 2},
        // A start kept past the end by an absolute seek goes round as well.
        {"three bytes, from far past the end", 3, INT32_MAX, INT32_MAX, 2, 0},
    };
    for (const Case& c : cases)
    {
        Buffer_Standard b(c.size, BUFFER_WRAP, 4);
        b.Seek(0, c.start);
        EXPECT_EQ(b.Seek(1, c.offset), c.position) << c.what;
        EXPECT_EQ(b.m_WrapOffset, c.wrapOffset) << c.what;
    }
}

// A fill round a wrap buffer many times over leaves what its last turn wrote: 16-bit values at the places
// that are multiples of 4 counted from the fill's start, zeros between, and zeros after a last value that
// does not fit. The fill as long as the 32-bit range ends at once.
TEST(Buffer, AFillRoundAWrapBufferManyTimesLeavesItsLastTurn)
{
    struct Case
    {
        const char* what;
        int32_t offset, size;
        const char* bytes; // 10
    };
    const Case cases[] = {
        // Stream places 990 to 999 land on 0 to 9; values at 992 and 996.
        {"a thousand bytes", 0, 1000, "\0\0\x01\x02\0\0\x01\x02\0\0"},
        // Started at 3: values at 4, 8, ... 1000; the last turn is 993 to 1002, which ends in the gap after the
        // value at 1000.
        {"from an offset", 3, 1000, "\x01\x02\0\x02\0\0\x01\x02\0\0"},
        // Places 2^31 - 11 to 2^31 - 2: values at 2^31 - 8 and 2^31 - 4, the half at 2^31 - 11 (on 7) and the gap
        // after the last value (on 6).
        {"the 32-bit range", 0, INT32_MAX, "\x01\x02\0\0\x01\x02\0\x02\0\0"},
    };
    for (const Case& c : cases)
    {
        // The size is not a multiple of the alignment, so each turn moves the values by 10 mod 4 =
        // 2 places. A fill that stopped a turn early would leave a different pattern.
        Buffer_Standard b(10, BUFFER_WRAP, 4);
        std::memset(b.m_pData, 0xEE, 10);
        RValue v = Real(0x0201);
        b.Fill(c.offset, c.size, BUFFER_U16, &v, -1, true);
        EXPECT_EQ(Bytes(b), std::string(c.bytes, 10)) << c.what;
    }
}

TEST(Buffer, CopiesFromAWrapBufferContinueAtItsStart)
{
    Buffer_Standard source(3, BUFFER_WRAP, 1);
    std::memcpy(source.m_pData, "abc", 3);
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    // Seven bytes from offset 2 of a source of three: the c, then two full turns. The growing
    // destination takes exactly those seven.
    source.Copy(2, 7, &grow, 0);
    EXPECT_EQ(Bytes(grow), "cabcabc") << "a range longer than the source goes round it again";
    Buffer_Standard fixed(5, BUFFER_FIXED, 1);
    // In a wrapping source -1 means the last byte, so the copy starts at c; the destination has
    // room for four bytes behind offset 1.
    source.Copy(-1, 100, &fixed, 1);
    EXPECT_EQ(Bytes(fixed), std::string("\0cabc", 5)) << "cut at the end of a fixed destination";
    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    // The answer is the place after the last byte written: (3 + 5) mod 4 = 0.
    EXPECT_EQ(Buffer_CopyMemory(&wrap, "xyz", 3, 1, 5, 3, false, true, true), 0);
    EXPECT_EQ(Bytes(wrap), "zxyz") << "both sides wrap: y z x y z from offset 3";
}

TEST(Buffer, ACopyRoundAWrapBufferManyTimesLeavesItsLastTurn)
{
    struct Case
    {
        const char* what;
        // For the second case the length is 3, so of the ten letters passed in just "abc" counts
        // as the source.
        int32_t sourceLength, count, destinationOffset;
        bool sourceWraps;
        const char* bytes; // 3
        // The destination place after the copy, taken round the buffer: (1 + 10) mod 3 = 2 for the
        // plain source, and (2^31 - 1) mod 3 = 1 for the long range.
        int32_t end;
    };
    const Case cases[] = {
        // Bytes h, i and j land last, on 2, 0 and 1.
        {"from a plain source", 10, -1, 1, false, "ijh", 2},
        // Source places 2^31 - 4 to 2^31 - 2 (on 1, 2 and 0 of the source) land on 1, 2 and 0.
        {"the 32-bit range round both", 3, INT32_MAX, 0, true, "abc", 1},
    };
    for (const Case& c : cases)
    {
        Buffer_Standard wrap(3, BUFFER_WRAP, 1);
        EXPECT_EQ(Buffer_CopyMemory(&wrap, "abcdefghij", c.sourceLength, 0, c.count,
                                    c.destinationOffset, false, true, c.sourceWraps),
                  c.end)
            << c.what;
        EXPECT_EQ(Bytes(wrap), std::string(c.bytes, 3)) << c.what;
        EXPECT_EQ(wrap.m_UsedSize, 3) << c.what;
    }
}

TEST(Buffer, ACopyRoundASmallWrapSourceManyTimesRepeatsItWhole)
{
    // Each destination byte is the source byte its place in the range names, round the source as often as the
    // range goes, whatever pieces the copy is made in.
    struct Case
    {
        int32_t sourceLength, sourceOffset, count, destinationSize, destinationOffset, destinationType;
    };
    const Case cases[] = {
        {1, 0, 300001, 300001, 0, BUFFER_FIXED},
        {3, 1, 1 << 20, 1 << 20, 5, BUFFER_FIXED},
        {7, 6, 500000, 200003, 199999, BUFFER_WRAP},
        {65535, 9, 1000000, 0, 3, BUFFER_GROW},
        // The 32-bit range round a source of three bytes into a wrap buffer of a prime size.
        {3, 2, INT32_MAX, 1000003, 17, BUFFER_WRAP},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> source(size_t(c.sourceLength));
        // Neighbouring bytes differ, and the pattern repeats only after 256, so a piece copied
        // from a shifted place in the source shows up in the comparison.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i * 37 + 11);
        Buffer_Standard destination(c.destinationSize, c.destinationType, 1);
        Buffer_CopyMemory(&destination, source.data(), c.sourceLength, c.sourceOffset, c.count, c.destinationOffset,
                          c.destinationType == BUFFER_GROW, c.destinationType == BUFFER_WRAP, true);
        const int64_t size = destination.m_Size;
        // A growing destination ends exactly at offset plus count, 3 + 1000000 bytes for the case
        // here, and is not rounded up by doubling.
        ASSERT_EQ(size, c.destinationType == BUFFER_GROW ? int64_t(c.destinationOffset) + c.count : c.destinationSize);
        std::vector<uint8_t> expected(static_cast<size_t>(size));
        // Counts the bytes that really land: all of them in a wrap buffer, otherwise as many as
        // fit behind the offset. The loop below starts at most one buffer size before that end,
        // since earlier bytes of a wrapping copy are overwritten. It works in 64 bits because 17 +
        // 2^31 - 2 passes the 32-bit range.
        const int64_t last = c.destinationType == BUFFER_WRAP ? c.count : std::min<int64_t>(c.count, size - c.destinationOffset);
        for (int64_t i = std::max<int64_t>(0, last - size); i < last; ++i)
            expected[size_t((c.destinationOffset + i) % size)] = source[size_t((c.sourceOffset + i) % c.sourceLength)];
        EXPECT_TRUE(std::memcmp(destination.m_pData, expected.data(), size_t(size)) == 0)
            << "source of " << c.sourceLength << " bytes, " << c.count << " bytes copied";
        EXPECT_EQ(destination.m_UsedSize, size);
    }
    // A large range from one byte: every byte of 64 MiB.
    Buffer_Standard one(1, BUFFER_WRAP, 1);
    one.m_pData[0] = 0x5A;
    Buffer_Standard large(64 << 20, BUFFER_FIXED, 1);
    one.Copy(0, 64 << 20, &large, 0);
    EXPECT_EQ(std::count(large.m_pData, large.m_pData + large.m_Size, 0x5A), large.m_Size);
}

TEST(Buffer, RawBytesAtThePositionGrowWrapOrStopByType)
{
    struct Case
    {
        const char* what;
        int32_t size, type, position;
        // Counted in bytes, not items: the cut case asks for two items of two bytes and reports 2.
        int32_t written, finalPosition;
        std::string bytes;
    };
    const Case cases[] = {
        {"fixed, cut at the end", 4, BUFFER_FIXED, 2, 2, 4, std::string("\0\0ab", 4)},
        {"fixed, nothing at the end", 4, BUFFER_FIXED, 4, 0, 4, std::string(4, '\0')},
        {"grow to exactly the end", 2, BUFFER_GROW, 1, 4, 5, std::string("\0abcd", 5)},
        {"wrap across the end", 3, BUFFER_WRAP, 2, 4, 0, "bcd"},
    };
    for (const Case& c : cases)
    {
        // The alignment of 4 must have no effect, as raw bytes go exactly to the position, even to
        // 1 or 2. Growth is also exact here, 1 + 4 = 5, unlike the doubling of a typed write.
        Buffer_Standard b(c.size, c.type, 4);
        b.m_Position = c.position;
        EXPECT_EQ(b.WriteBytes("abcd", 2, 2), c.written) << c.what;
        EXPECT_EQ(b.m_Position, c.finalPosition) << c.what;
        EXPECT_EQ(Bytes(b), c.bytes) << c.what;
    }
    Buffer_Standard wrap(3, BUFFER_WRAP, 1);
    std::memcpy(wrap.m_pData, "xyz", 3);
    wrap.m_Position = 1;
    // One byte longer than the four that are read, and zeroed, so the result is a terminated
    // string.
    char out[5] = {};
    EXPECT_EQ(wrap.ReadBytes(out, 1, 4), 4);
    EXPECT_STREQ(out, "yzxy");
    EXPECT_EQ(wrap.m_Position, 2);
}

// A text goes on at offset 0 after the end of a wrap buffer, written and read alike.
TEST(Buffer, ATextAcrossTheEndOfAWrapBufferReadsBackWhole)
{
    Buffer_Standard b(8, BUFFER_WRAP, 1);
    // The five letters take 5, 6, 7, 0 and 1 and the terminator 2, which leaves the position at 3.
    b.Seek(0, 5);
    RValue text{};
    ZVSetString(&text, "hello");
    ASSERT_EQ(b.Write(BUFFER_STRING, &text), 0);
    RValueRelease(&text);
    EXPECT_EQ(b.m_Position, 3);
    b.Seek(0, 5);
    RValue read = Real(0);
    EXPECT_EQ(b.Read(BUFFER_STRING, &read), 0);
    ASSERT_EQ(read.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValueStringPtr(&read), "hello");
    EXPECT_EQ(b.m_Position, 3) << "past the terminator, round the end";
    // No terminator anywhere: one turn of the buffer is the text.
    std::memset(b.m_pData, 'x', 8);
    EXPECT_EQ(b.Read(BUFFER_STRING, &read), 0);
    EXPECT_STREQ(RValueStringPtr(&read), "xxxxxxxx");
    // The read starts at 3, goes round all eight bytes back to 3 and then steps over one place for
    // a terminator, although there is none.
    EXPECT_EQ(b.m_Position, 4);
    RValueRelease(&read);
}

TEST(Buffer, UsedSizeFollowsTheHighestWrite)
{
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    // A new buffer counts as fully used, so shrinking has to pull the mark down from 8 to 4.
    b.Resize(4);
    EXPECT_EQ(b.m_UsedSize, 4) << "never above the size";
    b.m_UsedSize = 0;
    RValue v = Real(1);
    // Writes bytes 1 and 2, so the mark becomes 3, the end of the item. The write that follows
    // ends at 1 and must not lower it.
    b.Poke(1, BUFFER_U16, &v);
    EXPECT_EQ(b.m_UsedSize, 3);
    b.Write(BUFFER_U8, &v);
    EXPECT_EQ(b.m_UsedSize, 3) << "a lower write keeps the mark";
    // A fill of no bytes writes nothing, in a buffer of either kind.
    for (int32_t type : {BUFFER_FIXED, BUFFER_WRAP})
    {
        Buffer_Standard empty(8, type, 1);
        empty.m_UsedSize = 2;
        // The offset of 6 lies above the mark of 2, so a mark moved to the start of an empty fill
        // would be noticed.
        empty.Fill(6, 0, BUFFER_U8, &v, -1, true);
        EXPECT_EQ(empty.m_UsedSize, 2) << "type " << type;
    }

    // A text read stops at the used size even when no zero follows.
    Buffer_Standard text(8, BUFFER_FIXED, 1);
    std::memcpy(text.m_pData, "abcdefgh", 8);
    text.m_UsedSize = 3;
    RValue read = Real(0);
    EXPECT_EQ(text.Read(BUFFER_TEXT, &read), 0);
    EXPECT_STREQ(RValueStringPtr(&read), "abc");
    EXPECT_EQ(text.m_Position, 4) << "past the text and its terminator, present or not";
    RValueRelease(&read);
}

TEST(Buffer, FillsWithAStridePlaceValuesEveryStrideBytes)
{
    struct Case
    {
        const char* what;
        int32_t offset, size, type;
        double value;
        int32_t stride;
        bool zeroGaps;
        std::string bytes;
    };
    // A positive stride replaces the alignment: from offset 1 with stride 3 the values are at 1, 4
    // and 7, though the buffer is aligned to 4. With a stride of 2 the four-byte value keeps its
    // first two bytes each time. A stride of -1 goes by the alignment, so the range 1 to 6 has one
    // value, at 4, and zeros around it.
    const Case cases[] = {
        {"u8 every 3 bytes, gaps zeroed", 1, -1, BUFFER_U8, 0xAA, 3, true, std::string("\xEE\xAA\0\0\xAA\0\0\xAA", 8)},
        {"gaps left alone", 0, 8, BUFFER_U8, 0xAA, 3, false, std::string("\xAA\xEE\xEE\xAA\xEE\xEE\xAA\xEE", 8)},
        {"a value longer than the stride is cut", 0, 6, BUFFER_U32, 0x04030201, 2, true, std::string("\1\2\1\2\1\2\xEE\xEE", 8)},
        {"unaligned offset waits for the next aligned place", 1, 6, BUFFER_U8, 0xAA, -1, true, std::string("\xEE\0\0\0\xAA\0\0\xEE", 8)},
    };
    for (const Case& c : cases)
    {
        Buffer_Standard b(8, BUFFER_FIXED, 4);
        std::memset(b.m_pData, 0xEE, 8);
        RValue v = Real(c.value);
        b.Fill(c.offset, c.size, c.type, &v, c.stride, c.zeroGaps);
        EXPECT_EQ(Bytes(b), c.bytes) << c.what;
        // A fill works by its own offset and must not move the position that later reads and
        // writes use.
        EXPECT_EQ(b.m_Position, 0) << c.what;
    }
}
