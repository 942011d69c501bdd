// Runtime tiles of a room, instance lists by depth, and the room's saved form with short and corrupt
// streams.
#include "Files/Base/Code_Targets.h"
#include "Files/Base/RunConfig.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
RTile Tile(float x, float y, float depth, int32_t width = 16, int32_t height = 16)
{
    RTile t{};
    t.x = x;
    t.y = y;
    t.depth = depth;
    t.width = width;
    t.height = height;
    t.xscale = 1;
    t.yscale = 1;
    t.alpha = 1;
    t.visible = 1;
    return t;
}

std::vector<int32_t> TileIds(const CRoom& room)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < room.m_TileCount; ++i)
        ids.push_back(room.m_pTiles[i].id);
    return ids;
}
} // namespace

TEST(RoomTiles, SortingPutsDeeperTilesFirstAndKeepsTiesInOrder)
{
    CRoom room;
    const int32_t a = room.AddRuntimeTile(Tile(0, 0, 0));
    room.AddRuntimeTile(Tile(0, 0, 1000));
    room.AddRuntimeTile(Tile(0, 0, 0));
    room.AddRuntimeTile(Tile(0, 0, 500));
    ASSERT_EQ(a, 0);
    EXPECT_EQ(room.m_TileCapacity, 10);
    const std::vector<int32_t> before = TileIds(room);
    room.SortTiles();
    EXPECT_EQ(TileIds(room), (std::vector<int32_t>{before[1], before[3], before[0], before[2]}));
    EXPECT_EQ(room.FindTileIndex(before[2]), 3);
    EXPECT_EQ(room.FindTileIndex(-5), -1);
}

TEST(RoomTiles, LayerOperationsAndPointTests)
{
    CRoom room;
    room.AddRuntimeTile(Tile(0, 0, 10, 32, 32));
    room.AddRuntimeTile(Tile(8, 8, 10, 32, 32));
    room.AddRuntimeTile(Tile(0, 0, 20, 32, 32));
    // The point (30, 30) lies in the first two; the second's centre (24, 24) is nearer.
    EXPECT_EQ(room.FindTileInLayer(10, 30, 30), 1);
    EXPECT_EQ(room.FindTileInLayer(10, 100, 100), -1);
    room.HideTileLayer(10);
    EXPECT_EQ(room.m_pTiles[0].visible, 0);
    EXPECT_EQ(room.m_pTiles[2].visible, 1);
    room.ShiftTileLayer(10, 4, -4);
    EXPECT_FLOAT_EQ(room.m_pTiles[1].x, 12);
    EXPECT_FLOAT_EQ(room.m_pTiles[1].y, 4);
    // The right edge is outside the tile, the left edge inside.
    room.DeleteTilesAt(10, 12 + 32, 33);
    EXPECT_EQ(room.m_TileCount, 3);
    room.DeleteTilesAt(10, 12, 33);
    ASSERT_EQ(room.m_TileCount, 2);
    EXPECT_FLOAT_EQ(room.m_pTiles[0].x, 4);
    EXPECT_FLOAT_EQ(room.m_pTiles[1].depth, 20);
    room.SetTileLayerDepth(20, 10);
    room.DeleteTileLayer(10);
    EXPECT_EQ(room.m_TileCount, 0);
    EXPECT_EQ(room.m_pTiles, nullptr);
    EXPECT_EQ(room.m_TileCapacity, 0);
    room.DeleteTile(0);
    room.DeleteTile(-1);
    room.AddRuntimeTile(Tile(0, 0, 0));
    EXPECT_EQ(room.m_TileCapacity, 10);
    room.DeleteTile(0);
    EXPECT_EQ(room.m_pTiles, nullptr);
}

TEST(RoomInstances, ActiveListIsByAscendingDepthEarlierFirst)
{
    CRoom room;
    struct Placed
    {
        float depth;
        CInstance* instance;
    };
    std::vector<Placed> placed;
    for (float depth : {5.0f, -3.0f, 5.0f, 0.0f, -3.0f})
    {
        CInstance* instance = new CInstance(0, 0, 0, -1, false);
        instance->m_Depth = depth;
        room.m_Active.InsertByDepth(instance);
        placed.push_back({depth, instance});
    }
    std::vector<CInstance*> order;
    for (CInstance* i = room.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
        order.push_back(i);
    EXPECT_EQ(order, (std::vector<CInstance*>{placed[1].instance, placed[4].instance, placed[3].instance,
                                              placed[0].instance, placed[2].instance}));

    placed[3].instance->m_Deactivated = 1;
    room.ProcessActivation();
    EXPECT_EQ(room.m_Active.m_Count, 4);
    EXPECT_EQ(room.m_Deactive.m_pLast, placed[3].instance);
    placed[3].instance->m_Deactivated = 0;
    placed[3].instance->m_Depth = 10;
    room.ProcessActivation();
    EXPECT_EQ(room.m_Active.m_pLast, placed[3].instance) << "reactivated by its current depth";

    placed[0].instance->m_Marked = 1;
    placed[1].instance->m_Deactivated = 1;
    room.ProcessActivation();
    placed[1].instance->m_Marked = 1;
    Run_DeleteMarkedInstances(&room);
    EXPECT_EQ(room.m_Active.m_Count, 3);
    EXPECT_EQ(room.m_Deactive.m_Count, 1) << "marked instances in the inactive list stay";
}

// The id counters, which a container's header or a saved game may set to any number, never hand out an id
// past the largest (a negative one, read as a keyword such as noone or all) nor, once they start again, the id
// of an instance or tile there is.
TEST(RoomIds, CountersStartAgainPastTheLargestIdAndPassOverIdsInUse)
{
    const int32_t instanceCounter = g_InstanceLastId, tileCounter = Room_LastTileId();
    CRoom room;
    CRoom* const running = Run_Room;
    Run_Room = &room;

    Room_SetLastInstanceId(TARGET_INSTANCE_ID_BASE - 1);
    EXPECT_EQ(room.CreateInstance(0, 0, -1)->m_ID, TARGET_INSTANCE_ID_BASE);
    Room_SetLastInstanceId(INT32_MAX - 1);
    EXPECT_EQ(room.CreateInstance(0, 0, -1)->m_ID, INT32_MAX);
    EXPECT_EQ(room.CreateInstance(0, 0, -1)->m_ID, TARGET_INSTANCE_ID_BASE + 1) << "100000 is taken";
    // A counter below the instance ids would give an object's index or a keyword (-5 global, -4 noone).
    Room_SetLastInstanceId(-6);
    EXPECT_EQ(room.CreateInstance(0, 0, -1)->m_ID, TARGET_INSTANCE_ID_BASE + 2);

    Room_SetLastTileId(10000000);
    const int32_t first = room.AddRuntimeTile(Tile(0, 0, 0));
    EXPECT_EQ(room.m_pTiles[first].id, 10000001);
    Room_SetLastTileId(INT32_MAX - 1);
    EXPECT_EQ(room.m_pTiles[room.AddRuntimeTile(Tile(0, 0, 0))].id, INT32_MAX);
    EXPECT_EQ(room.m_pTiles[room.AddRuntimeTile(Tile(0, 0, 0))].id, 10000002) << "10000001 is taken";
    room.m_pTiles[first].id = 10000003;
    EXPECT_EQ(room.m_pTiles[room.AddRuntimeTile(Tile(0, 0, 0))].id, 10000004)
        << "after the restart every new id is tested against the room's tiles";

    Run_Room = running;
    Room_SetLastInstanceId(instanceCounter);
    Room_SetLastTileId(tileCounter);
}

class RoomSave : public testing::Test
{
protected:
    void TearDown() override { Room_Shutdown(); }

    static void Fill(CRoom& room)
    {
        room.m_pCaption = static_cast<char*>(MemoryManager::Alloc(6, __FILE__, __LINE__, false));
        std::memcpy(room.m_pCaption, "Hello", 6);
        room.m_Width = 800;
        room.m_Speed = 45;
        room.m_Persistent = 1;
        room.m_Colour = int32_t(0xFF102030u);
        room.m_pBackgrounds[3]->index = 9;
        room.m_pBackgrounds[3]->x = 1.5f;
        room.m_EnableViews = 1;
        room.m_pViews[2]->viewX = 12.75f;
        room.m_pViews[2]->follow = 4;
        room.AddRuntimeTile(Tile(3, 4, 100));
        room.AddRuntimeTile(Tile(5, 6, -100));
    }
};

TEST_F(RoomSave, SavedFormRoundTripsAndKeepsTheTileIdCounter)
{
    CRoom room;
    Fill(room);
    IBuffer buffer(64, BUFFER_GROW, 1);
    room.Serialise(&buffer);
    const int32_t size = buffer.m_UsedSize;
    const int32_t counter = Room_LastTileId();

    buffer.Seek(0, 0);
    CRoom loaded;
    ASSERT_TRUE(loaded.Deserialise(&buffer, false));
    EXPECT_EQ(buffer.m_Position, size);
    EXPECT_STREQ(loaded.m_pCaption, "Hello");
    EXPECT_EQ(loaded.m_Width, 800);
    EXPECT_EQ(loaded.m_Speed, 45);
    EXPECT_EQ(loaded.m_Persistent, 1);
    EXPECT_EQ(uint32_t(loaded.m_Colour), 0xFF102030u);
    EXPECT_EQ(loaded.m_pBackgrounds[3]->index, 9);
    EXPECT_FLOAT_EQ(loaded.m_pBackgrounds[3]->x, 1.5f);
    EXPECT_EQ(loaded.m_EnableViews, 1);
    EXPECT_FLOAT_EQ(loaded.m_pViews[2]->viewX, 12.0f) << "view positions are saved as whole numbers";
    EXPECT_EQ(loaded.m_pViews[2]->follow, 4);
    EXPECT_EQ(TileIds(loaded), TileIds(room));
    EXPECT_FLOAT_EQ(loaded.m_pTiles[1].depth, -100);
    EXPECT_EQ(Room_LastTileId(), counter);
}

TEST_F(RoomSave, ShortAndCorruptStreamsAreRejected)
{
    CRoom room;
    Fill(room);
    IBuffer full(64, BUFFER_GROW, 1);
    room.Serialise(&full);
    const int32_t size = full.m_UsedSize;
    std::vector<uint8_t> bytes(full.m_pData, full.m_pData + size);

    for (int32_t cut : {0, 3, 10, size / 2, size - 60, size - 1})
    {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        part.push_back(0); // keeps the block non-empty
        IBuffer buffer(part.data(), cut, BUFFER_FIXED, 1, false);
        CRoom loaded;
        EXPECT_FALSE(loaded.Deserialise(&buffer, false)) << "cut at " << cut;
    }

    // Sizes that no frame could use are refused as the container's are. A save never writes them (it keeps the
    // nearest usable value), so they are put into the stream in place of a marker the room was saved with.
    constexpr int32_t kMarker = 11259361;
    struct Break
    {
        std::function<void(CRoom&)> mark;
        int32_t value;
    };
    const Break breaks[] = {
        {[](CRoom& r) { r.m_Width = kMarker; }, 2147483647},
        {[](CRoom& r) { r.m_Height = kMarker; }, -1},
        {[](CRoom& r) { r.m_pViews[5]->viewW = float(kMarker); }, 1000000000},
        {[](CRoom& r) { r.m_pViews[0]->viewX = float(kMarker); }, -1000000000},
        {[](CRoom& r) { r.m_pViews[7]->portH = kMarker; }, 2147483647},
    };
    for (size_t i = 0; i < std::size(breaks); ++i)
    {
        CRoom wide;
        Fill(wide);
        breaks[i].mark(wide);
        IBuffer saved(64, BUFFER_GROW, 1);
        wide.Serialise(&saved);
        std::vector<uint8_t> bad(saved.m_pData, saved.m_pData + saved.m_UsedSize);
        uint8_t marker[4];
        std::memcpy(marker, &kMarker, 4);
        auto at = std::search(bad.begin(), bad.end(), marker, marker + 4);
        ASSERT_NE(at, bad.end()) << "case " << i;
        std::memcpy(&*at, &breaks[i].value, 4);
        IBuffer buffer(bad.data(), int32_t(bad.size()), BUFFER_FIXED, 1, false);
        CRoom loaded;
        EXPECT_FALSE(loaded.Deserialise(&buffer, false)) << "case " << i;
    }

    // The tile count sits just before the two tiles (14 items of 4 bytes each) and the two instance counts.
    const size_t tileCount = size_t(size) - 8 - 2 * 14 * 4 - 4;
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 3u})
    {
        std::vector<uint8_t> bad = bytes;
        std::memcpy(bad.data() + tileCount, &count, 4);
        IBuffer buffer(bad.data(), size, BUFFER_FIXED, 1, false);
        CRoom loaded;
        EXPECT_FALSE(loaded.Deserialise(&buffer, false)) << "tile count " << count;
    }
}

// A tile depth that is no number orders with no other tile: tiles behind it stayed after tiles in front of it,
// and the draw, which goes from the deepest tile forward, never drew them. No game writes one (the depth
// setters give a real beyond the single range an infinity); a stream that holds one is damaged.
TEST_F(RoomSave, ATileDepthThatIsNoNumberIsRefusedAndAnInfiniteOneLoads)
{
    constexpr float kMarker = 12345.5f;
    struct Case
    {
        float depth;
        bool loads;
    } cases[] = {{NAN, false}, {-NAN, false}, {INFINITY, true}, {-INFINITY, true}, {-3.0e38f, true}};
    for (const Case& c : cases)
    {
        CRoom room;
        Fill(room);
        room.m_pTiles[1].depth = kMarker;
        IBuffer saved(64, BUFFER_GROW, 1);
        room.Serialise(&saved);
        std::vector<uint8_t> bytes(saved.m_pData, saved.m_pData + saved.m_UsedSize);
        uint8_t marker[4];
        std::memcpy(marker, &kMarker, 4);
        auto at = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
        ASSERT_NE(at, bytes.end());
        std::memcpy(&*at, &c.depth, 4);
        IBuffer buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
        CRoom loaded;
        EXPECT_EQ(loaded.Deserialise(&buffer, false), c.loads) << "depth " << c.depth;
        if (c.loads)
        {
            EXPECT_EQ(loaded.m_TileCount, 2);
            EXPECT_EQ(loaded.m_pTiles[1].depth, c.depth);
        }
    }
}
