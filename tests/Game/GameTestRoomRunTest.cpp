// The test room entered in the running game and played frame by frame: a pick, the test keys that the older
// prototypes answer too, warnings that destroy themselves through the tweener, and a restart.
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

// Runs the real game loop in two places: the test room, and a built stage into which older copies
// of the monster and older gameplay scripts are brought. The tests steer it through key presses,
// global variables and direct script calls, then advance it with frames and read back instance
// counts, states and timers. The game must be started and its expected state reached before
// anything is created or set. Instances are looked up again by id or through the controller after
// frames have run, since a frame may destroy what a pointer named.
class GameTestRoomRun : public GameRunKeys
{
protected:
    // Instances of the object in the room, whatever instance is asking.
    int32_t Live(int32_t object) const
    {
        // A stack instance serves as the starting self and other, so the count depends on no
        // instance in the room. With rebinds both for each match, and the lambda only adds one.
        int32_t n = 0;
        CInstance holder(0, 0, 0, 0, false);
        CInstance* self = &holder;
        CInstance* other = &holder;
        Game::With(object, self, other, [&] { ++n; });
        return n;
    }
    std::string RoomState() const
    {
        // A value that is not text gives a null pointer, which a std::string cannot be built from,
        // so it becomes an empty string and the comparison fails normally.
        const Game::Value state = Game::GetGlobal(VAR(OBJ_MAIN_STATE));
        return state.Text() != nullptr ? state.Text() : "";
    }
};

TEST_F(GameTestRoomRun, OlderPrototypesAnswerTheTestKeysAndTheirWarningsGoByThemselves)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    Run_GotoRoom(Room::testRoom);
    // Checked before any frame runs: the room change has to be complete when the call returns.
    ASSERT_EQ(Live(Object::obj_main), 1);
    Frame();
    Frame();
    EXPECT_EQ(RoomState(), "MAIN MENU [EXE]");
    Press(50);
    EXPECT_EQ(Live(Object::obj_monster_old), 10);
    EXPECT_EQ(RoomState(), "GAMEPLAY [EXE]");

    Press(39);
    EXPECT_EQ(Live(Object::obj_hud_warning), 11) << "one from the controller and one from each prototype";
    Press(32);
    const double type = Game::GetGlobalReal(VAR(ASSET_TYPE));
    // No seed is set here, so any of the four picks is accepted; the ruler below must agree with
    // whichever scale came with it.
    EXPECT_TRUE(type == 100 || type == 50 || type == 25 || type == 15) << type;
    EXPECT_EQ(Game::GetGlobalReal(VAR(RULER_TINY)), 32 * Game::GetGlobalReal(VAR(ASSET_SCALE)));

    for (int32_t i = 0; i < 200 && Live(Object::obj_hud_warning) > 0; ++i)
        Frame();
    EXPECT_EQ(Live(Object::obj_hud_warning), 0) << "each warning goes with its fade";
    // A second round after the first has gone, and a room left while they are on screen.
    Press(39);
    // The wait has to be shorter than a warning's life, or the game would end with none on screen
    // and the restart would prove nothing.
    for (int32_t i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(Live(Object::obj_hud_warning), 11);
    EXPECT_EQ(Live(Object::obj_monster_old), 10);
    Run_EndGame();
    StartGame();
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Live(Object::obj_hud_warning), 0);
}

TEST_F(GameTestRoomRun, EarlierMonsterCopiesLiveAndDieInARunningStage)
{
    ASSERT_TRUE(StartBuiltStage());
    CInstance* flightless = Create(Object::obj_monster_001_CANTFLY, 400, 0);
    CInstance* older = Create(Object::obj_monster_001_OLD, 600, 0);
    ASSERT_NE(flightless, nullptr);
    ASSERT_NE(older, nullptr);
    // Ids outlive the instances, so a copy that died shows up as a failed lookup instead of a
    // dangling pointer.
    const int32_t ids[] = {flightless->m_ID, older->m_ID};
    for (int32_t i = 0; i < 200; ++i)
        Frame();
    for (int32_t id : ids)
        EXPECT_NE(FindInstance(id), nullptr);
    IO_OnKeyDown(83, 0);
    Frame();
    IO_OnKeyUp(83);
    for (int32_t i = 0; i < 100; ++i)
        Frame();
    Game::SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    for (int32_t i = 0; i < 50; ++i)
        Frame();
    for (int32_t id : ids)
    {
        CInstance* copy = FindInstance(id);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(Game::Get(copy, VAR(has_spawned)).Truth());
        EXPECT_EQ(Game::GetReal(copy, VAR(visible)), 0) << "hidden by the game over";
        CInstance* self = copy;
        CInstance* other = copy;
        // Each copy destroys itself as self and other; the frames that follow show that the stage
        // carries on without them.
        Game::Call(BUILTIN(instance_destroy), self, other);
    }
    for (int32_t i = 0; i < 50; ++i)
        Frame();
    EXPECT_EQ(State(), "STAGE GAMEPLAY [EXE]");
}

TEST_F(GameTestRoomRun, EarlierStageLoopsRunAStageToItsEnd)
{
    const struct
    {
        const char* name;
        int32_t script;
    } loops[] = {{"last good", Script::scr_gameplay_update_LASTGOOD}, {"old style", Script::scr_gameplay_update_oldStyle},
                 {"less old", Script::scr_gameplay_update_LESSOLD},   {"debug", Script::scr_gameplay_update_debug},
                 {"orvel", Script::scr_gameplay_update_orvel},        {"pre-test", Script::scr_gameplay_update_preTest},
                 {"first", Script::scr_gameplay_update_OLD}};
    ASSERT_TRUE(StartBuiltStage());
    // All loops share one stage. Only the controller's timers are put back between them, so
    // whatever a loop leaves in the room is there for the next.
    for (const auto& loop : loops)
    {
        SCOPED_TRACE(loop.name);
        CInstance* controller = Controller();
        ASSERT_NE(controller, nullptr);
        Game::Set(controller, VAR(timer_gameplay_mod_init), 1);
        Game::Set(controller, VAR(timer_gameplay_mod), 0);
        Game::Set(controller, VAR(timer_gameplay), 0);
        Game::Set(controller, VAR(timer_gameplay_pause), 0);
        for (int32_t i = 0; i < 300; ++i)
        {
            // The rampage flips every 20 frames: off for 0 to 19, on for 20 to 39, and off again
            // in the last block, 280 to 299.
            Game::SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), (i / 20) % 2);
            controller = Controller();
            ASSERT_NE(controller, nullptr);
            Game::CallScript(loop.script, controller, controller);
            Game::CallScript(Script::scr_gameplay_update_timer_DAMMIT, controller, controller);
            Frame();
        }
    }
    CInstance* controller = Controller();
    ASSERT_NE(controller, nullptr);
    Game::SetGlobal(VAR(BUILDINGS_DESTROYED), 1000);
    CInstance* player = First(Object::obj_player);
    ASSERT_NE(player, nullptr);
    Game::Set(player, VAR(first_rampage_end), 1);
    for (int32_t i = 0; i < 2000; ++i)
    {
        Game::SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        controller = Controller();
        if (controller == nullptr) break;
        // The timer is only lifted to 4, so a 0 becomes 4 and a 5 stays; the steps from there to
        // 36 must come from the scripts and frames themselves.
        if (Game::GetReal(controller, VAR(timer_gameplay)) < 4) Game::Set(controller, VAR(timer_gameplay), 4);
        Game::CallScript(Script::scr_gameplay_update_timer_DAMMIT, controller, controller);
        Frame();
    }
    controller = Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_GE(Game::GetReal(controller, VAR(timer_gameplay)), 36) << "the stage reached its clear-up";
}
