// Tiles changed by a Draw event while the room's instances and tiles are being drawn.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Background/Background_Main.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Object/Event_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"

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

// Draw events change tiles (added, deleted, given new depths, hidden, moved and scaled past the float range, given
// deleted backgrounds), delete backgrounds, create, destroy, deactivate and activate instances, and save and queue
// loads, in a fixed pseudo-random order, while a kept room and another, both with instance and tile layers, are left
// and entered in turn. After every frame each instance of the room played is held by the layer its id names
// exactly when the room has that layer, and the layers hold no other instance.
TEST_F(DeviceFrameWorld, DrawEventsChangingTilesInstancesAndRoomsLeaveTheLayersWhole)
{
    Pack::Room room = Room("rm_kept", {Place(0, 100001), Place(0, 100002), Place(0, 100003)}, true);
    room.width = kW;
    room.height = kH;
    for (int32_t i = 0; i < 6; ++i)
    {
        Pack::RoomTile tile;
        tile.x = 8 * i, tile.y = 8, tile.background = 0, tile.width = tile.height = 8, tile.depth = (i % 3) * 10 - 10;
        tile.id = 10000001 + i;
        room.tiles.push_back(tile);
    }
    const auto layer = [](int32_t id, int32_t kind, int32_t depthIndex, std::vector<int32_t> ids)
    {
        Pack::RoomLayer l;
        l.id = id, l.kind = kind, l.depthIndex = depthIndex, l.instanceIds = std::move(ids);
        return l;
    };
    Pack::RoomLayer tiles = layer(20, LAYER_KIND_TILES, 1, {});
    tiles.tiles = room.tiles;
    room.layers = std::vector<Pack::RoomLayer>{layer(10, LAYER_KIND_INSTANCES, 0, {100001, 100002}), tiles,
                                               layer(30, LAYER_KIND_INSTANCES, 2, {100003})};
    Pack::Room other = Room("rm_other", {Place(0, 100004)});
    tiles.id = 40;
    other.layers = std::vector<Pack::RoomLayer>{tiles, layer(10, LAYER_KIND_INSTANCES, 0, {100004})};
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room, other});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    // A load queued in the last frame is never applied; neither it nor the buffer outlives the test.
    struct Release
    {
        int32_t buffer;
        ~Release()
        {
            LoadGame_ClearQueue();
            Buffer_Delete(buffer);
        }
    } release{buffer};
    uint32_t random = 777;
    const auto next = [&random](uint32_t n)
    {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % n;
    };
    const double depths[] = {-20, -10, 0, 10, 20, 1e300, -1e300};
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        for (int32_t k = 0; k < 4; ++k)
        {
            const double depth = depths[next(7)];
            const double count = Call(self, "tile_get_count", {});
            const double id = count > 0 ? Call(self, "tile_get_id", {double(next(uint32_t(count)))}) : -1;
            switch (next(19))
            {
            case 0:
                Call(self, "tile_add", {0, 0, 0, 8, 8, double(next(64)), 8, depth});
                break;
            case 1:
                Call(self, "tile_delete", {id});
                break;
            case 2:
                Call(self, "tile_set_depth", {id, depth});
                break;
            case 3:
                Call(self, "tile_layer_delete", {depth});
                break;
            case 4:
                Call(self, "tile_layer_depth", {depth, depths[next(7)]});
                break;
            case 5:
                Call(self, "tile_layer_delete_at", {depth, double(next(64)), 9});
                break;
            case 6:
                Call(self, "tile_layer_shift", {depth, 1e300, -1e300});
                break;
            case 7:
                Call(self, "tile_set_visible", {id, double(next(2))});
                break;
            case 8:
                if (Run_Room->m_Active.m_Count < 6) Command_CreateInstance(0, float(next(64)), 0);
                break;
            case 9:
                Command_DestroyInstance(self);
                break;
            case 10:
                Call(self, "tile_set_scale", {id, 1e300, -1});
                break;
            case 11:
                Call(self, "tile_layer_hide", {depth});
                break;
            case 12:
                Background_Delete(int32_t(next(3)));
                break;
            case 13:
                Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x0000FF, true);
                break;
            case 14:
                Call(self, "tile_set_background", {id, double(next(3))});
                break;
            case 15:
                Command_DeactivateObject(self, nullptr, self->m_ID);
                break;
            case 16:
                Command_ActivateAll();
                break;
            default:
                if (next(16) != 0) break;
                Buffer_GetFromIndex(buffer)->Seek(0, 0);
                SaveGame_ToBuffer(buffer);
                if (next(2) == 0)
                {
                    Buffer_GetFromIndex(buffer)->Seek(0, 0);
                    LoadGame_QueueBuffer(buffer);
                }
                break;
            }
        }
    };
    for (int32_t frame = 0; frame < 200; ++frame)
    {
        Frames(1);
        if (frame % 10 == 9) Run_GotoRoom(Run_Room == Run_RuntimeRooms[0] ? 1 : 0);
        if (Run_Room->m_Active.m_Count < 2) Command_CreateInstance(0, 0, 0);
        int32_t elements = 0, flagged = 0;
        for (const CLayer* l = g_Layers.m_pFirst; l != nullptr; l = l->m_pNext)
            for (const CLayerElement* e = l->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
                elements += e->m_Kind == LAYER_KIND_INSTANCES;
        for (const InstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactive})
            for (const CInstance* i = list->m_pFirst; i != nullptr; i = i->m_pNext)
            {
                flagged += i->m_OnLayer != 0;
                int32_t held = 0;
                for (const CLayer* l = g_Layers.m_pFirst; l != nullptr; l = l->m_pNext)
                    for (const CLayerElement* e = l->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
                        held += e->m_Kind == LAYER_KIND_INSTANCES &&
                                static_cast<const CLayerInstanceElement*>(e)->m_pInstance == i;
                ASSERT_EQ(held, i->m_OnLayer ? 1 : 0) << "frame " << frame << ", #" << i->m_ID;
                ASSERT_EQ(held, Layer_Find(i->m_LayerID) != nullptr ? 1 : 0) << "frame " << frame << ", #" << i->m_ID;
            }
        ASSERT_EQ(elements, flagged) << "frame " << frame << ": the layers hold only the room's own instances";
    }
    g_TestLinkHook = nullptr;
}
