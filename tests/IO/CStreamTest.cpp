// The memory stream: its little-endian values, hexadecimal text, views and copies, reads that the end
// cuts short, and inflation of whole, truncated and damaged zlib blocks.
#include "Files/Runtime/CStream.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>
#include <zlib.h>

using Fixture::CSaveArea;

namespace
{
// ToHex hands back a heap text that the caller must release, so it is copied before the free. A
// null text becomes "<null>", which keeps a stream without bytes apart from one whose text is
// merely empty.
std::string Hex(const CStream& stream)
{
    int32_t count = 0;
    char* text = stream.ToHex(&count);
    std::string result = text != nullptr ? text : "<null>";
    MemoryManager::Free(text);
    return result;
}

// Takes over the text a stream read returned: it is copied, then freed here, so the caller must
// not use the pointer again.
std::string Text(char* text)
{
    std::string result = text != nullptr ? text : "<null>";
    MemoryManager::Free(text);
    return result;
}

// compressBound gives the worst-case size for the buffer. compress then overwrites size with the
// real length, and the vector is cut to it so that no unused bytes follow the block.
std::vector<uint8_t> Compress(const std::string& text)
{
    uLongf size = compressBound(uLong(text.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    out.resize(size);
    return out;
}

// A zlib block as ZDecompressStream reads it: its length, then the block.
void PutBlock(CStream& stream, const std::vector<uint8_t>& block, int32_t claimed)
{
    // The claimed length is written as given, whatever the block really holds, which lets the
    // tests present lengths that are too short, too long, zero or negative.
    stream.WriteInteger(claimed);
    stream.Write(block.data(), int32_t(block.size()));
    stream.SetPosition(0);
}
} // namespace

TEST(CStreamValues, IntegersRealsAndStringsAreLittleEndianAndGrowByDoubling)
{
    CStream stream;
    stream.WriteInteger(1);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(Hex(stream), "01000000");
    stream.WriteInteger(-2);
    EXPECT_EQ(stream.GetSize(), 8) << "twice the size";
    // A null string is stored as length 0, four zero bytes, and comes back as null rather than as
    // an empty text.
    stream.WriteString(nullptr);
    EXPECT_EQ(Hex(stream), "01000000FEFFFFFF00000000");
    stream.WriteString("hey");
    stream.WriteReal(2.5);
    EXPECT_GE(stream.GetSize(), stream.GetPosition());

    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadInteger(), 1);
    EXPECT_EQ(stream.ReadInteger(), -2);
    EXPECT_EQ(Text(stream.ReadString()), "<null>");
    EXPECT_EQ(Text(stream.ReadString()), "hey");
    EXPECT_EQ(stream.ReadReal(), 2.5);

    CStream empty;
    EXPECT_EQ(Hex(empty), "<null>");
    EXPECT_EQ(empty.ReadInteger(), 0);
    EXPECT_EQ(empty.GetPosition(), 0) << "a read at the end leaves the position";
}

TEST(CStreamValues, ValuesThatTheEndCutsShortReadAsAbsent)
{
    // The integer, real and string are what three separate reads from the same position must give.
    // For "0100000005" the integer takes the first four bytes and gives 1, the real needs eight
    // bytes and finds five, so it gives 0, and the string reads length 1 and then the byte 05.
    struct Case
    {
        const char* what;
        const char* hex;
        int64_t position;
        int32_t integer;
        double real;
        const char* string;
    };
    // Each stream holds fewer bytes behind the position than the reads need.
    const Case cases[] = {
        {"three bytes left", "010203", 0, 0, 0, "<null>"},
        {"five bytes left", "0100000005", 0, 1, 0, "\x05"},
        {"a string length that claims more than is left", "FFFFFF7F6162", 0, 0x7FFFFFFF, 0, "ab"},
        {"two bytes of a string length", "0500", 0, 0, 0, "<null>"},
        {"a position past the end", "0100000000000000", 9, 0, 0, "<null>"},
        {"a position before the start", "0100000000000000", -3, 0, 0, "<null>"},
    };
    for (const Case& c : cases)
    {
        CStream stream;
        stream.FromHex(c.hex);
        stream.SetPosition(c.position);
        EXPECT_EQ(stream.ReadInteger(), c.integer) << c.what;
        // Each read may move the position, so it is set back before the next one.
        stream.SetPosition(c.position);
        EXPECT_EQ(stream.ReadReal(), c.real) << c.what;
        stream.SetPosition(c.position);
        EXPECT_EQ(Text(stream.ReadString()), c.string) << c.what;
        // A position that starts past the end may stay there: with 9 in a stream of 8 bytes the
        // bound is 9, not 8.
        EXPECT_LE(stream.GetPosition(), std::max<int64_t>(c.position, stream.GetSize())) << c.what;
    }
    CStream outside;
    outside.FromHex("01020304");
    uint8_t byte = 0;
    for (int64_t position : {int64_t(-1), int64_t(4), int64_t(1) << 40})
    {
        outside.SetPosition(position);
        EXPECT_EQ(outside.Read(&byte, 1), 0) << position;
        // A write at the end may grow the stream, so one real byte is tried only at the negative
        // position; the other two positions write 0 bytes.
        EXPECT_EQ(outside.Write(&byte, position < 0 ? 1 : 0), 0) << position;
    }
}

// A seek that would pass the 64-bit range stays at its end, and a stream there neither reads nor writes,
// where the sums overflowed.
TEST(CStreamValues, SeeksPastTheRangeStayAtItsEnd)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // Origin 1 counts from the current position and origin 2 from the size. The stream holds one
    // integer, 4 bytes, so kMin from the end gives kMin + 4 without leaving the range, while kMax
    // from the end would pass it and stays at kMax.
    const struct
    {
        int64_t start;
        int64_t offset;
        int32_t origin;
        int64_t position;
    } seeks[] = {
        {kMax, 10, 1, kMax}, {kMax - 1, kMax, 1, kMax}, {kMin, -10, 1, kMin},
        {0, kMax, 2, kMax},  {0, kMin, 2, kMin + 4},    {5, -3, 1, 2},
    };
    for (const auto& seek : seeks)
    {
        CStream stream;
        stream.WriteInteger(7);
        stream.SetPosition(seek.start);
        EXPECT_EQ(stream.Seek(seek.offset, seek.origin), seek.position) << seek.start << " " << seek.offset;
    }
    CStream stream;
    stream.WriteInteger(7);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Four more bytes pass the 64-bit range from the first two positions. From the third they pass
    // only the 32-bit range: 2147483645 + 4 is 2147483649. All three must be refused, with
    // position and size unchanged.
    for (int64_t position : {kMax, kMax - 3, int64_t(std::numeric_limits<int32_t>::max()) - 2})
    {
        stream.SetPosition(position);
        EXPECT_EQ(stream.Write(bytes, 4), 0) << position;
        stream.WriteInteger(1);
        stream.WriteReal(2.0);
        EXPECT_EQ(stream.GetPosition(), position);
        EXPECT_EQ(stream.GetSize(), 4);
    }
}

TEST(CStreamText, HexPairsDecodeInEitherCaseAndOddPairsAreSkipped)
{
    CStream stream;
    stream.FromHex("0aFF");
    EXPECT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetMemory()[0], 0x0A);
    EXPECT_EQ(stream.GetMemory()[1], 0xFF);
    // The text is taken two characters at a time: 41 and 42 decode, zz is skipped and the single x
    // at the end has no partner. The result replaces the earlier bytes, so the size is 2 and not
    // 4.
    stream.FromHex("41zz42x");
    EXPECT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(stream.GetMemory()[1], 0x42);
    stream.FromHex("");
    EXPECT_EQ(stream.GetSize(), 2) << "an empty text does nothing";
}

TEST(CStreamCopies, ViewsAndCopiesTakeNoMoreThanIsLeft)
{
    CStream source;
    source.FromHex("0102030405");
    source.SetPosition(3);
    CStream view;
    // With the position at 3 of 5 bytes, a request for 100 yields the 2 that remain, and the
    // source moves on by those 2.
    EXPECT_EQ(view.CopyFrom(&source, 100, true), 2);
    EXPECT_EQ(source.GetPosition(), 5);
    EXPECT_EQ(view.GetSize(), 2);
    view.SetPosition(2);
    EXPECT_EQ(view.Write("x", 1), 0) << "a view never grows";

    CStream copy;
    source.SetPosition(1);
    EXPECT_EQ(copy.CopyFrom(&source, 3, false), 3);
    EXPECT_EQ(Hex(copy), "020304");
    // The source stands at 4 after the previous copy, yet count 0 takes it from its first byte.
    // The five bytes land behind the three already in the copy, which makes eight.
    EXPECT_EQ(copy.CopyFrom(&source, 0, false), 5) << "count 0 appends the whole source";
    EXPECT_EQ(Hex(copy), "0203040102030405");
    EXPECT_EQ(source.GetPosition(), 5);
}

TEST(CStreamCopies, UnscrambleUndoesTheSeedsPermutation)
{
    uint8_t table[256];
    Stream_ScrambleTable(1234, table);
    std::vector<bool> seen(256);
    for (uint8_t b : table)
        seen[b] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256) << "a permutation";

    CStream stream(6);
    const uint8_t plain[6] = {'s', 'c', 'r', 'i', 'p', 't'};
    // Only the bytes from index 2 on are scrambled, to match the start given to Unscramble below.
    // The leading "sc" must come through untouched.
    for (int i = 0; i < 6; ++i)
        stream.GetMemory()[i] = i >= 2 ? table[plain[i]] : plain[i];
    stream.Unscramble(1234, 2, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetMemory()), 6), "script");
    stream.Unscramble(1234, 99, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetMemory()), 6), "script") << "a start past the end";
}

TEST(CStreamFiles, LoadFileSkipsAPrefixAndPrefersTheSaveArea)
{
    CSaveArea area;
    // The file exists only in the game directory at first, so that copy is loaded, and skipping 2
    // bytes of "BUNDLE" leaves "NDLE". Once the save directory has a file of the same name, that
    // one wins.
    CSaveArea::Write(area.game + "model.bin", "BUNDLE");
    CStream stream;
    stream.LoadFile("model.bin", 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetMemory()), size_t(stream.GetSize())), "NDLE");
    CSaveArea::Write(area.save + "model.bin", "SAVED");
    stream.LoadFile("model.bin", 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetMemory()), size_t(stream.GetSize())), "SAVED");
    stream.LoadFile("model.bin", 99);
    EXPECT_EQ(stream.GetSize(), 0) << "a skip past the end leaves nothing";
    stream.LoadFile("missing.bin", 0);
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(CStreamInflate, WholeTruncatedAndDamagedBlocks)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::vector<uint8_t> block = Compress(text);
    // ZDecompressStream prints to the console, so the capture has to start before the first call;
    // the text is checked at the end of the test.
    testing::internal::CaptureStdout();

    CStream whole;
    PutBlock(whole, block, int32_t(block.size()));
    // The result is a new stream, rewound to its start, which the caller must delete.
    CStream* inflated = ZDecompressStream(&whole);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(inflated->GetPosition(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated->GetMemory()), size_t(inflated->GetSize())), text);
    delete inflated;

    // Two neighbouring bytes in the middle are changed by XOR with non-zero values, so both are
    // certain to differ while the block keeps its length.
    std::vector<uint8_t> damaged = block;
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0xAA;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t claimed;
    };
    const Case cases[] = {
        {"truncated block", std::vector<uint8_t>(block.begin(), block.begin() + long(block.size()) / 2),
         int32_t(block.size()) / 2},
        {"length cuts the block short", block, 10},
        {"damaged bytes", damaged, int32_t(damaged.size())},
        {"not zlib at all", std::vector<uint8_t>(40, 0x41), 40},
        {"length 0", block, 0},
        {"negative length", block, -5},
    };
    for (const Case& c : cases)
    {
        CStream stream;
        PutBlock(stream, c.bytes, c.claimed);
        CStream* result = ZDecompressStream(&stream);
        EXPECT_EQ(result, nullptr) << c.what;
        // Deleting null does nothing. The call matters when the expectation above fails, since the
        // test then carries on with a real stream in hand.
        delete result;
    }
    // A length past the end is held to the bytes there.
    CStream longer;
    PutBlock(longer, block, int32_t(block.size()) * 4);
    // Writing may leave spare room behind the block, which would count as bytes left. The size is
    // set to exactly the 4 length bytes plus the block, so the claim of four times the block
    // really runs past the end.
    longer.m_Size = int64_t(block.size()) + 4;
    inflated = ZDecompressStream(&longer);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(inflated->GetSize(), int64_t(text.size()));
    delete inflated;
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("ZDecompressStream " + std::to_string(block.size()) + "\nDone ZDecompressStream\n"),
              std::string::npos)
        << console;
}

// A limit keeps the first bytes of the output and stops there: the source is not read to its end.
TEST(CStreamInflate, ALimitKeepsTheFirstBytesAndInflatesNoFurther)
{
    std::string text;
    // A fixed seed gives the same bytes on every run. The top byte of each state is taken because
    // the low bits of such a generator repeat quickly, and the text must compress badly to stay
    // longer than two reads of 16384 bytes.
    uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i)
    {
        state = state * 1103515245u + 12345u;
        text.push_back(char(state >> 24));
    }
    const std::vector<uint8_t> block = Compress(text);
    ASSERT_GT(block.size(), 16384u * 2) << "more than one read of input";
    // A limit equal to the output's length, 100000, is not passed, so it returns 0 and keeps
    // everything. Limit 100 keeps 100 bytes and limit 0 keeps none, both reporting that there was
    // more.
    const struct
    {
        int64_t limit;
        int32_t result;
        int64_t kept;
    } cases[] = {{100, STREAM_INFLATE_PAST_LIMIT, 100},
                 {0, STREAM_INFLATE_PAST_LIMIT, 0},
                 {int64_t(text.size()), 0, int64_t(text.size())}};
    for (const auto& c : cases)
    {
        CStream source;
        // Stream_Inflate gets the bare zlib data, without the length that PutBlock writes in front
        // for ZDecompressStream.
        source.Write(block.data(), int32_t(block.size()));
        source.SetPosition(0);
        CStream out;
        EXPECT_EQ(Stream_Inflate(&source, &out, c.limit), c.result) << c.limit;
        // The output's position, not its size, tells how many bytes were kept. A mismatch ends the
        // test here, before that many bytes are read from its memory.
        ASSERT_EQ(out.GetPosition(), c.kept) << c.limit;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetMemory()), size_t(c.kept)),
                  text.substr(0, size_t(c.kept)));
        if (c.result != 0)
        {
            // The block is longer than 32768 bytes, so a position of at most 16384 shows that
            // inflation stopped early instead of discarding the rest of the output.
            EXPECT_LE(source.GetPosition(), 16384) << "one read of input at most";
        }
    }
}
