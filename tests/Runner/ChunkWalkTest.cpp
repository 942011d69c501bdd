// The chunk walk of both loading passes: what is dispatched, what is skipped, and how broken, cut,
// oversized and misordered containers fail.
#include "Files/Base/Container.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using Fixture::CChunkCapture;
using Fixture::CLoadedContainer;

namespace
{
using Fixture::ChunkAt;
using Fixture::GetU32;
using Fixture::PutU32;
} // namespace

// Building the CLoadedContainer runs both passes over its bytes, and the results and the log are
// kept in it for the checks that follow.
TEST(ChunkWalk, MinimalContainerLoadsInBothPassesAndLogsEveryChunk)
{
    CLoadedContainer c(Fixture::MinimalContainer());
    EXPECT_TRUE(c.headerPass);
    EXPECT_TRUE(c.fullPass) << c.log;
    // The header pass logs its lines before the full pass begins with LoadGameData(). The
    // comparison stops right before the size of GEN8, so it does not depend on how large the
    // header is.
    const char* expected = "Get Header Information\nInitVTLFunctions\nID_STRG\nLoadGameData()\n"
                           "initialise everything!\nProcess Chunk: GEN8   ";
    EXPECT_EQ(c.log.substr(0, std::strlen(expected)), expected);
    // Chunks without data are still logged, with a size of 0. For OPTN and STRG only the start of
    // the line is compared, as their sizes are not 0.
    for (const char* line : {"Process Chunk: OPTN   ", "Process Chunk: DAFL   0\n", "Process Chunk: CODE   0\n",
                             "Process Chunk: VARI   0\n", "Process Chunk: FUNC   0\n", "Process Chunk: STRG   "})
        EXPECT_NE(c.log.find(line), std::string::npos) << line << " missing from\n" << c.log;
    // Empty CODE and VARI chunks are skipped in the header pass too.
    EXPECT_EQ(c.log.find("Code_Load()"), std::string::npos);
    EXPECT_EQ(c.log.find("VARI_Load()"), std::string::npos);
}

TEST(ChunkWalk, OwnedChunksReachTheirReadersWithDataSizeAndContainer)
{
    // The capture records what the walk hands over for these tags, so it must be in place before
    // the container is loaded.
    CChunkCapture capture({"SCPT", "PATH", "SPRT", "CODE"});
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddScripts({Pack::Script{"scr_a", 0}});
    w.AddPaths({});
    w.AddRaw("SPRT", {});
    w.AddRaw("CODE", {1, 2, 3, 4});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;

    ASSERT_EQ(CChunkCapture::Calls("SCPT").size(), 1u);
    const auto& scpt = CChunkCapture::Calls("SCPT")[0];
    EXPECT_EQ(scpt.container, c.Base());
    // A chunk is a four-byte tag, a four-byte size and then the data. The reader gets a pointer to
    // the data, so the size lies 4 bytes before it and the tag 8 bytes before it.
    EXPECT_EQ(scpt.size, GetU32(c.bytes, c.Offset(scpt.data) - 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(scpt.data) - 8, 4), "SCPT");
    ASSERT_EQ(CChunkCapture::Calls("PATH").size(), 1u);
    // A list without entries is just its four-byte count, which is still data, so the reader is
    // called.
    EXPECT_EQ(CChunkCapture::Calls("PATH")[0].size, 4u);
    // A chunk of size 0 never reaches its reader.
    EXPECT_TRUE(CChunkCapture::Calls("SPRT").empty());
    ASSERT_EQ(CChunkCapture::Calls("CODE").size(), 1u);
}

// A count of 1 after both passes means that a reset belongs to the full pass alone and runs once
// in it, so that a load does not keep what an earlier game left behind.
TEST(ChunkWalk, ResetsRunBeforeAnyChunkOfTheFullPassEvenWithoutTheirChunk)
{
    CChunkCapture capture({"SOND", "SPRT", "ROOM"});
    CLoadedContainer c(Fixture::MinimalContainer());
    EXPECT_EQ(CChunkCapture::Resets("SOND"), 1);
    EXPECT_EQ(CChunkCapture::Resets("SPRT"), 1);
    EXPECT_EQ(CChunkCapture::Resets("ROOM"), 1);
}

TEST(ChunkWalk, AudioChunksGoToTheLegacyReadersUnlessTheOptionsSelectTheAudioEngine)
{
    for (bool engine : {false, true})
    {
        // A new capture starts with no recorded calls, which is why each round can expect exactly
        // one call per tag.
        CChunkCapture capture({"SOND", "AUDO", "AGRP"});
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        Pack::Options o;
        o.audioEngine = engine;
        // The options go in ahead of the audio chunks, so that the choice of engine is known by
        // the time these are dispatched.
        w.Add(o);
        for (const char* tag : {"SOND", "AGRP", "AUDO"})
            w.AddRaw(tag, {0, 0, 0, 0});
        CLoadedContainer c(w.Finish());
        ASSERT_TRUE(c.fullPass) << c.log;
        for (const char* tag : {"SOND", "AGRP", "AUDO"})
        {
            ASSERT_EQ(CChunkCapture::Calls(tag).size(), 1u) << tag;
            EXPECT_EQ(CChunkCapture::Calls(tag)[0].legacy, !engine) << tag;
        }
    }
}

// The header pass does not mind an unknown tag; only the full pass fails over it, and only after
// it has walked to the end.
TEST(ChunkWalk, UnknownChunkIsLoggedWalkGoesOnAndThePassFails)
{
    CChunkCapture capture({"PATH"});
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddRaw("ABCD", {9, 9, 9, 9});
    w.AddPaths({});
    CLoadedContainer c(w.Finish());
    EXPECT_TRUE(c.headerPass);
    EXPECT_FALSE(c.fullPass);
    // The tag is read as a little-endian number with its first letter in the lowest byte: ABCD is
    // 0x44434241, logged in decimal as 1145258561.
    const uint32_t tag = 'A' | 'B' << 8 | 'C' << 16 | 'D' << 24;
    EXPECT_NE(c.log.find("unknown Chunk ABCD:" + std::to_string(static_cast<int32_t>(tag)) + "\n"), std::string::npos)
        << c.log;
    // PATH lies behind the unknown chunk, so its one call proves that the walk went on.
    EXPECT_EQ(CChunkCapture::Calls("PATH").size(), 1u);
}

TEST(ChunkWalk, IgnoredChunksAreNotUnknown)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    // Each chunk has four bytes of data, so it is not the skipping of empty chunks that lets them
    // pass.
    for (const char* tag : {"DAFL", "HELP", "STAT", "VARI"})
        w.AddRaw(tag, {1, 0, 0, 0});
    CLoadedContainer c(w.Finish());
    EXPECT_TRUE(c.fullPass) << c.log;
}

// One way to damage a good container: breakIt changes the bytes in place, and error is a part of
// the message that the log must then hold. The name only labels a failed check.
struct BrokenCase
{
    const char* name;
    void (*breakIt)(std::vector<uint8_t>&);
    const char* error;
};

TEST(ChunkWalk, BrokenContainersFailBothPassesWithAClearErrorAndReadNothing)
{
    const BrokenCase cases[] = {
        {"last chunk one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, "does not match its stored size"},
        {"one byte too many", [](std::vector<uint8_t>& b) { b.push_back(0); }, "does not match its stored size"},
        {"stored size too small", [](std::vector<uint8_t>& b) { PutU32(b, 4, GetU32(b, 4) - 4); },
         "does not match its stored size"},
        {"not a FORM", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "does not start with \"FORM\""},
        {"cut inside the head", [](std::vector<uint8_t>& b) { b.resize(6); }, "fewer than its 8-byte head"},
        {"chunk runs past the end", [](std::vector<uint8_t>& b) { PutU32(b, ChunkAt(b, "OPTN") + 4, 0x7FFFFFF0u); },
         "runs"},
        {"chunk head cut short",
         [](std::vector<uint8_t>& b)
         {
             // A tag without a size word makes half a chunk head. The stored total is corrected
             // afterwards, so that the check of the total passes and the walk itself has to notice
             // the cut.
             b.insert(b.end(), {'S', 'T', 'A', 'T'});
             PutU32(b, 4, static_cast<uint32_t>(b.size() - 8));
         },
         "is cut short"},
        {"empty FORM",
         [](std::vector<uint8_t>& b)
         {
             // Eight bytes with a stored size of 0 agree with each other, so what is left to
             // complain about is the missing header.
             b.resize(8);
             PutU32(b, 4, 0);
         },
         "holds no header chunk"},
        {"no header chunk", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + ChunkAt(b, "GEN8"), "ZZZZ", 4); },
         "header chunk"},
        {"a chunk given twice",
         [](std::vector<uint8_t>& b)
         {
             const size_t at = ChunkAt(b, "SCPT");
             // The chunk is copied out first, because inserting a vector's own range into itself
             // is not allowed. The range covers the 8-byte head and the data.
             const std::vector<uint8_t> chunk(b.begin() + long(at), b.begin() + long(at + 8 + GetU32(b, at + 4)));
             b.insert(b.end(), chunk.begin(), chunk.end());
             PutU32(b, 4, static_cast<uint32_t>(b.size() - 8));
         },
         "is the second of its kind"},
        {"a second header of another tag",
         [](std::vector<uint8_t>& b)
         {
             const size_t at = ChunkAt(b, "GEN8");
             std::vector<uint8_t> chunk(b.begin() + long(at), b.begin() + long(at + 8 + GetU32(b, at + 4)));
             // The copy differs from the real header only in its tag, so this case shows that GEN7
             // after GEN8 is refused although no tag occurs twice.
             std::memcpy(chunk.data(), "GEN7", 4);
             b.insert(b.end(), chunk.begin(), chunk.end());
             PutU32(b, 4, static_cast<uint32_t>(b.size() - 8));
         },
         "chunk GEN7 at offset"},
    };
    for (const BrokenCase& k : cases)
    {
        CChunkCapture capture({"SCPT"});
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddScripts({Pack::Script{"scr", 0}});
        std::vector<uint8_t> bytes = w.Finish();
        k.breakIt(bytes);
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.headerPass) << k.name;
        EXPECT_FALSE(c.fullPass) << k.name;
        EXPECT_NE(c.log.find("Corrupt game data: "), std::string::npos) << k.name << "\n" << c.log;
        EXPECT_NE(c.log.find(k.error), std::string::npos) << k.name << "\n" << c.log;
        // In several cases SCPT lies ahead of the damage, as when a chunk is appended at the end.
        // That it is not read even then means the whole structure is checked before any reader
        // runs.
        EXPECT_TRUE(CChunkCapture::Calls("SCPT").empty()) << k.name;
    }
}

// What these chunks hold depends on the version given in the header, so one that comes first is
// refused by name and its data is not handed to a reader.
TEST(ChunkWalk, ChunksThatTestTheVersionMustFollowTheHeader)
{
    for (const char* tag : {"OPTN", "ROOM", "OBJT", "CODE", "VARI", "FUNC"})
    {
        CChunkCapture capture({"ROOM", "OBJT"});
        Pack::CContainerWriter w;
        w.AddRaw(tag, {0, 0, 0, 0});
        w.Add(Fixture::MinimalHeader());
        CLoadedContainer c(w.Finish());
        EXPECT_FALSE(c.fullPass) << tag;
        EXPECT_NE(c.log.find(std::string("chunk ") + tag + " comes before the header chunk"), std::string::npos)
            << c.log;
        EXPECT_TRUE(CChunkCapture::Calls(tag).empty()) << tag;
    }
}

TEST(ChunkWalk, HeaderPassKeepsCodeCountAndStrings)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddCode({Pack::Code{"vtl_a", {0, 0, 0, 0}}, Pack::Code{"vtl_b", {}}});
    w.AddStrings({"first", "second", ""});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.headerPass) << c.log;
    EXPECT_NE(c.log.find("Code_Load()\n"), std::string::npos);
    EXPECT_TRUE(g_LoadGame.codePresent);
    EXPECT_EQ(g_LoadGame.codeCount, 2u);
    // A start value that no text can have shows that the call really writes the length.
    int32_t length = -1;
    EXPECT_STREQ(LoadGame_String(1, &length), "second");
    EXPECT_EQ(length, 6);
    // An empty text is a valid entry and differs from an index out of range, which gives null.
    EXPECT_STREQ(LoadGame_String(2, &length), "");
    EXPECT_EQ(LoadGame_String(-1, &length), nullptr);
    // The texts that chunks refer to follow the explicit strings.
    bool found = false;
    // Indices 0 to 2 are the explicit strings. The search takes in all the rest, so the test does
    // not depend on the order in which the other texts are written.
    for (int32_t i = 3; i < g_LoadGame.stringCount; ++i)
        found = found || std::strcmp(LoadGame_String(i, nullptr), "vtl_a") == 0;
    EXPECT_TRUE(found);
    // Valid indices end at the count less one, so the count itself is already out of range.
    EXPECT_EQ(LoadGame_String(g_LoadGame.stringCount, nullptr), nullptr);
}

TEST(ChunkWalk, StringOrCodeReferencesOutsideTheContainerFailTheHeaderPass)
{
    for (const char* tag : {"STRG", "CODE"})
    {
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        // The data is a count of 1 and one reference, which lie 8 and 12 bytes after the start of
        // the chunk. The reference at 12 is the one overwritten below; the STRG chunk has the same
        // layout.
        if (std::strcmp(tag, "CODE") == 0) w.AddRaw(tag, {1, 0, 0, 0, 0, 0, 0, 0});
        std::vector<uint8_t> bytes = w.Finish();
        // The list's first reference points far past the end (the header's texts make the string list).
        PutU32(bytes, ChunkAt(bytes, tag) + 12, 0x7FFFFFF0u);
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.headerPass) << tag;
        EXPECT_NE(c.log.find("lies outside the container"), std::string::npos) << c.log;
    }
}

TEST(ChunkWalk, ContainerHelpersRefuseEverythingOutsideTheContainer)
{
    // Twelve bytes: the 8-byte head, the text "ab" with its zero at offset 10, and a last byte
    // that no zero follows.
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 4, 0, 0, 0, 'a', 'b', 0, 'c'};
    g_Container = {bytes.data(), static_cast<uint32_t>(bytes.size())};
    EXPECT_STREQ(Container_Text(8), "ab");
    // Offset 0 gives no text, even though a zero byte at offset 5 would end one.
    EXPECT_EQ(Container_Text(0), nullptr);
    EXPECT_EQ(Container_Text(11), nullptr); // not terminated before the end
    EXPECT_EQ(Container_Text(12), nullptr);
    EXPECT_EQ(Container_Text(0xFFFFFFFFu), nullptr);
    // Four bytes from offset 8 end exactly at the container's end and are still inside; from
    // offset 9 they would reach one byte past it.
    EXPECT_NE(Container_At(8, 4), nullptr);
    EXPECT_EQ(Container_At(9, 4), nullptr);
    // In 32 bits this offset plus 8 wraps round to 4, which would look as if it lay inside, so the
    // check must not rely on that sum.
    EXPECT_EQ(Container_At(0xFFFFFFFCu, 8), nullptr);
    EXPECT_TRUE(Container_Holds(bytes.data() + 11, 1));
    EXPECT_FALSE(Container_Holds(bytes.data() + 11, 2));
    // The count reads as 0x3FFFFFFF. At four bytes per entry plus four for the count, the size
    // needed wraps to 0 in 32 bits, yet the list has no room for a single entry and must give -1.
    const uint8_t list[] = {0xFF, 0xFF, 0xFF, 0x3F};
    EXPECT_EQ(Container_ListCount(list, sizeof list), -1);
    // The global holds a plain pointer into the local vector, so it is cleared before the vector
    // goes away and later tests cannot read freed memory.
    g_Container = {};
}

// A text ends at a zero byte of the container as it is at the time of the look-up: one the loader writes or clears
// later, or a container of the same size put in the same place, is seen.
TEST(ChunkWalk, ContainerTextsEndWhereTheBytesEndThemNow)
{
    // The texts start at offsets 8, 11 and 14, with zeros at 10 and 13. The last one, "ef", runs
    // to the end without a zero.
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 8, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 0, 'e', 'f'};
    g_Container = {bytes.data(), static_cast<uint32_t>(bytes.size())};
    EXPECT_STREQ(Container_Text(8), "ab");
    EXPECT_STREQ(Container_Text(11), "cd");
    // An offset that points at a zero itself gives an empty text, not null.
    EXPECT_STREQ(Container_Text(13), "");
    EXPECT_EQ(Container_Text(14), nullptr);
    bytes[15] = 0;
    EXPECT_STREQ(Container_Text(14), "e") << "a zero written after the last one ends the text";
    bytes[15] = 'f';
    // With offset 13 overwritten and 15 restored, no zero is left from offset 11 on. The zero at
    // 10 still stands, so the text at 8 is unchanged.
    bytes[13] = 'x';
    EXPECT_EQ(Container_Text(11), nullptr) << "the last zero cleared: the texts it ended run to the end";
    EXPECT_STREQ(Container_Text(8), "ab");
    // Other bytes of the same size in the same place.
    const std::vector<uint8_t> other = {'F', 'O', 'R', 'M', 8, 0, 0, 0, 'g', 'h', 'i', 'j', 'k', 'l', 'm', 0};
    // Copying into the existing vector keeps its address and size, so g_Container stays as it is
    // and only the bytes differ. Anything remembered by address and size would now give old
    // answers.
    std::copy(other.begin(), other.end(), bytes.begin());
    EXPECT_STREQ(Container_Text(8), "ghijklm");
    // The head keeps its zeros, but they lie before the offsets asked for and cannot end a text
    // there.
    std::fill(bytes.begin() + 8, bytes.end(), 'z');
    for (uint32_t offset : {8u, 12u, 15u})
        EXPECT_EQ(Container_Text(offset), nullptr) << offset;
    g_Container = {};
    // With no container set, an offset that was good a moment ago gives null.
    EXPECT_EQ(Container_Text(8), nullptr);
}
