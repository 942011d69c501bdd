// Rooms read from a fixture container: views, backgrounds, placed instances and tiles, the room order,
// damaged ROOM chunks, and runtime copies of a room.
#include "Files/Background/Background_Main.h"
#include "Files/Base/Container.h"
#include "Files/Instance/Instance.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/LayerDefinition.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

using Fixture::CLoadedContainer;

namespace
{
using Fixture::ChunkData;
using Fixture::GetU32;
using Fixture::PutU32;

// Builds the room that most tests load. Its numbers come back as literals in their checks, such as
// width 1280 and instance id 100002, so a change here has to be carried into those tests. Each
// call returns a fresh copy, which a test can alter without touching the others.
Pack::Room FullRoom()
{
    Pack::Room r;
    r.name = "rm_village";
    r.caption = "Village";
    r.width = 1280;
    r.height = 720;
    r.speed = 60;
    r.persistent = 1;
    r.colour = 0x112233;
    // 3 sets the two low bits: views on and display cleared. The view background is cleared as
    // well, because that flag goes off only when the bit of value 4 is set.
    r.flags = 3;
    r.physics = 1;
    // Both gravity parts have a fraction on purpose. The loaded room holds whole numbers, so 0.5
    // must read back as 0 and 9.8 as 9, in the room's fields and in its Box2D world alike.
    r.gravityX = 0.5f;
    r.gravityY = 9.8f;
    Pack::RoomBackground b;
    b.visible = 1;
    b.index = 4;
    b.x = 10;
    b.y = -20;
    b.speedH = 2;
    b.tileV = 0;
    // The default background in front pushes b into slot 1, so a reader that ignored the position
    // in the list would be noticed.
    r.backgrounds = {Pack::RoomBackground{}, b};
    Pack::RoomView v;
    v.enabled = 1;
    v.viewX = 64;
    v.viewW = 320;
    v.viewH = 240;
    v.portW = 1280;
    v.portH = 720;
    v.follow = 3;
    r.views = {v};
    // Depths come from the objects; with no object table every instance has the same depth, so the
    // list keeps the definitions' order.
    r.instances = {{10, 20, 0, 100001}, {30, 40, 1, 100002}, {50, 60, -1, 100003}, {70, 80, 0, 100004}};
    // The tile at depth 0 is listed before the one at depth 1000, the reverse of the drawing
    // order. SortTiles therefore has to swap them, and a check before the sort can still tell that
    // the definitions' order was kept.
    Pack::RoomTile near;
    near.depth = 0;
    near.id = 10000001;
    Pack::RoomTile far;
    far.depth = 1000;
    far.id = 10000002;
    // The top byte is the alpha and the low three bytes are the blend colour: 0x80FF0000 becomes
    // alpha 128/255, about 0.502, and blend 0xFF0000 in the runtime tile.
    far.colour = 0x80FF0000;
    far.x = 32;
    r.tiles = {near, far};
    return r;
}

// Packs the rooms and the room order into the bytes of a small container. An empty optional takes
// up an index without a room behind it, so the rooms after it keep their numbers. The order holds
// room indices and goes into the header, apart from the rooms themselves.
std::vector<uint8_t> RoomContainer(std::vector<std::optional<Pack::Room>> rooms, std::vector<int32_t> order)
{
    Pack::CContainerWriter w;
    Pack::Header h = Fixture::MinimalHeader();
    h.roomOrder = std::move(order);
    w.Add(h);
    w.Add(Pack::Options{});
    w.AddRooms(rooms);
    w.AddStrings({});
    return w.Finish();
}

// The Room_ functions take no table argument, so the rooms a test loads are state shared by the
// whole process. TearDown runs after the test's locals are destroyed, and also when an ASSERT has
// left the body early, so the shutdown is not skipped by a failed check.
class RoomTables : public testing::Test
{
protected:
    void TearDown() override { Room_Shutdown(); }
};
} // namespace

TEST_F(RoomTables, ReadsViewsBackgroundsInstancesAndTilesOfARecord)
{
    Pack::Room second;
    second.name = "rm_field";
    // The gap at index 1 shows that a missing room still counts: the count is 3 and rm_field stays
    // at index 2. The order names only the two rooms that exist.
    CLoadedContainer c(RoomContainer({FullRoom(), std::nullopt, second}, {0, 2}));
    ASSERT_TRUE(c.fullPass) << c.log;
    ASSERT_EQ(Room_Count(), 3);
    EXPECT_FALSE(Room_Exists(1));
    // A missing room gives a printable placeholder instead of a null pointer. Room_Find, in
    // contrast, reports a miss as -1, and it compares names with case.
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(2), "rm_field");
    EXPECT_EQ(Room_Find("rm_village"), 0);
    EXPECT_EQ(Room_Find("RM_VILLAGE"), -1);

    CRoom* room = Room_Data(0);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->m_pCaption, "Village");
    EXPECT_EQ(room->m_Width, 1280);
    EXPECT_EQ(room->m_Height, 720);
    EXPECT_EQ(room->m_Speed, 60);
    EXPECT_EQ(room->m_Persistent, 1);
    EXPECT_EQ(room->m_Colour, 0x112233);
    EXPECT_EQ(room->m_EnableViews, 1);
    EXPECT_EQ(room->m_ClearDisplay, 1);
    EXPECT_EQ(room->m_ClearViewBackground, 1);
    EXPECT_EQ(room->m_PhysicsWorld, 1);
    EXPECT_EQ(room->m_PhysicsGravityX, 0);
    EXPECT_EQ(room->m_PhysicsGravityY, 9);
    ASSERT_NE(room->m_pPhysicsWorld, nullptr) << "a room with physics gets its world";
    // Read from the Box2D world itself, because the room's own fields could be right while the
    // world was made with other values.
    const b2Vec2 gravity = room->m_pPhysicsWorld->GetWorld()->GetGravity();
    EXPECT_EQ(gravity.x, 0.0f);
    EXPECT_EQ(gravity.y, 9.0f) << "the whole-number gravity of the room";
    EXPECT_FLOAT_EQ(room->m_pPhysicsWorld->m_PixelToMetre, 0.1f);
    EXPECT_EQ(room->m_pPhysicsWorld->GetUpdateSpeed(), 60);
    EXPECT_EQ(Room_Data(2)->m_pPhysicsWorld, nullptr);

    const RoomBackground* b = room->m_pBackgrounds[1];
    EXPECT_EQ(b->visible, 1);
    EXPECT_EQ(b->index, 4);
    EXPECT_FLOAT_EQ(b->x, 10.0f);
    EXPECT_FLOAT_EQ(b->y, -20.0f);
    EXPECT_FLOAT_EQ(b->speedH, 2.0f);
    EXPECT_EQ(b->tileV, 0);
    EXPECT_EQ(b->blend, 0xFFFFFF);
    // Slots past the record's list keep their defaults.
    EXPECT_EQ(room->m_pBackgrounds[5]->index, -1);
    EXPECT_EQ(room->m_pBackgrounds[5]->tileH, 1);

    const RoomView* v = room->m_pViews[0];
    EXPECT_EQ(v->enabled, 1);
    EXPECT_FLOAT_EQ(v->viewX, 64.0f);
    EXPECT_FLOAT_EQ(v->viewW, 320.0f);
    EXPECT_EQ(v->portW, 1280);
    EXPECT_EQ(v->follow, 3);
    EXPECT_EQ(v->surfaceId, -1);
    // The record has a single view, so slot 7 shows the defaults of an unfilled view: 640 wide,
    // against the 320 that slot 0 took from the record.
    EXPECT_FLOAT_EQ(room->m_pViews[7]->viewW, 640.0f);
    EXPECT_EQ(room->m_pViews[7]->borderH, 32);

    ASSERT_EQ(room->m_InstanceDefinitions.count, 4);
    EXPECT_EQ(room->InstanceDefinition(1).id, 100002);
    ASSERT_EQ(room->m_TileDefinitions.count, 2);
    EXPECT_EQ(room->TileDefinition(1).id, 10000002);
    EXPECT_EQ(room->m_Active.m_Count, 0) << "an asset holds no instances";

    EXPECT_EQ(Room_First(), 0);
    EXPECT_EQ(Room_Last(), 2);
}

TEST_F(RoomTables, RecordFlagsSetTheClearFlags)
{
    // Each row gives a flags value and the three room fields it must produce. The bit of value 4
    // works in reverse: 0 and 3 leave the view background clearing on, while 4 and 7 turn it off.
    // The two low bits are only tried together, so these rows do not tell which of them drives
    // which field.
    struct Case
    {
        uint32_t flags;
        uint8_t views, clearDisplay, clearViewBackground;
    } cases[] = {{0, 0, 0, 1}, {3, 1, 1, 1}, {4, 0, 0, 0}, {7, 1, 1, 0}};
    // Four containers are loaded in turn with no Room_Shutdown between them, so room 0 must come
    // from the newest load each time.
    for (const Case& k : cases)
    {
        Pack::Room r;
        r.name = "rm";
        r.flags = k.flags;
        CLoadedContainer c(RoomContainer({r}, {0}));
        ASSERT_TRUE(c.fullPass) << c.log;
        const CRoom* room = Room_Data(0);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->m_EnableViews, k.views) << "flags " << k.flags;
        EXPECT_EQ(room->m_ClearDisplay, k.clearDisplay) << "flags " << k.flags;
        EXPECT_EQ(room->m_ClearViewBackground, k.clearViewBackground) << "flags " << k.flags;
    }
}

TEST_F(RoomTables, MoreThanEightBackgroundsOrViewsFillOnlyTheEightSlots)
{
    Pack::Room r;
    r.name = "rm_many";
    // Each entry carries its own position as its value. Entries 0 to 7 land in the slots of the
    // same number and 8 to 11 have no slot, so a 7 in the last slot proves that later entries did
    // not overwrite it.
    for (int i = 0; i < 12; ++i)
    {
        Pack::RoomBackground b;
        b.index = i;
        r.backgrounds.push_back(b);
        Pack::RoomView v;
        v.follow = i;
        r.views.push_back(v);
    }
    // A second room follows so that surplus entries running over into the next room would show. It
    // lists no backgrounds, so its slot 0 must still have the default index -1.
    Pack::Room after;
    after.name = "rm_after";
    CLoadedContainer c(RoomContainer({r, after}, {0, 1}));
    ASSERT_TRUE(c.fullPass) << c.log;
    const CRoom* room = Room_Data(0);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_pBackgrounds[7]->index, 7);
    EXPECT_EQ(room->m_pViews[7]->follow, 7);
    ASSERT_NE(Room_Data(1), nullptr);
    EXPECT_EQ(Room_Data(1)->m_pBackgrounds[0]->index, -1);
}

TEST_F(RoomTables, DamagedRoomChunksAreReportedNotFollowed)
{
    // One 32-bit field to overwrite in an otherwise good record. List and caption fields hold
    // offsets, and some values sit near the top of the range so that adding to them wraps:
    // 0xFFFFFFFC + 4 is 0 in 32 bits. For gravity and scale the value is the bit pattern of a
    // float, so 0xBDCCCCCD is about -0.1.
    struct Damage
    {
        const char* what;
        size_t field; // offset inside the room record
        uint32_t value;
    } damages[] = {
        {"background list outside", 40, 0x7FFFFFF0u}, {"view list outside", 44, 0xFFFFFFFCu},
        {"instance list outside", 48, 0x7FFFFFF0u},   {"tile list outside", 52, 0xFFFFFF00u},
        {"layer list outside", 88, 0x7FFFFFF0u},      {"caption outside", 4, 0xFFFFFFF0u},
        // The world's gravity is kept as an integer: a value no integer holds is refused, not converted.
        {"gravity not a number", 76, 0x7FC00000u},    {"gravity beyond the integer range", 80, 0x7F000000u},
        {"gravity infinite", 80, 0xFF800000u},
        // A world's scale takes every body between pixels and metres.
        {"scale 0", 84, 0u},                          {"scale not a number", 84, 0x7FC00000u},
        {"scale below 0", 84, 0xBDCCCCCDu},           {"scale infinite", 84, 0x7F800000u},
    };
    for (const Damage& d : damages)
    {
        // The container is built anew for each row, so exactly one field is wrong and a refusal
        // can only come from that field.
        std::vector<uint8_t> bytes = RoomContainer({FullRoom()}, {0});
        const size_t chunk = ChunkData(bytes, "ROOM");
        ASSERT_NE(chunk, 0u);
        // The chunk data starts with the room count, followed by one 4-byte offset per room. The
        // offset at chunk + 4 is that of room 0, counted from the start of the container, so it
        // indexes bytes directly.
        const size_t record = GetU32(bytes, chunk + 4);
        PutU32(bytes, record + d.field, d.value);
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.fullPass) << d.what;
        EXPECT_NE(c.log.find("Corrupt game data"), std::string::npos) << d.what;
    }
    for (int32_t depthIndex : {INT32_MAX, INT32_MIN, 21474836})
    {
        Pack::Room r = FullRoom();
        Pack::RoomLayer layer;
        layer.depthIndex = depthIndex;
        r.layers = std::vector<Pack::RoomLayer>{layer};
        CLoadedContainer c(RoomContainer({r}, {0}));
        EXPECT_FALSE(c.fullPass) << "depth index " << depthIndex << ": its depth overflows";
        // The message has to name the index. Otherwise a load that failed for some other reason
        // would pass this check too.
        EXPECT_NE(c.log.find("depth index " + std::to_string(depthIndex) + " is out of range"), std::string::npos)
            << c.log;
    }
    {
        // 21474835 is one below the smallest positive index refused above, so the two cases
        // together fix the limit exactly. Shifting the limit by one in either direction fails one
        // of them.
        Pack::Room r = FullRoom();
        Pack::RoomLayer layer;
        layer.depthIndex = 21474835;
        r.layers = std::vector<Pack::RoomLayer>{layer};
        CLoadedContainer c(RoomContainer({r}, {0}));
        EXPECT_TRUE(c.fullPass) << "the deepest depth index that fits: " << c.log;
    }
    {
        std::vector<uint8_t> bytes = RoomContainer({FullRoom()}, {0});
        const size_t chunk = ChunkData(bytes, "ROOM");
        // Overwrites the room count. 0x10000000 offsets of 4 bytes each would take 1 GiB, far
        // beyond this small container, so the count has to be checked before the offsets are read.
        PutU32(bytes, chunk, 0x10000000u);
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.fullPass) << "a room count past the chunk";
    }
    {
        std::vector<uint8_t> bytes = RoomContainer({FullRoom()}, {0});
        const size_t chunk = ChunkData(bytes, "ROOM");
        const size_t record = GetU32(bytes, chunk + 4);
        // The field at 48 leads to the instance list, which is laid out like the chunk: a count,
        // then offsets. The first offset is set 8 bytes before the end. It lies inside the
        // container, but a record with a position, an object and an id does not fit there, so
        // checking only where a record starts is not enough.
        const size_t list = GetU32(bytes, record + 48);
        PutU32(bytes, list + 4, uint32_t(bytes.size() - 8));
        CLoadedContainer c(bytes);
        EXPECT_FALSE(c.fullPass) << "an instance record running past the end";
    }
}

TEST_F(RoomTables, RuntimeCopyPlacesInstancesInDepthOrderAndTilesFromDefinitions)
{
    CLoadedContainer c(RoomContainer({FullRoom()}, {0}));
    ASSERT_TRUE(c.fullPass) << c.log;
    // Declared after the container, so it is destroyed before it. That order matters because the
    // runtime room shares the definitions of the loaded room instead of owning copies.
    CRoom runtime;
    runtime.CopyFrom(Room_Data(0), true);
    // The definition with object -1 places nothing.
    ASSERT_EQ(runtime.m_Active.m_Count, 3);
    std::vector<int32_t> ids;
    for (CInstance* i = runtime.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
        ids.push_back(i->m_ID);
    EXPECT_EQ(ids, (std::vector<int32_t>{100001, 100002, 100004}));
    // Lookup by id must give the very object linked in the room's active list, here the second
    // one, and not another instance with the same id.
    EXPECT_EQ(FindInstance(100002), runtime.m_Active.m_pFirst->m_pNext);
    // The creation order stores ids, not pointers, and skips what was not placed: 100003 has
    // object -1, so the third entry is 100004.
    ASSERT_EQ(runtime.m_CreationOrderCount, 3);
    EXPECT_EQ(runtime.m_pCreationOrder[2], 100004);
    EXPECT_EQ(runtime.m_pCCode, Room_Data(0)->m_pCCode);
    EXPECT_EQ(runtime.m_InstanceDefinitions.records[0], Room_Data(0)->m_InstanceDefinitions.records[0])
        << "a runtime room shares the asset's definitions";
    ASSERT_NE(runtime.m_pPhysicsWorld, nullptr);
    EXPECT_NE(runtime.m_pPhysicsWorld, Room_Data(0)->m_pPhysicsWorld) << "a world of its own";
    EXPECT_EQ(runtime.m_pPhysicsWorld->GetWorld()->GetGravity().y, 9.0f);

    ASSERT_EQ(runtime.m_TileCount, 2);
    EXPECT_EQ(runtime.m_pTiles[1].id, 10000002);
    EXPECT_FLOAT_EQ(runtime.m_pTiles[1].x, 32.0f);
    EXPECT_EQ(runtime.m_pTiles[1].blend, 0xFF0000);
    EXPECT_NEAR(runtime.m_pTiles[1].alpha, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(runtime.m_pTiles[1].visible, 1);
    // Until this call the tiles stand in the definitions' order. Sorting moves the tile at depth
    // 1000 from position 1 to position 0.
    runtime.SortTiles();
    EXPECT_EQ(runtime.m_pTiles[0].id, 10000002) << "the deeper tile is drawn first";
}

TEST_F(RoomTables, AResetOrACopyOfARoomWithoutPhysicsLeavesNoWorldBehind)
{
    Pack::Room plain;
    plain.name = "rm_plain";
    CLoadedContainer c(RoomContainer({FullRoom(), plain}, {0, 1}));
    ASSERT_TRUE(c.fullPass) << c.log;
    CRoom runtime;
    // The world is made even when the second argument is false. The tests that expect placed
    // instances pass true.
    runtime.CopyFrom(Room_Data(0), false);
    ASSERT_NE(runtime.m_pPhysicsWorld, nullptr);
    runtime.CopyFrom(Room_Data(1), false);
    EXPECT_EQ(runtime.m_PhysicsWorld, 0);
    EXPECT_EQ(runtime.m_pPhysicsWorld, nullptr) << "the world of the room copied before went with it";

    // Fills the same room object again after the plain copy, this time with instances, so that
    // Reset has both a world and active instances to remove.
    runtime.CopyFrom(Room_Data(0), true);
    ASSERT_NE(runtime.m_pPhysicsWorld, nullptr);
    ASSERT_GT(runtime.m_Active.m_Count, 0);
    runtime.Reset();
    EXPECT_EQ(runtime.m_pPhysicsWorld, nullptr) << "a reset room has no world";
    EXPECT_EQ(runtime.m_Active.m_Count, 0);
}

TEST_F(RoomTables, RoomOrderNeighbours)
{
    Pack::Room r;
    r.name = "rm";
    // The order leaves out room 1 and does not follow the indices, so neighbours must come from
    // positions in the order: 0 follows 2, and 3 follows 0. Plain index arithmetic would give
    // different answers.
    CLoadedContainer c(RoomContainer({r, r, r, r}, {2, 0, 3}));
    ASSERT_TRUE(c.fullPass) << c.log;
    EXPECT_EQ(Room_First(), 2);
    EXPECT_EQ(Room_Last(), 3);
    EXPECT_EQ(Room_Next(2), 0);
    EXPECT_EQ(Room_Next(0), 3);
    EXPECT_EQ(Room_Previous(3), 0);
    EXPECT_EQ(Room_Previous(0), 2);
    // Room 1 exists but is not in the order: it has no neighbours.
    EXPECT_EQ(Room_Next(1), -1);
    EXPECT_EQ(Room_Previous(1), -1);
    // A room added at run time gets the next free index, 4, but is not put into the room order. It
    // therefore has no neighbours, just like room 1.
    const int32_t added = Room_Add();
    EXPECT_EQ(added, 4);
    EXPECT_EQ(Room_Next(added), -1);
    EXPECT_EQ(Room_Previous(added), -1);
}

TEST_F(RoomTables, AddDuplicateAndAssign)
{
    Pack::Room r = FullRoom();
    Pack::Room other;
    other.name = "rm_b";
    CLoadedContainer c(RoomContainer({r, std::nullopt, other, other, other}, {0, 2, 3, 4}));
    ASSERT_TRUE(c.fullPass) << c.log;
    EXPECT_EQ(Room_Add(), 5);
    EXPECT_STREQ(Room_GetName(5), "__newroom5");
    EXPECT_EQ(Room_Duplicate(0), 6);
    EXPECT_STREQ(Room_GetName(6), "__newroom6");
    // A failed duplicate must not leave a slot behind. The count of 7 below is the five loaded
    // slots plus one add and one successful duplicate.
    EXPECT_EQ(Room_Duplicate(1), -1);
    EXPECT_EQ(Room_Duplicate(99), -1);
    EXPECT_EQ(Room_Count(), 7);

    CRoom* duplicate = Room_Data(6);
    EXPECT_EQ(duplicate->m_Width, 1280);
    ASSERT_EQ(duplicate->m_InstanceDefinitions.count, 4);
    EXPECT_NE(duplicate->m_InstanceDefinitions.records[0], Room_Data(0)->m_InstanceDefinitions.records[0])
        << "a duplicate owns copies of the definitions";
    EXPECT_EQ(duplicate->m_Active.m_Count, 0);

    // An added instance definition has no creation code: the copy must not take code-list position 0.
    const int32_t id = duplicate->AddInstanceDefinition(12.9f, -3.7f, 2);
    ASSERT_EQ(duplicate->m_InstanceDefinitions.count, 5);
    const RoomInstanceRecord d = duplicate->InstanceDefinition(4);
    EXPECT_EQ(d.id, id);
    // Positions are cut toward zero, not rounded down: 12.9 gives 12 and -3.7 gives -3, where
    // rounding down would give -4.
    EXPECT_EQ(d.x, 12);
    EXPECT_EQ(d.y, -3);
    EXPECT_EQ(d.codeIndex, ROOM_NO_CODE);
    EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    EXPECT_EQ(duplicate->AddInstanceDefinition(0, 0, 2), id + 1);
    EXPECT_EQ(Room_Data(0)->m_InstanceDefinitions.count, 4) << "the source is untouched";

    // The first argument is the room written to, the second the room copied from. Both must exist:
    // the gap at index 1 is refused in either role, and so is an index past the table.
    EXPECT_FALSE(Room_Assign(1, 0));
    EXPECT_FALSE(Room_Assign(0, 1));
    EXPECT_FALSE(Room_Assign(0, 42));
    EXPECT_TRUE(Room_Assign(2, 0));
    EXPECT_EQ(Room_Data(2)->m_Width, 1280);
    EXPECT_EQ(Room_Data(2)->m_InstanceDefinitions.count, 4);
    EXPECT_EQ(Room_Data(2)->m_Active.m_Count, 0) << "the assigned room holds instances before it is entered";
    // Lookup by id is not tied to a room, so this also shows that neither the duplicate nor the
    // assignment made an instance that could be found.
    EXPECT_EQ(FindInstance(100001), nullptr);
}

TEST_F(RoomTables, StretchedBackgroundsAreScaledToTheRoom)
{
    // FullRoom supplies the 1280 by 720 size that the expected scales rest on: 1280 / 320 = 4
    // across and 720 / 240 = 3 down.
    Pack::Room r = FullRoom();
    auto slot = [](int32_t index, int32_t stretch)
    {
        Pack::RoomBackground b;
        b.index = index;
        b.stretch = stretch;
        return b;
    };
    // Background 0 is 320 by 240; background 1 has no image, so no size; 7 does not exist.
    r.backgrounds = {slot(0, 1), slot(0, 0), slot(1, 1), slot(7, 1)};
    Pack::RoomLayer layer;
    layer.id = 3;
    layer.kind = 1;
    layer.background = slot(0, 1);
    r.layers = std::vector<Pack::RoomLayer>{layer};
    // The container is put together by hand because RoomContainer writes no backgrounds or texture
    // pages, and stretching needs the size of the image.
    Pack::CContainerWriter w;
    Pack::Header h = Fixture::MinimalHeader();
    h.roomOrder = {0};
    w.Add(h);
    w.Add(Pack::Options{});
    w.AddBackgrounds({Pack::Background{"bg_sky", 0, 0, 1, 0}, Pack::Background{"bg_none", 0, 0, 1, -1}});
    w.AddRooms({r});
    w.AddTexturePages({{0, 0, 320, 240, 0, 0, 320, 240, 320, 240, 0}});
    w.AddStrings({});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    const CRoom* room = Room_Data(0);
    // Only slot 0 both asks for stretching and has an image with a size. Slot 1 does not ask, slot
    // 2 has no image and slot 3 names a missing background, so all three keep scale 1 and nothing
    // is divided by an unknown size.
    struct Case
    {
        int32_t slot;
        float xscale, yscale;
    } cases[] = {{0, 4.0f, 3.0f}, {1, 1.0f, 1.0f}, {2, 1.0f, 1.0f}, {3, 1.0f, 1.0f}};
    for (const Case& k : cases)
    {
        EXPECT_EQ(room->m_pBackgrounds[k.slot]->scaleX, k.xscale) << k.slot;
        EXPECT_EQ(room->m_pBackgrounds[k.slot]->scaleY, k.yscale) << k.slot;
    }
    const CLayerDefinition* defined = room->m_LayerDefinitions.m_pFirst;
    ASSERT_NE(defined, nullptr);
    ASSERT_NE(defined->m_Elements.m_pFirst, nullptr);
    const auto* background = static_cast<const RoomBackground*>(defined->m_Elements.m_pFirst->m_pBackground);
    EXPECT_EQ(background->scaleX, 4.0f) << "a background layer stretches as a room background does";
    EXPECT_EQ(background->scaleY, 3.0f);
    // The fixture's TearDown shuts down only the rooms, so the backgrounds loaded here are freed
    // by the test itself.
    Background_FreeAll();
}

TEST_F(RoomTables, DefinitionsAreAddedToARoomReadFromTheContainer)
{
    CLoadedContainer c(RoomContainer({FullRoom()}, {0}));
    ASSERT_TRUE(c.fullPass) << c.log;
    CRoom* room = Room_Data(0);
    // Adding has to work on a list that came from the container, not just on a duplicate's own
    // copy. The new entry goes to the end, at index 4, and the four that were read keep their
    // places.
    const int32_t id = room->AddInstanceDefinition(5.5f, 6.5f, 1);
    EXPECT_GT(id, 0);
    ASSERT_EQ(room->m_InstanceDefinitions.count, 5);
    EXPECT_EQ(room->InstanceDefinition(1).id, 100002) << "the read definitions stay, in order";
    EXPECT_EQ(room->InstanceDefinition(4).id, id);
    EXPECT_EQ(room->InstanceDefinition(4).x, 5);
    const int32_t tile = room->AddTile(0, 1, 2, 16, 16, 40, 50, 7, 1.0f, 1.0f, 0xFFFFFFFFu);
    EXPECT_GT(tile, 0);
    ASSERT_EQ(room->m_TileDefinitions.count, 3);
    EXPECT_EQ(room->TileDefinition(0).id, 10000001);

    // The copy is made after the additions so that it picks them up. Of the five definitions the
    // one with object -1 places nothing, which leaves 4 instances.
    CRoom runtime;
    runtime.CopyFrom(room, true);
    EXPECT_EQ(runtime.m_Active.m_Count, 4) << "the added definition is placed when the room starts";
    EXPECT_NE(FindInstance(id), nullptr);
    ASSERT_EQ(runtime.m_TileCount, 3);
    EXPECT_EQ(runtime.m_pTiles[2].id, tile);
    EXPECT_FLOAT_EQ(runtime.m_pTiles[2].depth, 7.0f);
}

// Many rooms of a list pointed at the first room's record: a few megabytes of chunk describing 100,000 rooms
// each with the record's 100,000 placed instances or layer elements.
TEST_F(RoomTables, SharedRecordsThatAskForFarMoreThanTheContainerHoldsFailTheLoad)
{
    Pack::Room placed;
    placed.name = "rm_placed";
    placed.instances.assign(100000, Pack::RoomInstance{});
    Pack::Room named;
    named.name = std::string(1 << 20, 'n');
    Pack::Room captioned;
    captioned.name = "rm_captioned";
    captioned.caption = std::string(1 << 20, 'c');
    Pack::Room layered;
    layered.name = "rm_layered";
    Pack::RoomLayer layer;
    layer.instanceIds.assign(100000, 100001);
    layered.layers = std::vector<Pack::RoomLayer>{layer};
    struct Case
    {
        const char* what;
        // A reference, so the rooms with their large lists and strings are not copied into the
        // table. The Pack::Room objects above must therefore outlive the cases.
        const Pack::Room& room;
    };
    const Case cases[] = {
        {"100,000 placed instances (80 GB of instance tables)", placed},
        {"a layer of 100,000 instances (10 billion layer elements)", layered},
        {"a name of a megabyte (100 GB of names)", named},
        {"a caption of a megabyte (100 GB of captions)", captioned},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::optional<Pack::Room>> rooms(100000);
        rooms[0] = c.room;
        std::vector<uint8_t> bytes = RoomContainer(rooms, {0});
        const size_t list = ChunkData(bytes, "ROOM");
        ASSERT_NE(list, 0u);
        // Only room 0 has a record. Every other entry in the offset list is pointed at it, so one
        // record is described 100,000 times: with 100,000 instances in it, that makes 10 billion
        // instances from a small container.
        for (size_t i = 1; i < rooms.size(); ++i)
            PutU32(bytes, list + 4 + 4 * i, GetU32(bytes, list + 4));
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

// A placed instance takes the first layer that lists it, looked up in a table made once for the room (a walk of
// every layer element for each instance took 30 s for 20,000 instances on a layer of 500,000 ids).
TEST_F(RoomTables, EachPlacedInstanceTakesTheFirstLayerThatListsIt)
{
    Pack::Room room;
    room.name = "rm_crowded";
    // Ids run from 100001 to 100200. The object is left at its default, and the count of 200
    // checked below relies on that default being an object that gets placed.
    for (int32_t i = 0; i < 200; ++i)
    {
        Pack::RoomInstance instance;
        instance.id = 100001 + i;
        room.instances.push_back(instance);
    }
    Pack::RoomLayer first;
    first.id = 7;
    // A thousand repeats of an id that no instance has come first, so the lookup must cope with
    // duplicates and unknown ids. 100001 stands in both layers and must go to layer 7, although
    // the second layer lists it at the very front.
    first.instanceIds.assign(1000, 1);
    first.instanceIds.push_back(100003);
    first.instanceIds.push_back(100001);
    Pack::RoomLayer second;
    second.id = 8;
    second.instanceIds = {100001, 100002, 100200};
    room.layers = std::vector<Pack::RoomLayer>{first, second};
    CLoadedContainer c(RoomContainer({room}, {0}));
    ASSERT_TRUE(c.fullPass) << c.log.substr(0, 2000);
    CRoom runtime;
    runtime.CopyFrom(Room_Data(0), true);
    ASSERT_EQ(runtime.m_Active.m_Count, 200);
    const std::map<int32_t, int32_t> layers = {{100001, 7}, {100002, 8}, {100003, 7}, {100200, 8}};
    for (CInstance* i = runtime.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
    {
        const auto it = layers.find(i->m_ID);
        // Instances that no layer lists must have layer -1. The ASSERT stops at the first mismatch
        // instead of reporting up to 200 of them.
        ASSERT_EQ(i->m_LayerID, it != layers.end() ? it->second : -1) << i->m_ID;
    }
}

TEST_F(RoomTables, IdsHandedOutAfterTheLoadStayClearOfEveryPlacedInstanceAndTile)
{
    // The header's counters stand below what the rooms place: an instance or tile made before the room is
    // entered must not take an id that the room then places again.
    Pack::Room second;
    second.name = "rm_field";
    second.instances = {{0, 0, 0, 100500}};
    Pack::RoomTile tile;
    tile.id = 10000900;
    second.tiles = {tile};
    CLoadedContainer c(RoomContainer({FullRoom(), second}, {0, 1}));
    ASSERT_TRUE(c.fullPass) << c.log;
    // The highest id over all rooms counts, not that of the first room: FullRoom ends at 100004
    // and the second room at 100500, so the next is 100501. Tiles work the same way, from 10000900
    // to 10000901.
    EXPECT_EQ(Instance_NewId(), 100501);
    EXPECT_EQ(Room_NewTileId(), 10000901);
}
