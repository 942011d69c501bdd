// The shared tweener in the running game, across the room changes the game itself makes.
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "game/tween/TweenLib.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

namespace
{
double TweenFire(CInstance* self, double target, int32_t setter, double from, double to, double duration)
{
    CInstance* other = self;
    return Game::CallScript(Script::TweenFire, self, other, {target, setter, 0, Script::EaseLinear, from, to, duration})
        .Real();
}
bool TweenExists(CInstance* self, double id)
{
    CInstance* other = self;
    return Game::CallScript(Script::TweenExists, self, other, {id}).Real() > 0.5;
}
} // namespace

class GameTweenRooms : public GameRun
{
};

// The stage's room and the controller's own are both persistent: leaving the stage for a change of graphics
// parks the tweens of its instances, deactivated ones and ones waiting on a delay too, while the tweens of the
// persistent controller play on; back on the stage the parked ones go on from where they stood.
TEST_F(GameTweenRooms, TweensOfStageInstancesWaitOutTheGraphicsRoundTripAndPlayOn)
{
    ASSERT_TRUE(StartBuiltStage());
    ASSERT_EQ(g_RunRoomIndex, Room::rm_gameplay);
    CInstance* c = Controller();
    CInstance* other = c;
    CInstance* mover = Create(Object::obj_graphics_scale, 0, 0);
    CInstance* sleeper = Create(Object::obj_graphics_scale, 0, 0);
    CInstance* waiter = Create(Object::obj_graphics_scale, 0, 0);
    ASSERT_TRUE(mover != nullptr && sleeper != nullptr && waiter != nullptr);
    const double moverId = mover->m_ID, sleeperId = sleeper->m_ID, waiterId = waiter->m_ID;
    const double moving = TweenFire(c, moverId, Script::x__, 0, 100, 100);
    const double sleeping = TweenFire(c, sleeperId, Script::x__, 0, 100, 100);
    const Game::Value delayed = Game::CallScript(Script::TweenFireDelay, c, other,
                                                 {waiterId, Script::x__, 0, Script::EaseLinear, 0, 100, 100, 15});
    const double waiting = TweenLib::Real(delayed, 0);
    const double own = TweenFire(c, c->m_ID, Script::tweenVar__, 0, 1000, 1000);
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(Game::GetReal(mover, VAR(x)), 10, 1e-9);
    Game::Call(BUILTIN(instance_deactivate_object), c, c, {sleeperId});
    const double ownBefore = Game::GetReal(c, VAR(tweenVar));

    Game::SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
    int32_t away = 0;
    for (int32_t i = 0; i < 50 && !(away > 0 && g_RunRoomIndex == Room::rm_gameplay); ++i)
    {
        Frame();
        if (g_RunRoomIndex == Room::rm_main_engine) ++away;
    }
    ASSERT_GT(away, 0);
    ASSERT_EQ(g_RunRoomIndex, Room::rm_gameplay) << State();
    c = Controller();
    EXPECT_GE(Game::GetReal(c, VAR(tweenVar)), ownBefore + away) << "the controller's tween stood still while away";
    mover = FindInstance(int32_t(moverId));
    waiter = FindInstance(int32_t(waiterId));
    ASSERT_TRUE(mover != nullptr && waiter != nullptr);
    for (const double id : {moving, sleeping, waiting, own})
        EXPECT_TRUE(TweenExists(c, id)) << id;
    EXPECT_LT(Game::GetReal(mover, VAR(x)), 20) << "advanced while away for " << away << " frames";
    EXPECT_EQ(Game::GetReal(waiter, VAR(x)), 0) << "its delay ran while away";

    Game::Call(BUILTIN(instance_activate_object), c, c, {sleeperId});
    for (int32_t i = 0; i < 150; ++i)
        Frame();
    sleeper = FindInstance(int32_t(sleeperId));
    ASSERT_NE(sleeper, nullptr);
    for (CInstance* done : {mover, sleeper, waiter})
        EXPECT_NEAR(Game::GetReal(done, VAR(x)), 100, 1e-9) << done->m_ID;
    for (const double id : {moving, sleeping, waiting})
        EXPECT_FALSE(TweenExists(c, id)) << id;
}

// A tween of an instance of the controller's room, made there during one change of graphics, is parked with
// that room while the game is back on the stage and plays on at the next change.
TEST_F(GameTweenRooms, ATweenOfAnInstanceOfTheControllersRoomPlaysOnlyWhileTheGameIsThere)
{
    ASSERT_TRUE(StartBuiltStage());
    CInstance* visitor = nullptr;
    double visitorId = -4, id = 0, there = 0;
    const auto roundTrip = [&]
    {
        Game::SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
        bool left = false;
        for (int32_t i = 0; i < 50 && !(left && g_RunRoomIndex == Room::rm_gameplay); ++i)
        {
            Frame();
            if (g_RunRoomIndex != Room::rm_main_engine) continue;
            left = true;
            if (visitor == nullptr)
            {
                visitor = Create(Object::obj_graphics_scale, 0, 0);
                visitorId = visitor->m_ID;
                id = TweenFire(Controller(), visitorId, Script::x__, 0, 1000, 1000);
            }
            ++there;
        }
        return left && g_RunRoomIndex == Room::rm_gameplay;
    };
    ASSERT_TRUE(roundTrip());
    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(FindInstance(int32_t(visitorId)), nullptr) << "the room's instance is out of reach on the stage";
    EXPECT_TRUE(Game::CallScript(Script::TweenExists, visitor, visitor, {id}).Real() < 0.5);
    for (int32_t i = 0; i < 30; ++i)
        Frame();
    const double before = there;
    ASSERT_TRUE(roundTrip());
    ASSERT_GT(there, before);
    // Back in its room again the instance stands where its steps there have moved it, one unit a step.
    Game::SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
    for (int32_t i = 0; i < 50 && g_RunRoomIndex != Room::rm_main_engine; ++i)
        Frame();
    ASSERT_EQ(g_RunRoomIndex, Room::rm_main_engine);
    visitor = FindInstance(int32_t(visitorId));
    ASSERT_NE(visitor, nullptr);
    EXPECT_NEAR(Game::GetReal(visitor, VAR(x)), there, 1);
    EXPECT_TRUE(TweenExists(Controller(), id));
}

// The game's pause holds the stage's tweens where they stand, and their delayed starts with them; the end of the
// pause lets both go on from there.
TEST_F(GameTweenRooms, ThePauseHoldsTheStagesTweensAndDelaysUntilItEnds)
{
    ASSERT_TRUE(StartBuiltStage());
    CInstance* c = Controller();
    CInstance* other = c;
    CInstance* mover = Create(Object::obj_graphics_scale, 0, 0);
    CInstance* waiter = Create(Object::obj_graphics_scale, 0, 0);
    ASSERT_TRUE(mover != nullptr && waiter != nullptr);
    const double moving = TweenFire(c, mover->m_ID, Script::x__, 0, 100, 100);
    const Game::Value delayed = Game::CallScript(Script::TweenFireDelay, c, other,
                                                 {waiter->m_ID, Script::x__, 0, Script::EaseLinear, 0, 100, 100, 20});
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(Game::GetReal(mover, VAR(x)), 10, 1e-9);
    Game::SetGlobal(VAR(FSM_GAME), "PAUSE [INI]");
    Frame();
    ASSERT_EQ(State(), "PAUSE [EXE]");
    const double held = Game::GetReal(mover, VAR(x));
    for (int32_t i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(Game::GetReal(mover, VAR(x)), held);
    EXPECT_EQ(Game::GetReal(waiter, VAR(x)), 0) << "the delay ran out during the pause";
    EXPECT_EQ(Game::CallScript(Script::TweenGetState, c, other, {moving}).Real(), -11);
    Game::SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    EXPECT_GT(Game::GetReal(mover, VAR(x)), held);
    EXPECT_EQ(Game::GetReal(waiter, VAR(x)), 0);
    for (int32_t i = 0; i < 150; ++i)
        Frame();
    EXPECT_NEAR(Game::GetReal(mover, VAR(x)), 100, 1e-9);
    EXPECT_NEAR(Game::GetReal(waiter, VAR(x)), 100, 1e-9);
    EXPECT_FALSE(TweenExists(c, TweenLib::Real(delayed, 0)));
}

// A restart of the game, as game_restart asks for it, while tweens run: one shared tweener steps the new game's
// tweens, and nothing of the ended game's tweens drives its instances, whose ids the new game may give again.
TEST_F(GameTweenRooms, TweensRunningAtARestartLeaveTheNewGamesTweensToTheNewTweener)
{
    ASSERT_TRUE(StartBuiltStage());
    CInstance* c = Controller();
    CInstance* other = c;
    TweenFire(c, Create(Object::obj_graphics_scale, 0, 0)->m_ID, Script::x__, 0, 100, 100);
    // The controller is placed in its room: the new game's controller has its id again.
    TweenFire(c, c->m_ID, Script::tweenVar__, 0, 100, 100);
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    // What the frame loop does for the request.
    Run_EndGame();
    Game::SetGlobal(VAR(FSM_GAME), "");
    StartGame();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    Frame();
    Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
    ASSERT_TRUE(RunUntilState("STAGE GAMEPLAY [EXE]", 20));
    c = Controller();
    other = c;
    Game::Set(c, VAR(tweenVar), -1);
    CInstance* mover = Create(Object::obj_graphics_scale, 0, 0);
    const double id = TweenFire(c, mover->m_ID, Script::x__, 0, 100, 10);
    EXPECT_EQ(Count(Object::obj_SharedTweener), 1);
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    EXPECT_NEAR(Game::GetReal(mover, VAR(x)), 50, 1e-9);
    EXPECT_EQ(Game::GetReal(c, VAR(tweenVar)), -1) << "the ended game's tween drove the new controller";
    EXPECT_TRUE(TweenExists(c, id));
    EXPECT_EQ(Game::CallScript(Script::TweenSystemCount, c, other).Real(),
              Game::CallScript(Script::TweenSystemCountPlaying, c, other).Real() +
                  Game::CallScript(Script::TweenSystemCountStopped, c, other).Real() +
                  Game::CallScript(Script::TweenSystemCountPaused, c, other).Real());
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    EXPECT_NEAR(Game::GetReal(mover, VAR(x)), 100, 1e-9);
    EXPECT_FALSE(TweenExists(c, id));
}

// A change of graphics asked for from the pause menu leaves the stage and comes back to the pause: the stage's
// paused tween is parked paused, comes back paused and plays on once the pause ends.
TEST_F(GameTweenRooms, ATweenPausedWithTheStageStaysPausedThroughAChangeOfGraphicsUntilThePauseEnds)
{
    ASSERT_TRUE(StartBuiltStage());
    CInstance* c = Controller();
    CInstance* mover = Create(Object::obj_graphics_scale, 0, 0);
    ASSERT_NE(mover, nullptr);
    const double moverId = mover->m_ID;
    const double id = TweenFire(c, moverId, Script::x__, 0, 100, 100);
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    Game::SetGlobal(VAR(FSM_GAME), "PAUSE [INI]");
    Frame();
    ASSERT_EQ(State(), "PAUSE [EXE]");
    const double held = Game::GetReal(mover, VAR(x));
    Game::SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
    bool left = false;
    for (int32_t i = 0; i < 50 && !(left && g_RunRoomIndex == Room::rm_gameplay && State() == "PAUSE [EXE]"); ++i)
    {
        Frame();
        left = left || g_RunRoomIndex == Room::rm_main_engine;
    }
    ASSERT_TRUE(left);
    ASSERT_EQ(g_RunRoomIndex, Room::rm_gameplay);
    ASSERT_EQ(State(), "PAUSE [EXE]");
    for (int32_t i = 0; i < 20; ++i)
        Frame();
    c = Controller();
    CInstance* other = c;
    mover = FindInstance(int32_t(moverId));
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(Game::GetReal(mover, VAR(x)), held);
    EXPECT_EQ(Game::CallScript(Script::TweenGetState, c, other, {id}).Real(), -11);
    Game::SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
    for (int32_t i = 0; i < 120; ++i)
        Frame();
    EXPECT_NEAR(Game::GetReal(mover, VAR(x)), 100, 1e-9);
    EXPECT_FALSE(TweenExists(c, id));
}
