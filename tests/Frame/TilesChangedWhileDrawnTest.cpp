// Tiles changed by a Draw event while the room's instances and tiles are being drawn.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Background/Background_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

#include <functional>

using namespace FrameScene;

// The instance (depth 0) draws between a tile under it and a tile over it; each frame its Draw event changes
// the tiles, down to none at all, and the rest of the pass goes on over what is left.
TEST_F(DeviceFrameWorld, TilesAddedOrDeletedByADrawEventLeaveTheRestOfThePassWhole)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Pack::RoomTile under;
    under.x = 8, under.y = 8, under.background = 0, under.width = under.height = 8, under.depth = 10;
    Pack::RoomTile over = under;
    over.x = 24, over.depth = -10, over.id = 10000002;
    room.tiles = {under, over};
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    const double overId = Run_Room->m_pTiles[1].id;
    struct Step
    {
        const char* what;
        std::function<void(CInstance*)> change;
        int32_t tilesAfter;
        bool overShown;
        int32_t greenX; // a pixel that shows a tile drawn after the change, -1 for none
    };
    const Step steps[] = {
        {"a tile added below the instance",
         [](CInstance* self) {
             Call(self, "tile_add", {0, 0, 0, 8, 8, 40, 8, -20});
         },
         3, true, 41},
        {"the next tile deleted", [&](CInstance* self) { Call(self, "tile_delete", {overId}); }, 2, false, 41},
        {"every tile deleted",
         [](CInstance* self)
         {
             Call(self, "tile_layer_delete", {-20});
             Call(self, "tile_layer_delete", {10});
         },
         0, false, -1},
    };
    for (const Step& step : steps)
    {
        g_TestLinkHook = [&](CInstance* self, CInstance*) { step.change(self); };
        Frames(1);
        EXPECT_EQ(Run_Room->m_TileCount, step.tilesAfter) << step.what;
        const std::vector<uint32_t> p = Screen();
        EXPECT_EQ(At(p, 9, 9), 0xFF00FF00u) << step.what << ": the tile drawn before the event";
        EXPECT_EQ(At(p, 25, 9), step.overShown ? 0xFF00FF00u : 0xFF000000u)
            << step.what << ": the tile over the instance";
        if (step.greenX >= 0)
        {
            EXPECT_EQ(At(p, step.greenX, 9), 0xFF00FF00u) << step.what << ": drawn in the same pass";
        }
    }
}

// A Draw event that deletes or adds tiles the pass has already drawn leaves the tiles still to come in place:
// the tile over the instance is drawn in that frame.
TEST_F(DeviceFrameWorld, TilesChangedBehindThePassLeaveTheTilesStillToComeDrawn)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Pack::RoomTile under;
    under.x = 8, under.y = 8, under.background = 0, under.width = under.height = 8, under.depth = 10;
    Pack::RoomTile farUnder = under;
    farUnder.x = 40, farUnder.depth = 20, farUnder.id = 10000003;
    Pack::RoomTile over = under;
    over.x = 24, over.depth = -10, over.id = 10000002;
    room.tiles = {under, farUnder, over};
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    struct Step
    {
        const char* what;
        std::function<void(CInstance*)> change;
    };
    const Step steps[] = {
        {"a drawn tile deleted", [](CInstance* self) { Call(self, "tile_layer_delete", {20}); }},
        {"a tile added deeper than any drawn", [](CInstance* self) { Call(self, "tile_add", {0, 0, 0, 8, 8, 56, 8, 30}); }},
        {"both drawn tiles deleted",
         [](CInstance* self)
         {
             Call(self, "tile_layer_delete", {10});
             Call(self, "tile_layer_delete", {30});
         }},
    };
    for (const Step& step : steps)
    {
        g_TestLinkHook = [&](CInstance* self, CInstance*) { step.change(self); };
        Frames(1);
        const std::vector<uint32_t> p = Screen();
        EXPECT_EQ(At(p, 25, 9), 0xFF00FF00u) << step.what << ": the tile over the instance";
    }
}

// A tile added by a Draw event in the first view behind the tiles drawn there waits for the next view, where
// it takes its place by depth: under the tiles over it, not drawn last because it was added last.
TEST_F(DeviceFrameWorld, ATileAddedInOneViewIsDrawnAtItsDepthInTheNext)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Pack::RoomTile over;
    over.x = 8, over.y = 8, over.background = 0, over.width = over.height = 8, over.depth = -10;
    room.tiles = {over};
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    const int32_t blue = Background_AddEmpty();
    Background_Data(blue)->CreateFromColour(8, 8, 0xFF0000, true);
    // Two views of the same corner of the room, side by side on the screen.
    Run_Room->m_EnableViews = true;
    for (int32_t v = 0; v < 2; ++v)
    {
        RoomView* view = Run_Room->m_pViews[v];
        ASSERT_NE(view, nullptr);
        view->enabled = true;
        view->viewX = view->viewY = 0;
        view->viewW = view->portW = kW / 2;
        view->viewH = view->portH = kH;
        view->portX = v * kW / 2;
        view->portY = 0;
    }
    bool added = false;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        if (!added) Call(self, "tile_add", {double(blue), 0, 0, 8, 8, 8, 8, 30});
        added = true;
    };
    Frames(1);
    g_TestLinkHook = nullptr;
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, 9, 9), 0xFF00FF00u) << "the first view: the deep tile is not drawn over the tile over it";
    EXPECT_EQ(At(p, kW / 2 + 9, 9), 0xFF00FF00u) << "the second view: the deep tile lies under the tile over it";
}

// A Draw event that adds a tile or gives one a new depth in front of what is drawn already leaves every tile
// still to come drawn in that pass: the tile changed takes its place among them, and none of them is passed
// over for lying behind it in the table.
TEST_F(DeviceFrameWorld, TilesGivenANewDepthOrAddedByADrawEventLeaveNoTileStillToComeUndrawn)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Pack::RoomTile under;
    under.x = 8, under.y = 8, under.background = 0, under.width = under.height = 8, under.depth = 10;
    Pack::RoomTile near = under, far = under;
    near.x = 24, near.depth = -5, near.id = 10000002;
    far.x = 40, far.depth = -10, far.id = 10000003;
    room.tiles = {under, near, far};
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    struct Step
    {
        const char* what;
        std::function<void(CInstance*)> change;
        bool adds = false;
    };
    const Step steps[] = {
        {"the nearer tile sent below the farther", [](CInstance* s) { Call(s, "tile_set_depth", {10000002, -20}); }},
        {"the farther tile raised over the nearer", [](CInstance* s) { Call(s, "tile_set_depth", {10000003, -2}); }},
        {"the nearer layer sent below the farther", [](CInstance* s) { Call(s, "tile_layer_depth", {-5, -20}); }},
        {"a tile added over the nearer", [](CInstance* s) { Call(s, "tile_add", {0, 0, 0, 8, 8, 56, 8, -2}); }, true},
    };
    for (const Step& step : steps)
    {
        g_TestLinkHook = [&](CInstance* self, CInstance*) { step.change(self); };
        Frames(1);
        const std::vector<uint32_t> p = Screen();
        for (const int32_t x : {9, 25, 41})
            EXPECT_EQ(At(p, x, 9), 0xFF00FF00u) << step.what << ": the tile at " << x;
        EXPECT_EQ(At(p, 57, 9), step.adds ? 0xFF00FF00u : 0xFF000000u) << step.what << ": the tile added";
        // Each step begins from the room's own tiles.
        g_TestLinkHook = nullptr;
        for (int32_t i = Run_Room->m_TileCount - 1; i >= 0; --i)
        {
            RTile& tile = Run_Room->m_pTiles[i];
            const int32_t placed = tile.id - 10000001;
            if (placed >= 0 && placed < 3)
                tile.depth = float(room.tiles[size_t(placed)].depth);
            else
                Run_Room->DeleteTile(i);
        }
    }
}

// A tile a Draw event adds behind its own instance lies under what that instance drew: it waits for the next
// pass, as one behind a tile already drawn does, rather than covering the instance.
TEST_F(DeviceFrameWorld, ATileAddedBehindTheInstanceDrawingItIsNotDrawnOverIt)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    const int32_t green = Background_AddEmpty();
    Background_Data(green)->CreateFromColour(8, 8, 0x00FF00, true);
    bool added = false;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        if (!added) Call(self, "tile_add", {double(green), 0, 0, 8, 8, 8, 8, 30});
        added = true;
        Call(self, "draw_rectangle_colour", {8, 8, 15, 15, 255, 255, 255, 255, 0});
    };
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        Frames(1);
        EXPECT_EQ(At(Screen(), 9, 9), 0xFFFF0000u) << "frame " << frame << ": the instance over the tile";
    }
    g_TestLinkHook = nullptr;
}
