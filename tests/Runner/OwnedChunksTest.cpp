// Chunks that other modules read, as their readers receive them from the loader: each is decoded here
// by its documented record layout and must give back exactly what the writer was told.
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using Fixture::CChunkCapture;
using Fixture::CLoadedContainer;

namespace
{
// Reads little-endian words of the loaded container by offset, failing the test on any stray offset.
struct Words
{
    // A reference, so a Words must not outlive the container whose bytes it reads; the tests
    // declare it after that container.
    const std::vector<uint8_t>& b;
    // The sum is taken in 64 bits because a stray offset such as 0xFFFFFFFE plus 4 would wrap to 2
    // and look valid. EXPECT only records the failure and goes on, so the range is tested again
    // and 0 returned instead of reading past the end. memcpy lets the offset be unaligned.
    uint32_t U(uint32_t at) const
    {
        EXPECT_LE(static_cast<uint64_t>(at) + 4, b.size());
        if (static_cast<uint64_t>(at) + 4 > b.size()) return 0;
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    int32_t I(uint32_t at) const { return static_cast<int32_t>(U(at)); }
    // Reinterprets the bits instead of converting the number: the word 0x3F400000 gives 0.75.
    // Values written as floats can therefore be compared exactly.
    float F(uint32_t at) const { return std::bit_cast<float>(U(at)); }
    // Signed, so the bytes FF FF read as -1; a caller that wants an unsigned value casts the
    // result.
    int16_t H(uint32_t at) const
    {
        int16_t v;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    }
    // Takes the offset of a reference, not of the text: the word found there is the text's own
    // offset from the container's start. A reference outside the container fails the test and
    // gives an empty string.
    std::string Text(uint32_t at) const
    {
        const uint32_t ref = U(at);
        EXPECT_LT(ref, b.size());
        return ref < b.size() ? std::string(reinterpret_cast<const char*>(b.data() + ref)) : std::string();
    }
};

// Returns what the reader of this tag was given, and fails the test unless it was called exactly
// once. After several calls the first is returned.
const CChunkCapture::Seen& Only(const char* tag)
{
    const auto& calls = CChunkCapture::Calls(tag);
    EXPECT_EQ(calls.size(), 1u) << tag;
    // Static, so that the returned reference stays valid when no call was captured.
    static CChunkCapture::Seen none{};
    return calls.empty() ? none : calls[0];
}
} // namespace

TEST(OwnedChunks, ScriptsRoundTripWithEmptySlots)
{
    // The capture has to exist before the container is constructed, because the readers are called
    // during that load.
    CChunkCapture capture({"SCPT"});
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddScripts({Pack::Script{"scr_first", 7}, std::nullopt, Pack::Script{"scr_third", 1055}});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    Words r{c.bytes};
    // The reader receives a pointer; Offset turns it into a position from the container's start,
    // which is what Words and the stored references use.
    const uint32_t d = c.Offset(Only("SCPT").data);
    // A list is a count followed by one record offset per slot. Slot 1 is at d + 8, and its 0
    // marks an empty slot that still keeps its place, so the third script stays number 2.
    ASSERT_EQ(r.U(d), 3u);
    EXPECT_EQ(r.U(d + 8), 0u);
    // Two steps: the slot gives the record's offset, and the record's first word refers to the
    // name. The code index is the word after it.
    EXPECT_EQ(r.Text(r.U(d + 4)), "scr_first");
    EXPECT_EQ(r.I(r.U(d + 4) + 4), 7);
    EXPECT_EQ(r.Text(r.U(d + 12)), "scr_third");
    EXPECT_EQ(r.I(r.U(d + 12) + 4), 1055);
}

TEST(OwnedChunks, ObjectsRoundTripWithPhysicsAndEventsInEveryHeaderVersionForm)
{
    // One version for each form of the record: 5 has no physics block, 8 has one without friction,
    // awake and kinematic, and 15 has all of it.
    for (uint8_t version : {5, 8, 15})
    {
        SCOPED_TRACE(testing::Message() << "version " << int(version));
        CChunkCapture capture({"OBJT"});
        Pack::Object o;
        o.name = "obj_player";
        o.sprite = 4;
        o.visible = false;
        o.solid = true;
        o.depth = -100;
        o.persistent = true;
        o.parent = 2;
        o.mask = 6;
        o.usesPhysics = 1;
        o.isSensor = 1;
        o.shape = 2;
        o.density = 0.75f;
        o.restitution = 0.25f;
        o.group = -3;
        o.linearDamping = 0.5f;
        o.angularDamping = 0.125f;
        o.friction = 0.9f;
        o.awake = 0;
        o.kinematic = 1;
        o.points = {{1.5f, 2.5f}, {-3.f, 4.f}};
        // The array index is the event kind; each Event holds its number and the code index its
        // action carries. Kind 2 gets two events to test a list longer than one.
        o.events[0] = {Pack::Event{0, 10}};
        o.events[2] = {Pack::Event{0, 11}, Pack::Event{11, 12}};
        o.events[7] = {Pack::Event{10, 13}};
        Pack::CContainerWriter w;
        Pack::Header h = Fixture::MinimalHeader();
        h.version = version;
        w.Add(h);
        // The empty slot comes first, so the object's record offset is the second one, at d + 8.
        w.AddObjects({std::nullopt, o});
        CLoadedContainer c(w.Finish());
        ASSERT_TRUE(c.fullPass) << c.log;
        Words r{c.bytes};
        const uint32_t d = c.Offset(Only("OBJT").data);
        ASSERT_EQ(r.U(d), 2u);
        EXPECT_EQ(r.U(d + 4), 0u);
        const uint32_t rec = r.U(d + 8);
        EXPECT_EQ(r.Text(rec), "obj_player");
        EXPECT_EQ(r.I(rec + 4), 4);
        EXPECT_EQ(r.I(rec + 8), 0);
        // A true flag is only required to be non-zero, while a false one must be exactly 0.
        EXPECT_NE(r.I(rec + 12), 0);
        EXPECT_EQ(r.I(rec + 16), -100);
        EXPECT_NE(r.I(rec + 20), 0);
        EXPECT_EQ(r.I(rec + 24), 2);
        EXPECT_EQ(r.I(rec + 28), 6);
        // From here the layout depends on the version, so a running offset replaces fixed ones.
        // The event lists are found after rec + 32 in version 5, rec + 84 in version 8 and rec +
        // 96 in version 15.
        uint32_t at = rec + 32;
        if (version >= 6)
        {
            EXPECT_EQ(r.I(at), 1);
            EXPECT_EQ(r.I(at + 4), 1);
            EXPECT_EQ(r.I(at + 8), 2);
            EXPECT_EQ(r.F(at + 12), 0.75f);
            EXPECT_EQ(r.F(at + 16), 0.25f);
            EXPECT_EQ(r.I(at + 20), -3);
            EXPECT_EQ(r.F(at + 24), 0.5f);
            EXPECT_EQ(r.F(at + 28), 0.125f);
            // The point count closes the first nine words of the block, 36 bytes, but the points
            // themselves come only after the version 9 words.
            const uint32_t points = r.U(at + 32);
            EXPECT_EQ(points, 2u);
            at += 36;
            if (version >= 9)
            {
                // These three words stand between the point count and the points; not skipping
                // them would make friction read as the first point's x.
                EXPECT_EQ(r.F(at), 0.9f);
                EXPECT_EQ(r.I(at + 4), 0);
                EXPECT_EQ(r.I(at + 8), 1);
                at += 12;
            }
            EXPECT_EQ(r.F(at), 1.5f);
            // A point is two floats, so the second point's y lies at 8 + 4.
            EXPECT_EQ(r.F(at + 12), 4.f);
            // Steps over the points, 16 bytes for two, to reach the event kinds.
            at += 8 * points;
        }
        ASSERT_EQ(r.U(at), 12u);
        // kind -> list of {number, code index of the first action's ninth word}
        std::vector<std::vector<std::pair<int32_t, int32_t>>> events(12);
        for (uint32_t k = 0; k < 12; ++k)
        {
            // Each kind has its own list offset, also when it has no events: that list then just
            // holds the count 0.
            const uint32_t list = r.U(at + 4 + 4 * k);
            for (uint32_t e = 0; e < r.U(list); ++e)
            {
                // An event entry is its number, its action count and the action offsets. At least
                // one action is required before the first is followed.
                const uint32_t entry = r.U(list + 4 + 4 * e);
                EXPECT_GE(r.U(entry + 4), 1u);
                const uint32_t action = r.U(entry + 8);
                events[k].push_back({r.I(entry), r.I(action + 32)});
            }
        }
        using V = std::vector<std::pair<int32_t, int32_t>>;
        EXPECT_EQ(events[0], (V{{0, 10}}));
        EXPECT_EQ(events[2], (V{{0, 11}, {11, 12}}));
        EXPECT_EQ(events[7], (V{{10, 13}}));
        EXPECT_TRUE(events[1].empty() && events[11].empty());
    }
}

TEST(OwnedChunks, TimeLinesRoundTrip)
{
    CChunkCapture capture({"TMLN"});
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    // Each moment is a time and a code index. The codes 20, 21 and 22 rise by one, so the loop
    // below can work them out from the moment's position.
    w.AddTimeLines({Pack::TimeLine{"tl_intro", {{0, 20}, {30, 21}, {90, 22}}}, std::nullopt});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    Words r{c.bytes};
    const uint32_t d = c.Offset(Only("TMLN").data);
    ASSERT_EQ(r.U(d), 2u);
    EXPECT_EQ(r.U(d + 8), 0u);
    const uint32_t rec = r.U(d + 4);
    EXPECT_EQ(r.Text(rec), "tl_intro");
    ASSERT_EQ(r.U(rec + 4), 3u);
    const int32_t times[] = {0, 30, 90};
    for (uint32_t m = 0; m < 3; ++m)
    {
        // Moments are pairs of time and entry offset, 8 bytes each, after the name and the count.
        // Moment 2 has its time at rec + 24 and its entry offset at rec + 28.
        EXPECT_EQ(r.I(rec + 8 + 8 * m), times[m]);
        const uint32_t entry = r.U(rec + 12 + 8 * m);
        ASSERT_EQ(r.U(entry), 1u);
        // The entry holds an action count and the action offsets, and the code index is the
        // action's word at byte 32, the same place as in an object's events.
        EXPECT_EQ(r.I(r.U(entry + 4) + 32), static_cast<int32_t>(20 + m));
    }
}

TEST(OwnedChunks, PathsRoundTrip)
{
    CChunkCapture capture({"PATH"});
    // The three numbers after the name differ from each other, so a swap among those words would
    // be noticed.
    Pack::Path p{"path_walk", 1, 0, 8, {{1.f, 2.f, 100.f}, {30.5f, -4.f, 50.f}}};
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddPaths({p});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    Words r{c.bytes};
    const uint32_t rec = r.U(c.Offset(Only("PATH").data) + 4);
    EXPECT_EQ(r.Text(rec), "path_walk");
    EXPECT_EQ(r.U(rec + 4), 1u);
    EXPECT_EQ(r.U(rec + 8), 0u);
    EXPECT_EQ(r.U(rec + 12), 8u);
    // Unlike the lists of records, the points follow the count directly, with no offsets between.
    // Each takes three floats, 12 bytes, so the second starts at rec + 32.
    ASSERT_EQ(r.U(rec + 16), 2u);
    EXPECT_EQ(r.F(rec + 20), 1.f);
    EXPECT_EQ(r.F(rec + 28), 100.f);
    EXPECT_EQ(r.F(rec + 32), 30.5f);
    EXPECT_EQ(r.F(rec + 36), -4.f);
    EXPECT_EQ(r.F(rec + 40), 50.f);
}

TEST(OwnedChunks, RoomsRoundTripWithBackgroundsViewsInstancesTilesAndLayers)
{
    CChunkCapture capture({"ROOM"});
    Pack::Room room;
    room.name = "rm_village";
    room.caption = "Village";
    room.width = 2048;
    room.height = 1024;
    room.speed = 60;
    room.persistent = 1;
    room.colour = 0x336699;
    room.showColour = 0;
    room.codeIndex = 44;
    room.flags = 0x5;
    room.layoutVersion = 2;
    Pack::RoomBackground bg;
    bg.visible = 1;
    bg.index = 3;
    bg.x = -8;
    bg.stretch = 1;
    // The second background keeps its defaults, which shows how an unused slot is written.
    room.backgrounds = {bg, Pack::RoomBackground{}};
    Pack::RoomView view;
    view.enabled = 1;
    view.viewX = 10;
    view.portW = 1280;
    view.follow = 5;
    room.views = {view};
    Pack::RoomInstance inst;
    inst.x = 100;
    inst.y = -20;
    inst.object = 7;
    inst.id = 100005;
    inst.codeIndex = 45;
    inst.scaleX = 2.f;
    // The top bit is set, so this colour is compared as an unsigned word below.
    inst.colour = 0x80FF0000;
    inst.rotation = 90.f;
    room.instances = {inst};
    Pack::RoomTile tile;
    tile.x = 16;
    tile.background = 2;
    tile.depth = 1000000;
    tile.id = 10000011;
    tile.scaleY = -1.f;
    // The same tile twice: both copies must read alike, and the distance between them gives the
    // record's size.
    room.tiles = {tile, tile};
    room.physics = 1;
    room.gravityX = 1.5f;
    room.gravityY = -9.75f;
    // 1/32, which a float holds exactly, like the two gravity values.
    room.pixelsToMetres = 0.03125f;
    Pack::RoomLayer backgroundLayer;
    backgroundLayer.id = 1;
    backgroundLayer.kind = 1;
    backgroundLayer.depthIndex = 3;
    backgroundLayer.background = bg;
    backgroundLayer.colour = static_cast<int32_t>(0x7F00FF00);
    Pack::RoomLayer instanceLayer;
    instanceLayer.id = 2;
    instanceLayer.kind = 2;
    // Instance 100006 is not among the room's instances; a layer's ids are written as they are
    // given.
    instanceLayer.instanceIds = {100005, 100006};
    Pack::RoomLayer tileLayer;
    tileLayer.id = 3;
    tileLayer.kind = 3;
    tileLayer.tiles = std::vector<Pack::RoomTile>{tile};
    // One layer of each kind tested, since what follows a layer's first three words depends on its
    // kind.
    room.layers = std::vector<Pack::RoomLayer>{backgroundLayer, instanceLayer, tileLayer};

    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddRooms({room, std::nullopt});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    Words r{c.bytes};
    const uint32_t d = c.Offset(Only("ROOM").data);
    ASSERT_EQ(r.U(d), 2u);
    EXPECT_EQ(r.U(d + 8), 0u);
    const uint32_t rec = r.U(d + 4);
    EXPECT_EQ(r.Text(rec), "rm_village");
    EXPECT_EQ(r.Text(rec + 4), "Village");
    EXPECT_EQ(r.I(rec + 8), 2048);
    EXPECT_EQ(r.I(rec + 12), 1024);
    EXPECT_EQ(r.I(rec + 16), 60);
    EXPECT_EQ(r.I(rec + 20), 1);
    EXPECT_EQ(r.I(rec + 24), 0x336699);
    EXPECT_EQ(r.I(rec + 28), 0);
    EXPECT_EQ(r.I(rec + 32), 44);
    // The flags and the layout version share one word: flags 5 in the low half and version 2 in
    // the high half make 0x00020005, so the version is read as a 16-bit value at rec + 38.
    EXPECT_EQ(r.U(rec + 36) & 0xFFFF, 5u);
    EXPECT_EQ(r.H(rec + 38), 2);
    EXPECT_EQ(r.I(rec + 56), 1);
    EXPECT_EQ(r.F(rec + 76), 1.5f);
    EXPECT_EQ(r.F(rec + 80), -9.75f);
    EXPECT_EQ(r.F(rec + 84), 0.03125f);

    // Takes the offset of the background's own ten words, because they are reached in two ways:
    // through an offset in the room's list and directly inside a layer. The values not set on bg
    // are the writer's defaults.
    auto checkBackground = [&](uint32_t b)
    {
        const int32_t want[] = {1, 0, 3, -8, 0, 1, 1, 0, 0, 1};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(r.I(b + 4 * k), want[k]) << "background word " << k;
    };
    const uint32_t backgrounds = r.U(rec + 40);
    ASSERT_EQ(r.U(backgrounds), 2u);
    checkBackground(r.U(backgrounds + 4));
    EXPECT_EQ(r.U(r.U(backgrounds + 8) + 8), 0xFFFFFFFFu); // the second slot's index -1

    const uint32_t views = r.U(rec + 44);
    ASSERT_EQ(r.U(views), 1u);
    // Only words 0, 1, 7 and 13 were set by the test (1, 10, 1280 and 5); the others are the
    // writer's defaults.
    const int32_t viewWords[] = {1, 10, 0, 640, 480, 0, 0, 1280, 480, 32, 32, -1, -1, 5};
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(r.I(r.U(views + 4) + 4 * k), viewWords[k]) << "view word " << k;

    const uint32_t instances = r.U(rec + 48);
    ASSERT_EQ(r.U(instances), 1u);
    // An instance is nine words. Only scaleX was set, so the 1 after it is the default scaleY.
    const uint32_t i0 = r.U(instances + 4);
    EXPECT_EQ(r.I(i0), 100);
    EXPECT_EQ(r.I(i0 + 4), -20);
    EXPECT_EQ(r.I(i0 + 8), 7);
    EXPECT_EQ(r.I(i0 + 12), 100005);
    EXPECT_EQ(r.I(i0 + 16), 45);
    EXPECT_EQ(r.F(i0 + 20), 2.f);
    EXPECT_EQ(r.F(i0 + 24), 1.f);
    EXPECT_EQ(r.U(i0 + 28), 0x80FF0000u);
    EXPECT_EQ(r.F(i0 + 32), 90.f);

    // Nine integers, two scale floats and a colour, whose default is all bits set. It serves the
    // room's tiles and the layer's tile alike.
    auto checkTile = [&](uint32_t t)
    {
        const int32_t want[] = {16, 0, 2, 0, 0, 16, 16, 1000000, 10000011};
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(r.I(t + 4 * k), want[k]) << "tile word " << k;
        EXPECT_EQ(r.F(t + 36), 1.f);
        EXPECT_EQ(r.F(t + 40), -1.f);
        EXPECT_EQ(r.U(t + 44), 0xFFFFFFFFu);
    };
    const uint32_t tiles = r.U(rec + 52);
    ASSERT_EQ(r.U(tiles), 2u);
    checkTile(r.U(tiles + 4));
    checkTile(r.U(tiles + 8));
    // Twelve words of 4 bytes: the tiles lie back to back, although each also has an offset of its
    // own.
    EXPECT_EQ(r.U(tiles + 8) - r.U(tiles + 4), 48u);

    const uint32_t layers = r.U(rec + 88);
    ASSERT_EQ(r.U(layers), 3u);
    const uint32_t l0 = r.U(layers + 4);
    EXPECT_EQ(r.I(l0), 1);
    EXPECT_EQ(r.I(l0 + 4), 1);
    EXPECT_EQ(r.I(l0 + 8), 3);
    // The background stands inside the layer, not behind an offset, so the position itself is
    // passed. Its ten words run from 12 to 52, where the layer's colour follows.
    checkBackground(l0 + 12);
    EXPECT_EQ(r.U(l0 + 52), 0x7F00FF00u);
    const uint32_t l1 = r.U(layers + 8);
    EXPECT_EQ(r.I(l1 + 4), 2);
    // For an instance layer the ids follow their count directly, without offsets.
    ASSERT_EQ(r.U(l1 + 12), 2u);
    EXPECT_EQ(r.I(l1 + 16), 100005);
    EXPECT_EQ(r.I(l1 + 20), 100006);
    const uint32_t l2 = r.U(layers + 12);
    EXPECT_EQ(r.I(l2 + 4), 3);
    // A tile layer holds the offset of a tile list, which has the same form as the room's own: a
    // count, then an offset for each tile.
    const uint32_t layerTiles = r.U(l2 + 12);
    ASSERT_EQ(r.U(layerTiles), 1u);
    checkTile(r.U(layerTiles + 4));
}

TEST(OwnedChunks, RoomOfLayoutVersionOneWithoutLayersHasNoLayerList)
{
    CChunkCapture capture({"ROOM"});
    Pack::Room room;
    room.name = "rm_old";
    room.layoutVersion = 1;
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddRooms({room});
    CLoadedContainer c(w.Finish());
    Words r{c.bytes};
    const uint32_t rec = r.U(c.Offset(Only("ROOM").data) + 4);
    EXPECT_EQ(r.H(rec + 38), 1);
    // The word for the layer list is still there but holds 0, in contrast to an empty list, which
    // has an offset and a count of 0.
    EXPECT_EQ(r.U(rec + 88), 0u);
    EXPECT_EQ(r.U(r.U(rec + 48)), 0u); // an empty instance list is still a list
}

TEST(OwnedChunks, BytecodeChunksRoundTripInTheOldAndNewForms)
{
    // 14 is the last version with the old form of these chunks and 15 the first with the new one.
    for (uint8_t version : {14, 15})
    {
        SCOPED_TRACE(testing::Message() << "version " << int(version));
        CChunkCapture capture({"CODE", "FUNC"});
        const std::vector<uint8_t> block = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
        Pack::Code a{"vtl_Script_a", block, 2, 1, 0, 0};
        // These 8 bytes are the second half of a's block. The final 8 says where in the block b
        // starts, and the 0 before it names entry 0 as the owner.
        Pack::Code b{"vtl_Script_b", {3, 0, 0, 0, 4, 0, 0, 0}, 0, 0, 0, 8};
        // The old form has no shared blocks, so b must bring its own bytes.
        if (version <= 14) b.block = -1;
        Pack::CContainerWriter w;
        Pack::Header h = Fixture::MinimalHeader();
        h.version = version;
        w.Add(h);
        w.AddCode({a, b});
        // The pair {1, 4} is a reference: entry 1, byte 4. The trailing 5, 6 and 7 are the words
        // that open the chunk in the new form.
        w.AddVariables({Pack::Variable{"hp", -1, 3, 2, {1, 4}}}, 5, 6, 7);
        w.AddFunctions({Pack::Function{"show_debug_message", 1, {0, 8}}}, {Pack::LocalNames{"vtl_Script_a", {"i"}}});
        // The bytes are compared as written: the variable chunk's reader would patch its references.
        auto* const variLoad = g_LoadGameHooks.VARI_Load;
        g_LoadGameHooks.VARI_Load = nullptr;
        CLoadedContainer c(w.Finish());
        // Restored before the ASSERT, which may leave the test early and would otherwise leave the
        // hook null for later tests.
        g_LoadGameHooks.VARI_Load = variLoad;
        ASSERT_TRUE(c.fullPass) << c.log;
        Words r{c.bytes};
        EXPECT_EQ(g_LoadGame.codeCount, 2u);
        // The new form has three opening words and five for the variable: name, two numbers, count
        // and first reference. The old form has only name, count and first reference.
        EXPECT_EQ(g_LoadGame.variWords, version > 14 ? 8 : 3);
        const uint32_t code = c.Offset(Only("CODE").data);
        const uint32_t ra = r.U(code + 4), rb = r.U(code + 8);
        EXPECT_EQ(r.Text(ra), "vtl_Script_a");
        EXPECT_EQ(r.U(ra + 4), 16u);
        uint32_t blockA, blockB;
        if (version > 14)
        {
            EXPECT_EQ(r.H(ra + 8), 2);
            EXPECT_EQ(r.H(ra + 10), 1);
            // The word at ra + 12 is a signed distance from that word's own position, not from the
            // container's start, so the position is added back.
            blockA = ra + 12 + r.I(ra + 12);
            blockB = rb + 12 + r.I(rb + 12);
            EXPECT_EQ(blockA, blockB); // b lies inside a's block
            // The start of b within the shared block, in bytes.
            EXPECT_EQ(r.U(rb + 16), 8u);
        }
        else
        {
            // In the old form the bytes follow the name and the length directly.
            blockA = ra + 8;
            blockB = rb + 8;
        }
        EXPECT_EQ(std::memcmp(c.bytes.data() + blockA, block.data(), block.size()), 0);
        // VARI: the first reference is the instruction at byte 4 of entry 1's bytecode (or block).
        const uint8_t* vari = g_LoadGame.pVariData;
        // The variable chunk's reader was switched off for this load, so its position comes from
        // g_LoadGame and not from a capture.
        const uint32_t v = c.Offset(vari);
        if (version > 14)
        {
            EXPECT_EQ(r.I(v), 5);
            EXPECT_EQ(r.I(v + 4), 6);
            EXPECT_EQ(r.I(v + 8), 7);
            EXPECT_EQ(r.Text(v + 12), "hp");
            EXPECT_EQ(r.I(v + 16), -1);
            EXPECT_EQ(r.I(v + 20), 3);
            EXPECT_EQ(r.U(v + 24), 2u);
            EXPECT_EQ(r.U(v + 28), blockB + 4);
        }
        else
        {
            EXPECT_EQ(r.Text(v), "hp");
            EXPECT_EQ(r.U(v + 4), 2u);
            EXPECT_EQ(r.U(v + 8), blockB + 4);
        }
        const uint32_t f = c.Offset(Only("FUNC").data);
        // The new form puts a function count ahead of the first record, which moves the record by
        // 4 bytes.
        const uint32_t f0 = version > 14 ? f + 4 : f;
        if (version > 14)
        {
            EXPECT_EQ(r.U(f), 1u);
        }
        EXPECT_EQ(r.Text(f0), "show_debug_message");
        EXPECT_EQ(r.U(f0 + 4), 1u);
        // The reference {0, 8} means entry 0, byte 8.
        EXPECT_EQ(r.U(f0 + 8), blockA + 8);
        if (version > 14)
        {
            // The new form continues with the local names: the number of code entries, then for
            // this entry its name count, its name, and an index and name for each local.
            EXPECT_EQ(r.U(f0 + 12), 1u);
            EXPECT_EQ(r.U(f0 + 16), 1u);
            EXPECT_EQ(r.Text(f0 + 20), "vtl_Script_a");
            EXPECT_EQ(r.U(f0 + 24), 0u);
            EXPECT_EQ(r.Text(f0 + 28), "i");
        }
    }
}

TEST(OwnedChunks, SpritesBackgroundsAndFontsPointAtTheirTexturePages)
{
    CChunkCapture capture({"SPRT", "BGND", "FONT"});
    Pack::Sprite s;
    s.name = "spr_hero";
    s.width = 10;
    s.height = 2;
    s.originX = 5;
    s.bboxMode = 2;
    // Page indexes: -1 is a frame without a page. They are out of order, so a frame's own number
    // cannot pass for its page.
    s.frames = {1, -1, 0};
    std::vector<uint8_t> mask(20, 0);
    mask[0] = mask[9] = mask[10] = 1; // row 0: first and last pixel; row 1: first pixel
    s.masks = {mask};
    Pack::Sprite skeleton;
    skeleton.name = "spr_bones";
    skeleton.specialKind = 2;
    skeleton.specialBlock = {1, 2, 3, 4, 5};
    Pack::Font f;
    f.name = "fnt_main";
    f.displayName = "DejaVu Sans";
    f.size = 14;
    f.bold = 1;
    // Packs 32, 1 and 3 into one word: 0x20 + 0x10000 + 0x3000000 = 0x03010020, the value expected
    // below.
    f.firstWord = 32 | (1u << 16) | (3u << 24);
    f.last = 126;
    f.page = 2;
    f.scaleX = 0.5f;
    f.glyphs = {Pack::Glyph{'A', 1, 2, 3, 4, 5, -1, {}}, Pack::Glyph{'B', 6, 7, 8, 9, 10, 0, {65, 2}}};
    // i ^ 1 swaps each even code with the next one, so no entry equals its own index and a table
    // left as the identity would be noticed.
    std::vector<uint16_t> codes(256);
    for (int i = 0; i < 256; ++i)
        codes[i] = static_cast<uint16_t>(i ^ 1);

    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddSprites({s, std::nullopt, skeleton});
    w.AddBackgrounds({Pack::Background{"bg_sky", 1, 0, 1, 1}, Pack::Background{"bg_none", 0, 0, 0, -1}});
    w.AddFonts({f}, codes);
    // The pages are added after the chunks that refer to them, so the writer has to settle those
    // offsets later. Three pages cover the indexes 0 to 2 used above.
    w.AddTexturePages({Pack::TexturePage{}, Pack::TexturePage{}, Pack::TexturePage{}});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    Words r{c.bytes};

    const uint32_t sprt = c.Offset(Only("SPRT").data);
    ASSERT_EQ(r.U(sprt), 3u);
    EXPECT_EQ(r.U(sprt + 8), 0u);
    const uint32_t rec = r.U(sprt + 4);
    EXPECT_EQ(rec % 4, 0u);
    EXPECT_EQ(r.Text(rec), "spr_hero");
    EXPECT_EQ(r.I(rec + 4), 10);
    EXPECT_EQ(r.I(rec + 8), 2);
    EXPECT_EQ(r.I(rec + 40), 2);
    EXPECT_EQ(r.I(rec + 48), 5);
    ASSERT_EQ(r.I(rec + 56), 3);
    // A frame holds its page record's offset, and 0 where the index was -1.
    EXPECT_EQ(r.U(rec + 60), w.PageOffset(1));
    EXPECT_EQ(r.U(rec + 64), 0u);
    EXPECT_EQ(r.U(rec + 68), w.PageOffset(0));
    // The mask count follows the three frame offsets: 60 + 3 * 4 = 72.
    ASSERT_EQ(r.U(rec + 72), 1u);
    // Two rows of two bytes, most significant bit leftmost.
    EXPECT_EQ(c.bytes[rec + 76], 0x80);
    // Ten pixels need two bytes. Pixel 9 is the second bit from the left in the second byte, hence
    // 0x40.
    EXPECT_EQ(c.bytes[rec + 77], 0x40);
    EXPECT_EQ(c.bytes[rec + 78], 0x80);
    EXPECT_EQ(c.bytes[rec + 79], 0x00);
    const uint32_t bones = r.U(sprt + 12);
    EXPECT_EQ(bones % 4, 0u);
    // -1 where a plain sprite has its frame count marks a special one; its kind comes 8 bytes
    // later and its block starts at bones + 72.
    EXPECT_EQ(r.I(bones + 56), -1);
    EXPECT_EQ(r.I(bones + 64), 2);
    EXPECT_EQ(c.bytes[bones + 72], 1);
    EXPECT_EQ(c.bytes[bones + 76], 5);

    const uint32_t bgnd = c.Offset(Only("BGND").data);
    const uint32_t b0 = r.U(bgnd + 4);
    EXPECT_EQ(r.Text(b0), "bg_sky");
    EXPECT_EQ(r.I(b0 + 4), 1);
    EXPECT_EQ(r.I(b0 + 12), 1);
    EXPECT_EQ(r.U(b0 + 16), w.PageOffset(1));
    EXPECT_EQ(r.U(r.U(bgnd + 8) + 16), 0u);

    // The whole capture is kept, because the chunk's size is needed to find the table at its end.
    const auto& font = Only("FONT");
    const uint32_t fd = c.Offset(font.data);
    const uint32_t f0 = r.U(fd + 4);
    EXPECT_EQ(r.Text(f0), "fnt_main");
    EXPECT_EQ(r.Text(f0 + 4), "DejaVu Sans");
    EXPECT_EQ(r.I(f0 + 8), 14);
    EXPECT_EQ(r.I(f0 + 12), 1);
    EXPECT_EQ(r.U(f0 + 20), 0x03010020u);
    EXPECT_EQ(r.I(f0 + 24), 126);
    EXPECT_EQ(r.U(f0 + 28), w.PageOffset(2));
    EXPECT_EQ(r.F(f0 + 32), 0.5f);
    EXPECT_EQ(r.F(f0 + 36), 1.f);
    ASSERT_EQ(r.U(f0 + 40), 2u);
    const uint32_t g0 = r.U(f0 + 44), g1 = r.U(f0 + 48);
    EXPECT_EQ(static_cast<uint16_t>(r.H(g0)), 'A');
    EXPECT_EQ(r.H(g0 + 12), -1);
    // The first glyph has no pairs, so its count is 0. The second has one, and the 65 at byte 16
    // is that pair's first half.
    EXPECT_EQ(r.H(g0 + 14), 0);
    EXPECT_EQ(r.H(g1 + 10), 10);
    EXPECT_EQ(r.H(g1 + 14), 1);
    EXPECT_EQ(r.H(g1 + 16), 65);
    // The byte-code table is the chunk's last 512 bytes.
    const uint32_t table = fd + font.size - 512;
    EXPECT_EQ(r.H(table), 1);
    // Entries are 2 bytes wide, and 200 ^ 1 is 201.
    EXPECT_EQ(r.H(table + 2 * 200), 201);
}

TEST(OwnedChunks, ShadersRoundTripWithTheirBlobBlock)
{
    CChunkCapture capture({"SHDR"});
    Pack::Shader s;
    s.name = "sh_glow";
    s.kind = 2;
    s.texts[0] = "a";
    s.vertex = "vertex source";
    s.fragment = "fragment source";
    s.texts2[1] = "f";
    s.attributes = {"in_Position", "in_Colour"};
    s.blobVersion = 2;
    // Six slots, of which 0 and 4 are filled with different lengths, to show that empty blobs keep
    // their place.
    s.blobs = {{1, 2, 3}, {}, {}, {}, {9}, {}};
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddShaders({s, std::nullopt});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    Words r{c.bytes};
    const uint32_t d = c.Offset(Only("SHDR").data);
    EXPECT_EQ(r.U(d + 8), 0u);
    const uint32_t e = r.U(d + 4);
    EXPECT_EQ(r.Text(e), "sh_glow");
    // The kind is written with the top bit set, so 2 reads as 0x80000002.
    EXPECT_EQ(r.U(e + 4), 0x80000002u);
    EXPECT_EQ(r.Text(e + 8), "a");
    // The four entries of texts fill e + 8 to e + 20, so the vertex source follows at e + 24.
    EXPECT_EQ(r.Text(e + 24), "vertex source");
    EXPECT_EQ(r.Text(e + 28), "fragment source");
    EXPECT_EQ(r.Text(e + 36), "f");
    ASSERT_EQ(r.U(e + 40), 2u);
    EXPECT_EQ(r.Text(e + 48), "in_Colour");
    // The blob block begins after the attributes, and so its position depends on their number: two
    // references end at e + 52.
    EXPECT_EQ(r.I(e + 52), 2);
    // Each blob is an offset and a length, 8 bytes from e + 56 on, so blob 4 has its offset at 56
    // + 4 * 8 = 88 and its length at 92.
    EXPECT_EQ(r.U(e + 60), 3u);
    EXPECT_EQ(c.bytes[r.U(e + 56) + 2], 3);
    EXPECT_EQ(r.U(e + 92), 1u);
    EXPECT_EQ(c.bytes[r.U(e + 88)], 9);
}

TEST(OwnedChunks, SoundsGroupsAudioAndExtensionsRoundTrip)
{
    CChunkCapture capture({"SOND", "AGRP", "AUDO", "EXTN"});
    Pack::Sound snd;
    snd.name = "snd_roar";
    snd.kind = 102;
    snd.fileType = ".ogg";
    snd.fileName = "roar.ogg";
    snd.volume = 0.75f;
    snd.group = 1;
    snd.audioIndex = 2;
    Pack::ExtensionPackage pkg;
    pkg.name = "TweenVTS";
    Pack::ExtensionFile file;
    file.fileName = "tween.dll";
    file.kind = 1;
    file.functions = {Pack::ExtensionFunction{"tween_go", 7, 12, 1, "TweenGo", {2, 1}}};
    pkg.files = {file};
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddExtensions({pkg});
    w.AddSounds({snd, std::nullopt});
    w.AddAudioGroups({"audiogroup_default", "audiogroup_music"});
    w.AddAudio({std::vector<uint8_t>{'R', 'I', 'F', 'F'}, std::nullopt, std::vector<uint8_t>{'O', 'g', 'g'}});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    Words r{c.bytes};
    const uint32_t s0 = r.U(c.Offset(Only("SOND").data) + 4);
    EXPECT_EQ(r.Text(s0), "snd_roar");
    EXPECT_EQ(r.U(s0 + 4), 102u);
    EXPECT_EQ(r.Text(s0 + 8), ".ogg");
    EXPECT_EQ(r.Text(s0 + 12), "roar.ogg");
    EXPECT_EQ(r.F(s0 + 20), 0.75f);
    EXPECT_EQ(r.I(s0 + 28), 1);
    EXPECT_EQ(r.I(s0 + 32), 2);
    const uint32_t agrp = c.Offset(Only("AGRP").data);
    ASSERT_EQ(r.U(agrp), 2u);
    // A group is reached through its slot's offset, and its record starts with the name reference.
    EXPECT_EQ(r.Text(r.U(agrp + 8)), "audiogroup_music");
    const uint32_t audo = c.Offset(Only("AUDO").data);
    ASSERT_EQ(r.U(audo), 3u);
    EXPECT_EQ(r.U(audo + 8), 0u);
    // An audio entry is its length and then the bytes themselves. The empty slot before it does
    // not move it from index 2.
    const uint32_t a2 = r.U(audo + 12);
    EXPECT_EQ(r.U(a2), 3u);
    EXPECT_EQ(c.bytes[a2 + 4], 'O');
    const uint32_t p0 = r.U(c.Offset(Only("EXTN").data) + 4);
    // The package's name is its second word. The file count at p0 + 12 is followed by the file
    // offsets.
    EXPECT_EQ(r.Text(p0 + 4), "TweenVTS");
    ASSERT_EQ(r.U(p0 + 12), 1u);
    const uint32_t f0 = r.U(p0 + 16);
    EXPECT_EQ(r.Text(f0), "tween.dll");
    EXPECT_EQ(r.U(f0 + 12), 1u);
    // Functions nest in a file the same way as files in a package: a count, then an offset for
    // each.
    ASSERT_EQ(r.U(f0 + 16), 1u);
    const uint32_t fn = r.U(f0 + 20);
    EXPECT_EQ(r.Text(fn), "tween_go");
    EXPECT_EQ(r.I(fn + 4), 7);
    EXPECT_EQ(r.U(fn + 12), 1u);
    EXPECT_EQ(r.Text(fn + 16), "TweenGo");
    // The count of the list {2, 1}; its values follow directly, so the second is at fn + 28.
    ASSERT_EQ(r.U(fn + 20), 2u);
    EXPECT_EQ(r.U(fn + 28), 1u);
}
