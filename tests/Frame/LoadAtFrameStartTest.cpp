// A game saved in one frame and loaded in a later one: the next frame's events reach the loaded instances,
// each once, in a container with its layers and event lists.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/TestLink.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace FrameScene;

TEST_F(FrameWorld, EventsOfTheFrameAfterALoadReachEveryLoadedInstanceOnce)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    Frames(1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    // The game goes on: one instance goes, and the load is asked for in the same step.
    Run_Room->DeleteInstance(Instance(100002));
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\nevent Step obj_a 100002\n");
    ASSERT_NE(Instance(100002), nullptr);
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\nevent Step obj_a 100002\n");
    Buffer_Delete(buffer);
}

// The frame count a saved game brings may be any 32-bit count, the largest too: the frame after the load goes on
// counting from it, round to the smallest.
TEST_F(FrameWorld, AGameLoadedAtTheLargestFrameCountGoesOnCounting)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    g_FrameCount = INT32_MAX;
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    g_FrameCount = 0;
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\n");
    EXPECT_EQ(g_FrameCount, INT32_MIN);
    Buffer_Delete(buffer);
}

// Saved in the step that deactivated an instance: after the load it sleeps, and wakes when activated.
TEST_F(FrameWorld, AnInstanceDeactivatedInTheStepOfTheSaveSleepsAfterTheLoadAndWakesAgain)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    Frames(1);
    // What instance_deactivate leaves until the frame applies its queues.
    Instance(100002)->m_Deactivated = 1;
    g_ActivationQueue.Add(Instance(100002));
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    Run_ProcessQueues();
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\n");

    Instance(100002)->m_Deactivated = 0;
    g_ActivationQueue.Add(Instance(100002));
    Run_ProcessQueues();
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\nevent Step obj_a 100002\n");
    Buffer_Delete(buffer);
}

// Saved in the step that changed an instance's object: after the load it answers to its new object only.
TEST_F(FrameWorld, AnInstanceChangedInTheStepOfTheSaveLoadsAsItsNewObject)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}),
           Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001), Place(0, 100002)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    Frames(1);
    Instance(100002)->ChangeObject(1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    Run_ProcessQueues();
    const std::string running = Joined(Only(Frames(1), {"event"}));
    EXPECT_EQ(running, "event Step obj_a 100001\nevent Step obj_b 100002\n");
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), running);
    Buffer_Delete(buffer);
}

// A kept room's deactivated instance keeps its id while another room runs, and is activated by it when the
// room is entered again; a load made in the other room keeps that.
TEST_F(FrameWorld, AKeptRoomsDeactivatedInstanceIsActivatedByIdAfterALoadMadeInAnotherRoom)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm_keep", {Place(0, 100001), Place(0, 100002)}, true), Room("rm_other", {Place(0, 100003)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    Instance(100002)->m_Deactivated = 1;
    g_ActivationQueue.Add(Instance(100002));
    Run_ProcessQueues();
    Frames(1);
    Run_GotoRoom(1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100003\n");

    Run_GotoRoom(0);
    Command_ActivateObject(nullptr, nullptr, 100002);
    Run_ProcessQueues();
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\nevent Step obj_a 100002\n");
    Buffer_Delete(buffer);
}

// A load leaves the room as a room change does: the effects made before it go, the game's own systems stay.
TEST_F(FrameWorld, ALoadClearsTheEffectsAndKeepsTheGamesParticleSystems)
{
    Start({Object("obj_a", {})}, {Room("rm", {Place(0, 100001)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    Frames(1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    const int32_t type = ParticleType_Create();
    const int32_t own = ParticleSystem_Create();
    Particles_Create(own, 10, 10, type, 3);
    Effect_Create(true, 9, 10, 10, 1, 0);
    Effect_Create(false, 9, 10, 10, 1, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    Frames(1);
    EXPECT_EQ(Particles_Count(Effect_BelowSystem()), 0);
    EXPECT_EQ(Particles_Count(Effect_AboveSystem()), 0);
    EXPECT_EQ(Particles_Count(own), 3);
    Effect_Create(true, 9, 10, 10, 1, 0);
    Frames(1);
    EXPECT_EQ(Particles_Count(Effect_BelowSystem()), 1) << "an effect made after the load stays";
    Buffer_Delete(buffer);
    Particle_FreeAll();
}

// An instance a room asset is given after the save (room_instance_add) takes its id from the counter, which the
// load sets back: a persistent instance made after the load must not take that id, or entering the room hands
// the placed instance the persistent one's state and the room is one instance short.
TEST_F(FrameWorld, AnInstanceMadeAfterALoadNeverTakesTheIdOfOneAddedToARoomSinceTheSave)
{
    Start({Object("obj_a", {{EVENT_CREATE, 0, TEST_CODE_LOG}}), Object("obj_p", {}, true)},
          {Room("rm", {}), Room("rm2", {})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    const int32_t added = Room_Data(1)->AddInstanceDefinition(0, 0, 0);
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);

    const CInstance* persistent = Command_CreateInstance(1, 0, 0);
    ASSERT_NE(persistent, nullptr);
    EXPECT_NE(persistent->m_ID, added);
    testing::internal::CaptureStdout();
    Run_GotoRoom(1);
    EXPECT_EQ(Joined(Only(TestLines(testing::internal::GetCapturedStdout()), {"event"})),
              "event Create obj_a " + std::to_string(added) + "\n");
    EXPECT_EQ(Run_Room->m_Active.m_Count, 2);
}

// A game saved in a room made by room_duplicate, with a restart of that room asked for, and loaded where the
// duplicate was not made: the room left would be entered again from no room at all, so the load is refused.
TEST_F(FrameWorld, ALoadWhoseRoomRequestRestartsARoomNoLongerThereIsRefused)
{
    const auto game = [this]
    { Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001)})}); };
    game();
    const int32_t copy = Room_Duplicate(0);
    Run_GotoRoom(copy);
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    const auto save = [&](bool kept)
    {
        Run_Room->m_Persistent = kept ? 1 : 0;
        Buffer_GetFromIndex(buffer)->Seek(0, 0);
        Command_RoomRestart();
        ASSERT_EQ(RoomRequest, copy);
        ASSERT_TRUE(SaveGame_ToBuffer(buffer));
        RoomRequest = ROOM_REQUEST_NONE;
    };
    save(false);
    const std::vector<uint8_t> lost(Buffer_GetFromIndex(buffer)->m_pData,
                                    Buffer_GetFromIndex(buffer)->m_pData + Buffer_GetFromIndex(buffer)->m_Position);
    save(true);
    const std::vector<uint8_t> kept(Buffer_GetFromIndex(buffer)->m_pData,
                                    Buffer_GetFromIndex(buffer)->m_pData + Buffer_GetFromIndex(buffer)->m_Position);
    Buffer_Delete(buffer);
    TearDown();
    SetUp();
    game();
    ASSERT_FALSE(Room_Exists(copy));

    const auto load = [](const std::vector<uint8_t>& bytes)
    {
        const int32_t b = Buffer_Create(int32_t(bytes.size()), BUFFER_GROW, 1);
        std::memcpy(Buffer_GetFromIndex(b)->m_pData, bytes.data(), bytes.size());
        EXPECT_TRUE(LoadGame_QueueBuffer(b));
        testing::internal::CaptureStdout();
        const bool loaded = LoadGame_Apply();
        const std::string console = testing::internal::GetCapturedStdout();
        Buffer_Delete(b);
        return loaded ? std::string("loaded") : console;
    };
    EXPECT_NE(load(lost).find("Save game format has changed\n"), std::string::npos);
    EXPECT_EQ(g_RunRoomIndex, 0) << "the running game stays";
    // A kept room stays in its slot when it is left, so it is there to be entered again.
    EXPECT_EQ(load(kept), "loaded");
    ASSERT_EQ(RoomRequest, copy);
    Run_GotoRoom(RoomRequest);
    EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\n");
}

// A tile a room asset is given after the save (room_tile_add) takes its id from the tile counter, which the
// load sets back: a tile added in that room once it is entered must not take the same id, or the room holds
// two tiles of one id and the built-ins reach only the first.
TEST_F(FrameWorld, ATileAddedAfterALoadNeverTakesTheIdOfOneAddedToARoomSinceTheSave)
{
    Start({Object("obj_a", {})}, {Room("rm", {}), Room("rm2", {})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    const int32_t added = Room_Data(1)->AddTile(0, 0, 0, 8, 8, 0, 0, 0, 1, 1, 0xFFFFFFFFu);
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);

    Run_GotoRoom(1);
    ASSERT_EQ(Run_Room->m_TileCount, 1);
    EXPECT_EQ(Run_Room->m_pTiles[0].id, added);
    RTile tile{};
    const int32_t index = Run_Room->AddRuntimeTile(tile);
    EXPECT_NE(Run_Room->m_pTiles[index].id, added);
}

// The saved form of a room leaves out how its views clear the screen: a loaded room, the one played and a kept
// one entered again, takes that from its room as entering it did, where both were off after every load, so a
// room with views drew each frame over what the frame before had left outside and under its views.
TEST_F(FrameWorld, ALoadedRoomClearsTheScreenAroundItsViewsAsItsRoomDoes)
{
    Pack::Room played = Room("rm", {});
    Pack::Room kept = Room("rm_kept", {}, true);
    for (Pack::Room* room : {&played, &kept})
    {
        room->flags = 1 | 2; // views enabled, clear display; clear view background is on while bit 2 is clear
        room->views = {Pack::RoomView{}};
        room->views[0].enabled = 1;
    }
    Start({Object("obj_a", {})}, {played, kept, Room("rm3", {})});
    Run_GotoRoom(1);
    Run_GotoRoom(0);
    ASSERT_EQ(Run_Room->m_ClearDisplay, 1);
    ASSERT_EQ(Run_Room->m_ClearViewBackground, 1);
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);
    EXPECT_EQ(Run_Room->m_ClearDisplay, 1);
    EXPECT_EQ(Run_Room->m_ClearViewBackground, 1);
    Run_GotoRoom(1);
    EXPECT_EQ(Run_Room->m_ClearDisplay, 1) << "the kept room the load brought back";
    EXPECT_EQ(Run_Room->m_ClearViewBackground, 1) << "the kept room the load brought back";
}

// A game saved in an instance's Destroy event, by instance_destroy or a destroy at a position: the instance is
// on its way out, its Destroy event run once, and a load of that save does not bring it back to play on.
TEST_F(FrameWorld, AGameSavedInADestroyEventLoadsWithoutTheInstanceBeingDestroyed)
{
    static int32_t s_Buffer = -1;
    for (const bool atPosition : {false, true})
    {
        SCOPED_TRACE(atPosition ? "destroyed at a position" : "instance_destroy");
        Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}, {EVENT_DESTROY, 0, TEST_CODE_HOOK}})},
              {Room("rm", {Place(0, 100001), Place(0, 100002, 200, 200)})});
        Instance(100002)->SetSpriteIndex(SolidSprite(8, 1));
        s_Buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        g_TestLinkHook = [](CInstance*, CInstance*) { ASSERT_TRUE(SaveGame_ToBuffer(s_Buffer)); };
        if (atPosition)
            Command_PositionDestroy(203, 203);
        else
            Command_DestroyInstance(Instance(100002));
        g_TestLinkHook = nullptr;
        const std::string played = Joined(Only(Frames(1), {"event"}));
        ASSERT_EQ(played, "event Step obj_a 100001\n");

        Buffer_GetFromIndex(s_Buffer)->Seek(0, 0);
        ASSERT_TRUE(LoadGame_QueueBuffer(s_Buffer));
        EXPECT_EQ(Joined(Only(Frames(1), {"event"})), played);
        EXPECT_EQ(Instance(100002), nullptr);
        EXPECT_EQ(Joined(Only(Frames(1), {"event"})), played);
        Buffer_Delete(s_Buffer);
        TearDown();
        SetUp();
    }
}


// A game saved in an event of a room start, before every placed instance had its Create event: a load of it goes
// on with the room start from there (the Create events and creation code still to come, the instances Game Start
// or Room Start has still to reach, the room's creation code, Room Start), where the instances after the saving
// one played on without ever being created.
TEST_F(FrameWorld, AGameSavedWhileItsRoomStartsGoesOnWithTheRoomStartWhenLoaded)
{
    // The room start, by the hooked code that runs in it: 100002 has creation code.
    const std::vector<std::string> start = {
        "event Create obj_a 100001",    "event Create obj_a 100002",    "event Create obj_a 100002",
        "event GameStart obj_a 100001", "event GameStart obj_a 100002", "room code 0",
        "event RoomStart obj_a 100001", "event RoomStart obj_a 100002"};
    // The save is made in the hooked code that runs as the line before "from" is written (all but the room code).
    struct Case
    {
        int32_t savedIn; // the hooked run of code the save is made in
        size_t from;     // the part of the room start that a load brings
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 7}, {6, 8}};
    static int32_t s_SavedIn = 0, s_Runs = 0, s_Buffer = -1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(start[c.from - 1]);
        s_SavedIn = c.savedIn;
        s_Runs = 0;
        s_Buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        g_TestLinkHook = [](CInstance*, CInstance*)
        {
            if (s_Runs++ == s_SavedIn)
            {
                EXPECT_TRUE(SaveGame_ToBuffer(s_Buffer));
            }
        };
        Start({Object("obj_a", {{EVENT_CREATE, 0, TEST_CODE_HOOK},
                                {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG},
                                {EVENT_OTHER, EVENT_OTHER_GAME_START, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_HOOK}})},
              {Room("rm", {Place(0, 100001), Place(0, 100002, 0, 0, TEST_CODE_HOOK)}, false,
                    TEST_CODE_ROOM_CREATION)});
        ASSERT_EQ(Joined(TestLines(m_StartLines)), Joined(start));
        g_TestLinkHook = nullptr;
        if (c.from == start.size())
        {
            // Nothing is left of the room start: the stream is as one saved after it.
            const int32_t after = Buffer_Create(1024, BUFFER_GROW, 1);
            ASSERT_TRUE(SaveGame_ToBuffer(after));
            EXPECT_EQ(Buffer_GetFromIndex(s_Buffer)->m_Position, Buffer_GetFromIndex(after)->m_Position);
            Buffer_Delete(after);
        }
        const std::string steps = "event Step obj_a 100001\nevent Step obj_a 100002\n";
        ASSERT_EQ(Joined(Frames(1)), steps);

        const auto rest = [&start](size_t from)
        {
            std::string lines;
            for (size_t i = from; i < start.size(); ++i)
                lines += start[i] + "\n";
            return lines;
        };
        // The room start the load goes on with is saved again in the first hooked code it runs: a load of that
        // goes on after it.
        const int32_t first = s_Buffer;
        s_Buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        s_Runs = s_SavedIn = 0;
        g_TestLinkHook = [](CInstance*, CInstance*)
        {
            if (s_Runs++ == s_SavedIn)
            {
                EXPECT_TRUE(SaveGame_ToBuffer(s_Buffer));
            }
        };
        Buffer_GetFromIndex(first)->Seek(0, 0);
        ASSERT_TRUE(LoadGame_QueueBuffer(first));
        EXPECT_EQ(Joined(Frames(1)), rest(c.from) + steps);
        g_TestLinkHook = nullptr;
        EXPECT_EQ(Joined(Frames(1)), steps) << "the room start goes on once";
        size_t again = c.from;
        while (again < start.size() && start[again] == "room code 0")
            ++again;
        if (again < start.size())
        {
            Buffer_GetFromIndex(s_Buffer)->Seek(0, 0);
            ASSERT_TRUE(LoadGame_QueueBuffer(s_Buffer));
            EXPECT_EQ(Joined(Frames(1)), rest(again + 1) + steps) << "saved again in " << start[again];
        }
        Buffer_Delete(first);
        Buffer_Delete(s_Buffer);
        TearDown();
        SetUp();
    }
}

// What a buffer holds after a saved game is the game's own unless it opens with the room start's marker: a save
// followed by other words loads, and one whose room start block is damaged is refused and changes nothing.
TEST_F(FrameWorld, WordsAfterASavedGameAreLeftUnlessTheyAreADamagedRoomStart)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001)})});
    struct Case
    {
        std::vector<double> after;
        bool loads;
    };
    const Case cases[] = {
        {{}, true},
        {{12345, 7}, true},
        {{SAVEGAME_ROOM_START_MARKER, 0, 0, 0, 0}, true},
        {{SAVEGAME_ROOM_START_MARKER, 8, 0, 0, 0}, false},
        {{SAVEGAME_ROOM_START_MARKER, 4, 1000, 0, 0}, false},
        {{SAVEGAME_ROOM_START_MARKER, 4, -1, 0, 0}, false},
        {{SAVEGAME_ROOM_START_MARKER, 4, 0, 3, 0}, false},
        {{SAVEGAME_ROOM_START_MARKER, 4, 0, 4, 1000}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.after));
        const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        IBuffer* b = Buffer_GetFromIndex(buffer);
        ASSERT_TRUE(SaveGame_ToBuffer(buffer));
        const int32_t saved = b->m_Position;
        for (const double word : c.after)
        {
            RValue value{};
            value.kind = VALUE_REAL;
            value.val = word;
            b->Write(BUFFER_S32, &value);
        }
        const bool block = !c.after.empty() && c.after[0] == SAVEGAME_ROOM_START_MARKER;
        const int32_t end = b->m_Position;
        b->Seek(0, 0);
        Instance(100001)->m_X = 40.0f;
        ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
        testing::internal::CaptureStdout();
        const bool loaded = LoadGame_Apply();
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.loads) << console;
        EXPECT_EQ(Instance(100001)->m_X, c.loads ? 0.0f : 40.0f);
        if (c.loads)
        {
            EXPECT_EQ(b->m_Position, block ? end : saved) << "the game's own words are left to read";
        }
        Buffer_Delete(buffer);
    }
}

// Paths are not part of a saved game: an instance saved while it walks one (here once round the line of 100 and
// on, which moved the line on by its length) loads walking on from where it was along the path as it lay, and one
// whose path was deleted before the load stands where the load put it, keeping the index of the path it had.
TEST_F(FrameWorld, AnInstanceSavedOnAPathWalksOnAfterTheLoadOrStandsWhenThePathIsGone)
{
    for (const bool deleted : {false, true})
    {
        SCOPED_TRACE(deleted ? "path deleted before the load" : "path kept");
        Start({Object("obj_a", {})}, {Room("rm", {Place(0, 100001)})});
        const int32_t line = StraightLine();
        Instance(100001)->StartPath(line, 25.0f, 1.0f, 0.0f, false, 2);
        Frames(5);
        ASSERT_FLOAT_EQ(Instance(100001)->m_X, 125.0f);
        const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        ASSERT_TRUE(SaveGame_ToBuffer(buffer));
        Buffer_GetFromIndex(buffer)->Seek(0, 0);
        Frames(2);
        if (deleted) Path_Delete(line);
        ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
        Frames(1);
        EXPECT_EQ(Instance(100001)->m_PathIndex, line);
        EXPECT_FLOAT_EQ(Instance(100001)->m_X, deleted ? 125.0f : 150.0f);
        Frames(3);
        EXPECT_FLOAT_EQ(Instance(100001)->m_X, deleted ? 125.0f : 225.0f);
        Buffer_Delete(buffer);
        Path_Reset();
        TearDown();
        SetUp();
    }
}

// A game saved in a Room End event of a room change is on its way to the next room: a load of it goes on with that
// change from there (Room End to the instances the walk had still to reach, then the room it goes to), where it
// loaded in the room being left, with no change to come, and played on there.
TEST_F(FrameWorld, AGameSavedInTheRoomEndOfARoomChangeGoesOnToTheNextRoomWhenLoaded)
{
    static int32_t s_SavedIn = 0, s_Runs = 0, s_Buffer = -1;
    for (const int32_t savedIn : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "saved in the Room End of instance " << savedIn);
        Start({Object("obj_a", {{EVENT_CREATE, 0, TEST_CODE_LOG},
                                {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG},
                                {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_HOOK}})},
              {Room("rm", {Place(0, 100001), Place(0, 100002)}), Room("rm2", {Place(0, 100003)})});
        s_SavedIn = savedIn;
        s_Runs = 0;
        s_Buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        g_TestLinkHook = [](CInstance*, CInstance*)
        {
            if (s_Runs++ == s_SavedIn)
            {
                EXPECT_TRUE(SaveGame_ToBuffer(s_Buffer));
            }
        };
        // As the tick does with a room_goto of the step.
        RoomRequest = 1;
        testing::internal::CaptureStdout();
        Run_GotoRoom(RoomRequest);
        const std::string change = Joined(TestLines(testing::internal::GetCapturedStdout()));
        g_TestLinkHook = nullptr;
        ASSERT_EQ(change, "event RoomEnd obj_a 100001\nevent RoomEnd obj_a 100002\nevent Create obj_a 100003\n");
        ASSERT_EQ(Joined(Frames(1)), "event Step obj_a 100003\n");

        // The room the change goes to is outside input like the rest: one that names no room refuses the load.
        IBuffer* saved = Buffer_GetFromIndex(s_Buffer);
        const int32_t toAt = saved->m_Position - 4 * (2 + (savedIn == 0 ? 1 : 0));
        int32_t word = 0;
        std::memcpy(&word, saved->m_pData + toAt, 4);
        ASSERT_EQ(word, 1);
        const std::vector<uint8_t> original(saved->m_pData, saved->m_pData + saved->m_Position);
        word = 7;
        std::memcpy(saved->m_pData + toAt, &word, 4);
        saved->Seek(0, 0);
        ASSERT_TRUE(LoadGame_QueueBuffer(s_Buffer));
        EXPECT_EQ(Joined(Frames(1)), "event Step obj_a 100003\n") << "the running game stays";
        std::memcpy(saved->m_pData, original.data(), original.size());

        Buffer_GetFromIndex(s_Buffer)->Seek(0, 0);
        ASSERT_TRUE(LoadGame_QueueBuffer(s_Buffer));
        const std::string rest = savedIn == 0 ? "event RoomEnd obj_a 100002\n" : "";
        EXPECT_EQ(Joined(Frames(1)), rest + "event Create obj_a 100003\nevent Step obj_a 100003\n");
        EXPECT_EQ(g_RunRoomIndex, 1);
        EXPECT_EQ(Joined(Frames(1)), "event Step obj_a 100003\n");
        Buffer_Delete(s_Buffer);
        TearDown();
        SetUp();
    }
}

// The virtual keys come before the blocks that close a saved game: a load refused for a damaged block after them
// (the named globals, a room change's, a room start's) leaves the keys as it leaves the rest of the game.
TEST_F(FrameWorld, ALoadRefusedForABlockAfterTheVirtualKeysLeavesTheKeysAsTheyWere)
{
    Start({Object("obj_a", {})}, {Room("rm", {Place(0, 100001)})});
    IO_Init();
    const std::vector<double> tails[] = {
        {SAVEGAME_NAMED_GLOBALS_MARKER, -1},
        {SAVEGAME_ROOM_END_MARKER, 99, 0},
        {SAVEGAME_ROOM_START_MARKER, 8, 0, 0, 0},
    };
    for (const std::vector<double>& tail : tails)
    {
        SCOPED_TRACE(testing::PrintToString(tail));
        const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        IBuffer* b = Buffer_GetFromIndex(buffer);
        ASSERT_TRUE(SaveGame_ToBuffer(buffer));
        for (const double word : tail)
        {
            RValue value{};
            value.kind = VALUE_REAL;
            value.val = word;
            b->Write(BUFFER_S32, &value);
        }
        b->Seek(0, 0);
        IOVirtualKey* key = IO_AddVirtualKey();
        ASSERT_NE(key, nullptr);
        key->flags = 1;
        key->key = 'Q';
        ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(LoadGame_Apply());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(IO_VirtualKeys()[0].flags, 1);
        EXPECT_EQ(IO_VirtualKeys()[0].key, 'Q');
        IO_DeleteVirtualKey(0);
        Buffer_Delete(buffer);
    }
    IO_Shutdown();
}
