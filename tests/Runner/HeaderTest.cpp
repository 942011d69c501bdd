// The header chunk in its versions: which fields each version carries, the room order's place, the
// hooks it calls, and headers too short for their version.
#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using Fixture::CLoadedContainer;

namespace
{
// Loads containers whose header chunk is built for a chosen version, then checks g_GameHeader, the
// load state and the hook calls. SetUp installs hooks that record into the variables here and
// plants marker values in the global header. Loading happens when a CLoadedContainer is
// constructed, so SetUp must come before it and the expectations after it. Damaged headers are
// made by editing the finished bytes.
int32_t s_LastInstanceId, s_LastTileId, s_JsInit, s_VtlInit;
std::vector<int32_t> s_RoomOrder;

class HeaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = g_LoadGameHooks;
        s_LastInstanceId = s_LastTileId = s_JsInit = s_VtlInit = 0;
        s_RoomOrder.clear();
        g_LoadGameHooks.Room_SetLastInstanceId = [](int32_t id) { s_LastInstanceId = id; };
        g_LoadGameHooks.Room_SetLastTileId = [](int32_t id) { s_LastTileId = id; };
        g_LoadGameHooks.JS_InitGlobalObjects = [] { ++s_JsInit; };
        g_LoadGameHooks.InitVTLFunctions = [] { ++s_VtlInit; };
        // Decodes the order from the raw header data: the version byte at offset 1 selects the
        // place, where a 4-byte count is followed by that many 4-byte room numbers.
        g_LoadGameHooks.RoomOrder_Load = [](const uint8_t* header)
        {
            const uint32_t at = Gen8_RoomOrderOffset(header[1]);
            int32_t n;
            std::memcpy(&n, header + at, 4);
            for (int32_t i = 0; i < n; ++i)
            {
                int32_t room;
                std::memcpy(&room, header + at + 4 + 4 * i, 4);
                s_RoomOrder.push_back(room);
            }
        };
        // These markers differ from the defaults and from FullHeader, so a test can tell a field
        // the loader left alone from one it wrote or reset.
        g_GameHeader.windowWidth = 111;
        g_GameHeader.windowHeight = 222;
        g_GameHeader.infoFlags = 0x4;
        g_SteamBuild = false;
    }
    void TearDown() override
    {
        g_LoadGameHooks = m_saved;
        g_SteamBuild = false;
    }

    static std::vector<uint8_t> Container(const Pack::Header& h)
    {
        Pack::CContainerWriter w;
        w.Add(h);
        return w.Finish();
    }

    LoadGameHooks m_saved;
};

// Uses distinctive values so that a field read from the wrong offset, or not read, shows up. The
// flags combine to 0x9020, and the rooms are unsorted so that their sequence is tested too.
Pack::Header FullHeader(uint8_t version)
{
    Pack::Header h = Fixture::MinimalHeader();
    h.version = version;
    h.debug = 1;
    h.configName = "Release";
    h.gameName = "Skarnhold Test";
    h.displayName = "Skarnhold Display";
    h.lastInstanceId = 100123;
    h.lastTileId = 10000456;
    h.gameId = 77;
    h.words24[0] = 0x1122334455667788ull;
    h.words24[1] = 0x99AABBCCDDEEFF00ull;
    h.major = 2;
    h.windowWidth = 1280;
    h.windowHeight = 720;
    h.infoFlags = 0x1000 | 0x8000 | 0x20;
    h.word104 = 0xABCDEF;
    h.optionBits = 0x4;
    h.steamAppId = 4242;
    h.word124 = -9;
    h.roomOrder = {3, 1, 2};
    return h;
}
} // namespace

TEST_F(HeaderTest, EveryVersionReadsItsOwnFieldsAndTheRoomOrderAtItsPlace)
{
    for (uint8_t version : {8, 9, 10, 11, 12, 13, 14, 15})
    {
        SCOPED_TRACE(testing::Message() << "version " << int(version));
        // Run again for each version to clear the counters and the recorded rooms; otherwise the
        // second version would find s_JsInit at 2 and six rooms.
        SetUp();
        CLoadedContainer c(Container(FullHeader(version)));
        ASSERT_TRUE(c.fullPass) << c.log;
        const GameHeader& h = g_GameHeader;
        EXPECT_EQ(h.version, version);
        EXPECT_EQ(h.debug, 1);
        EXPECT_STREQ(h.pConfigName, "Release");
        EXPECT_STREQ(h.pGameName, "Skarnhold Test");
        EXPECT_STREQ(h.pFileName, "fixture");
        EXPECT_EQ(h.gameId, 77);
        EXPECT_EQ(h.words24[0], 0x1122334455667788ull);
        EXPECT_EQ(h.words24[1], 0x99AABBCCDDEEFF00ull);
        EXPECT_EQ(h.major, 2);
        EXPECT_TRUE(h.majorAtLeast2);
        EXPECT_EQ(s_LastInstanceId, 100123);
        EXPECT_EQ(s_LastTileId, 10000456);
        EXPECT_EQ(h.windowWidth, 1280);
        EXPECT_EQ(h.windowHeight, 720);
        EXPECT_EQ(h.infoFlags, 0x9020u);
        EXPECT_TRUE(g_SteamBuild);
        EXPECT_TRUE(h.objectModel);
        EXPECT_EQ(s_JsInit, 1);
        EXPECT_EQ(s_VtlInit, 1);
        EXPECT_EQ(g_LoadGame.headerKind, 800);
        EXPECT_EQ(s_RoomOrder, (std::vector<int32_t>{3, 1, 2}));
        EXPECT_EQ(h.roomCount, 3);
        // From here on a field is expected only from the version that introduced it, and otherwise
        // its default. Version 12, for example, gives the display name, word104 and optionBits
        // 0x4, but 0 for steamAppId and word124.
        EXPECT_STREQ(h.pDisplayName, version >= 10 ? "Skarnhold Display" : nullptr);
        EXPECT_EQ(h.word104, version >= 11 ? 0xABCDEFull : 0ull);
        EXPECT_EQ(h.optionBits, version >= 12 ? 0x4ull : ~0ull);
        EXPECT_EQ(h.steamAppId, version >= 13 ? 4242 : 0);
        EXPECT_EQ(h.word124, version >= 14 ? -9 : 0);
        EXPECT_EQ(h.newBytecode, version > 14);
    }
}

TEST_F(HeaderTest, VersionSevenKeepsTheWindowSizeAndFlags)
{
    Pack::Header h = FullHeader(7);
    h.roomOrder = {}; // before version 8 the room order overlays the fields from byte 36
    CLoadedContainer c(Container(h));
    ASSERT_TRUE(c.fullPass) << c.log;
    // Still the markers from SetUp: the 1280, 720 and 0x9020 of the description must not arrive
    // through a version 7 header.
    EXPECT_EQ(g_GameHeader.windowWidth, 111);
    EXPECT_EQ(g_GameHeader.windowHeight, 222);
    EXPECT_EQ(g_GameHeader.infoFlags, 0x4u);
    EXPECT_EQ(g_GameHeader.optionBits, ~0ull);
    EXPECT_FALSE(g_SteamBuild);
    EXPECT_EQ(g_GameHeader.roomCount, 0);
}

TEST_F(HeaderTest, OlderHeaderTagsAreReadAlikeButMarkTheHeaderKind)
{
    for (const char* tag : {"GEN7", "GENL"})
    {
        Pack::Header h = FullHeader(15);
        h.tag = tag;
        CLoadedContainer c(Container(h));
        ASSERT_TRUE(c.fullPass) << c.log;
        EXPECT_EQ(g_LoadGame.headerKind, 700) << tag;
        EXPECT_EQ(g_GameHeader.windowWidth, 1280);
    }
}

TEST_F(HeaderTest, HeadersTooShortForTheirVersionOrRoomOrderFailWithoutReadingPastTheChunk)
{
    struct Case
    {
        uint8_t version;
        uint32_t cut; // bytes taken off the end of the header chunk
        std::vector<int32_t> rooms;
    };
    // In the first case the 4 bytes removed are one room number, so a count of 2 stands before a
    // single room. The others have no rooms and lose more than the 4-byte count.
    for (const Case& k : {Case{15, 4, {1, 2}}, Case{15, 12, {}}, Case{8, 8, {}}, Case{12, 16, {}}})
    {
        Pack::Header h = FullHeader(k.version);
        h.roomOrder = k.rooms;
        Pack::CContainerWriter w;
        w.Add(h);
        std::vector<uint8_t> b = w.Finish();
        // Shorten the header chunk (the first chunk) and the container alike, keeping the STRG after it.
        uint32_t size;
        std::memcpy(&size, b.data() + 12, 4);
        // Chunk data starts at 16, so a size of 104 and a cut of 8 would remove bytes 112 to 119.
        b.erase(b.begin() + 16 + size - k.cut, b.begin() + 16 + size);
        size -= k.cut;
        std::memcpy(b.data() + 12, &size, 4);
        // The stated total leaves out the container's own 8-byte tag and size. Both sizes are
        // corrected so that the failure comes from the short header and not from sizes that
        // disagree.
        uint32_t total = static_cast<uint32_t>(b.size() - 8);
        std::memcpy(b.data() + 4, &total, 4);
        CLoadedContainer c(b);
        EXPECT_FALSE(c.headerPass) << int(k.version) << " cut " << k.cut;
        EXPECT_FALSE(c.fullPass);
        EXPECT_NE(c.log.find("Corrupt game data: "), std::string::npos) << c.log;
    }
}

TEST_F(HeaderTest, TextReferenceOutsideTheContainerIsAnError)
{
    Pack::CContainerWriter w;
    w.Add(FullHeader(15));
    std::vector<uint8_t> b = w.Finish();
    const uint32_t far = 0x7FFFFFF0u;
    // The reference is at byte 40 of the header data. Its new value is positive even as a signed
    // number, so a test for negative offsets alone would not catch it.
    std::memcpy(b.data() + 16 + 40, &far, 4); // the game name
    CLoadedContainer c(b);
    EXPECT_FALSE(c.headerPass);
    EXPECT_NE(c.log.find("lies outside the container"), std::string::npos) << c.log;
}

TEST_F(HeaderTest, WriterPlacesTheRoomOrderWhereEachVersionKeepsIt)
{
    // The steps are the sizes of the added fields: 4 bytes for the display name in version 10, 8
    // each for word104 and optionBits, then 4 each for steamAppId and word124.
    const std::pair<uint8_t, uint32_t> places[] = {{7, 36},   {8, 100},  {9, 100},  {10, 104},
                                                   {11, 112}, {12, 120}, {13, 124}, {14, 128}};
    for (auto [version, at] : places)
    {
        EXPECT_EQ(Gen8_RoomOrderOffset(version), at);
        // Comparing both functions with fixed numbers, not with each other, keeps a mistake they
        // share from passing.
        EXPECT_EQ(Pack::Header_RoomOrderOffset(version), at);
    }
}

// A game change into a container with an older header must start from a clean header: fields that the
// older version does not carry (window size, flags, Steam id) are the defaults, not the last game's.
TEST_F(HeaderTest, UnloadingForgetsTheWholeHeaderSoAnOlderGameInheritsNothing)
{
    {
        CLoadedContainer c(Container(FullHeader(15)));
        ASSERT_TRUE(c.fullPass) << c.log;
    }
    Pack::Header older = FullHeader(7);
    older.roomOrder = {};
    CLoadedContainer c(Container(older));
    ASSERT_TRUE(c.fullPass) << c.log;
    const GameHeader& h = g_GameHeader;
    // Here the markers from SetUp are gone too, because the first container was unloaded at the
    // end of its inner scope and the whole header went back to its defaults.
    EXPECT_EQ(h.windowWidth, 640);
    EXPECT_EQ(h.windowHeight, 480);
    EXPECT_EQ(h.infoFlags, 0u);
    EXPECT_EQ(h.steamAppId, 0);
    EXPECT_EQ(h.word104, 0ull);
    EXPECT_EQ(h.word124, 0);
    EXPECT_EQ(h.optionBits, ~0ull);
    EXPECT_FALSE(h.objectModel);
    EXPECT_FALSE(h.newBytecode);
    EXPECT_EQ(h.pDisplayName, nullptr);
}
