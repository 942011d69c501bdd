// The stage camera: view 0 clamped to the stage's edges and rounded, a narrow stage shown whole, the pan of
// its point, and the parallax of the background layers.
#include "Files/Run/Run_Main.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

#include <string>

// The tests call these step functions directly instead of running whole frames, so one call is one
// step of one instance and the values set by hand before it are the ones it reads.
extern void vtl_Object_obj_camera_Step_2(CInstance*, CInstance*);
extern void vtl_Object_obj_camera_target_001_Step_0(CInstance*, CInstance*);

// Brings the game to its gameplay room and adds a camera and a point for it to look at, both with
// known values. A test then sets the stage, the port and the visible stage, runs single steps and
// reads the camera's view back.
class GameCamera : public GameRun
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture is set up before the game starts, and the instances
        // are created only once the game has reached rm_gameplay.
        GameRun::SetUp();
        Start();
        ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
        ASSERT_EQ(g_RunRoomIndex, Room::rm_gameplay);
        m_Camera = Create(Object::obj_camera);
        m_Point = Create(Object::obj_camera_target_001);
        ASSERT_NE(m_Camera, nullptr);
        ASSERT_NE(m_Point, nullptr);
        // A new camera starts in SPAWN [INI], where its Step_0 would make a point of its own.
        // Setting the idle state and the values below by hand gives what that step leaves behind,
        // but with m_Point as the target.
        Game::Set(m_Camera, VAR(fsm_state), "IDLE [EXE]");
        Game::Set(m_Camera, VAR(my_target), m_Point->m_ID);
        Game::Set(m_Camera, VAR(zoom_default_wview), 960);
        Game::Set(m_Camera, VAR(zoom_default_hview), 640);
        Game::Set(m_Camera, VAR(zoom_target), 1);
        Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        // This is the margin the view keeps below the stage's bottom edge in these numbers: with a
        // bottom of 819.2 the view may reach down to 742.4.
        Game::SetGlobal(VAR(RULER_TINY), 76.8);
    }
    // Derives width and centre from the two edges so that the globals agree with each other: -400
    // and 400 give a width of 800 and a centre of 0.
    void Stage(double left, double right, double bottom)
    {
        Game::SetGlobal(VAR(ROOM_LEFT), left);
        Game::SetGlobal(VAR(ROOM_RIGHT), right);
        Game::SetGlobal(VAR(ROOM_WIDTH), right - left);
        Game::SetGlobal(VAR(ROOM_CENTER_X), (left + right) / 2);
        Game::SetGlobal(VAR(ROOM_BOTTOM), bottom);
    }
    // The visible stage as the controller works it out from the view of the previous End Step.
    void Visible(double left, double right, double bottom)
    {
        // Set by hand because the tests run only the camera's step between changes. For a view
        // from -480 to 480 they pass -479 and 478, just inside its edges.
        Game::SetGlobal(VAR(STAGE_LEFT), left);
        Game::SetGlobal(VAR(STAGE_RIGHT), right);
        Game::SetGlobal(VAR(STAGE_BOTTOM), bottom);
    }
    // Element 0 is the port of view 0. Width and height matter by their ratio, which gives the
    // height of a view cut down to a narrow stage.
    void Port(double width, double height)
    {
        Game::SetAt(m_Camera, VAR(view_wport), 0, width);
        Game::SetAt(m_Camera, VAR(view_hport), 0, height);
    }
    // The player's monster at x 100, inside the point's view of -380 to 580.
    CInstance* MonsterInTheView()
    {
        // The view is written to the point and not to m_Camera, because the point's own step is
        // what decides whether the monster is in sight. The right edge is -380 + 960 = 580.
        CInstance* monster = Create(Object::obj_monster_001, 100, 0);
        Game::SetGlobal(VAR(ID_PLAYER), monster->m_ID);
        Game::SetAt(m_Point, VAR(view_xview), 0, -380);
        Game::SetAt(m_Point, VAR(view_wview), 0, 960);
        Game::Set(m_Point, VAR(x_offset), 0);
        Game::Set(m_Point, VAR(y_offset), 0);
        return monster;
    }
    // The view variables are arrays with one element for each view; this reads view 0 of the
    // camera.
    double View(const VariableSlotRecord& v) { return Game::GetAt(m_Camera, v, 0).Real(); }

    // Both are made anew in SetUp for each test. A test that destroys one of them must not use its
    // pointer afterwards.
    CInstance* m_Camera = nullptr;
    CInstance* m_Point = nullptr;
};

TEST_F(GameCamera, ViewIsClampedToTheStageAndRounded)
{
    // The first group of numbers goes in, the last is expected. Past the right edge, 3500 - 480 =
    // 3020 is held at 3600 - 960 = 2640. Below the ground, 600 - 320 = 280 is held at 742.4 - 640
    // = 102.4, rounded to 102. Zoomed by 1.5 the view is 1440 by 960, so 10.6 - 720 = -709.4
    // becomes -709 and 20.2 - 480 = -459.8 becomes -460.
    struct Case
    {
        const char* what;
        double pointX, pointY, zoom;
        double visibleLeft, visibleRight, visibleBottom;
        double xview, yview, wview, hview;
    };
    // The village of the game: -3600 to 3600, bottom 819.2; RULER_TINY 76.8.
    const Case cases[] = {
        {"inside the stage", 0, 0, 1, -479, 478, 318, -480, -320, 960, 640},
        {"past the right edge", 3500, 0, 1, 3021, 3979, 318, 2640, -320, 960, 640},
        {"past the left edge", -3500, 0, 1, -3979, -3021, 318, -3600, -320, 960, 640},
        {"below the ground margin", 0, 600, 1, -479, 478, 918, -480, 102, 960, 640},
        {"zoomed out and rounded", 10.6, 20.2, 1.5, -700, 700, 400, -709, -460, 1440, 960},
    };
    Port(1280, 720);
    Stage(-3600, 3600, 819.2);
    // The cases share one camera, so each sets the point, the zoom and the visible stage again
    // before the step and takes nothing over from the case before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Point->m_X = static_cast<float>(c.pointX);
        m_Point->m_Y = static_cast<float>(c.pointY);
        Game::Set(m_Camera, VAR(zoom_target), c.zoom);
        Visible(c.visibleLeft, c.visibleRight, c.visibleBottom);
        vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
        EXPECT_EQ(View(VAR(view_xview)), c.xview);
        EXPECT_EQ(View(VAR(view_yview)), c.yview);
        EXPECT_EQ(View(VAR(view_wview)), c.wview);
        EXPECT_EQ(View(VAR(view_hview)), c.hview);
    }
}

TEST_F(GameCamera, StageNarrowerThanTheViewIsShownWholeWithThePortsAspect)
{
    Port(1280, 720);
    // The stage is 800 wide against a default view of 960, so no position could keep the view
    // between both edges. The view shrinks to 800 instead, and its height follows the port: 800 *
    // 720 / 1280 = 450.
    Stage(-400, 400, 819.2);
    Visible(-479, 478, 318);
    vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
    EXPECT_EQ(m_Camera->m_X, 0) << "the camera stands at the stage's centre";
    EXPECT_EQ(View(VAR(view_xview)), -400);
    EXPECT_EQ(View(VAR(view_wview)), 800);
    EXPECT_EQ(View(VAR(view_hview)), 450);
}

TEST_F(GameCamera, PortWithoutWidthLeavesTheViewSize)
{
    // A width of 0 gives no aspect to work out a height from, so the view keeps 960 by 640. Its
    // left edge still stands at the stage's left, -400, and the view reaches past the right edge
    // at 400.
    Port(0, 720);
    Stage(-400, 400, 819.2);
    Visible(-479, 478, 318);
    vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
    EXPECT_EQ(View(VAR(view_wview)), 960);
    EXPECT_EQ(View(VAR(view_hview)), 640);
    EXPECT_EQ(View(VAR(view_xview)), -400);
}

TEST_F(GameCamera, PausedViewStandsStillWhileTheParallaxRuns)
{
    Port(1280, 720);
    Stage(-3600, 3600, 819.2);
    Visible(-479, 478, 318);
    CInstance* clouds = Create(Object::obj_bg_cloud_draw_001, 100, 0);
    CInstance* trees = Create(Object::obj_bg_trees_draw_001, 100, 0);
    // With the last position at 0 and the point at 50, the step sees a move of exactly 50. The
    // clouds take all of it, 100 to 150, and the trees a tenth, 100 to 105.
    Game::Set(m_Camera, VAR(x_last), 0);
    m_Point->m_X = 50;
    vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
    EXPECT_EQ(View(VAR(view_xview)), -430);
    EXPECT_FLOAT_EQ(clouds->m_X, 150);
    EXPECT_FLOAT_EQ(trees->m_X, 105);

    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // The point moves on by 200 while the view stays at -430, so the clouds go from 150 to 350.
    m_Point->m_X = 250;
    vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
    EXPECT_EQ(View(VAR(view_xview)), -430) << "the view is not recomputed while paused";
    EXPECT_FLOAT_EQ(clouds->m_X, 350) << "the layers still follow the point";

    // The visible right of 3700 lies beyond the stage's 3600, which stops the layers although the
    // point moves another 50.
    Visible(3000, 3700, 318);
    m_Point->m_X = 300;
    vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
    EXPECT_FLOAT_EQ(clouds->m_X, 350) << "no parallax while the view reaches past an edge";
}

TEST_F(GameCamera, PanLandsOnItsGoalAndFollowsWhenTheTargetGoes)
{
    CInstance* royal = Create(Object::obj_king_001, 1000, -200);
    Game::Set(m_Point, VAR(my_target), royal->m_ID);
    Game::Set(m_Point, VAR(x_offset), 0);
    Game::Set(m_Point, VAR(y_offset), 0);
    Game::Set(m_Point, VAR(fsm_state), "MOVE TO TARGET [INI]");
    vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
    // Counts the call above, which took the pan from its INI state. The limit of 40 lies over the
    // 32 allowed, so a pan that is too slow fails the check below and one that never lands cannot
    // hang the test.
    int32_t steps = 1;
    while (steps < 40 && Game::StateIs(Game::Get(m_Point, VAR(fsm_state)), "MOVE TO TARGET [EXE]"))
    {
        vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
        ++steps;
    }
    EXPECT_LE(steps, 32) << "a pan lands within 32 steps";
    EXPECT_TRUE(Game::StateIs(Game::Get(m_Point, VAR(fsm_state)), "FOLLOW TARGET [EXE]"));
    EXPECT_EQ(m_Point->m_X, 1000);
    EXPECT_EQ(m_Point->m_Y, -200);

    // A target destroyed mid-pan ends the move where the point stands.
    Game::Set(m_Point, VAR(fsm_state), "MOVE TO TARGET [INI]");
    // No instance has this id, which stands for a target that went away. The first step must give
    // up the pan, and the second, already following, must leave the point at 1000 too.
    Game::Set(m_Point, VAR(my_target), 999999);
    vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
    EXPECT_TRUE(Game::StateIs(Game::Get(m_Point, VAR(fsm_state)), "FOLLOW TARGET [EXE]"));
    vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
    EXPECT_EQ(m_Point->m_X, 1000);
}

// A pan makes the monster untouchable while it is out of the view and touchable again inside it; once the
// stage's end has made it untouchable for the closing, a pan still under way (a royal's arrival, given up
// from the pause) leaves it so, where the monster could be hit again while the closing line showed.
TEST_F(GameCamera, PanDuringTheStagesEndLeavesTheMonsterUntouchable)
{
    CInstance* monster = MonsterInTheView();
    CInstance* royal = Create(Object::obj_king_001, 3000, 0);
    // The order of the two passes matters: the obj_ENDGAME made in the second stays in the room,
    // so the pass in play has to come first.
    for (const bool ending : {false, true})
    {
        SCOPED_TRACE(ending ? "during the stage's end" : "in play");
        if (ending)
        {
            ASSERT_NE(Create(Object::obj_ENDGAME), nullptr);
        }
        Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        // Starting from 1 lets the result tell the two apart: 0 means the pan made the monster
        // touchable, 1 that it left the value alone.
        Game::Set(monster, VAR(is_invincible), 1);
        Game::Set(m_Point, VAR(my_target), royal->m_ID);
        Game::Set(m_Point, VAR(fsm_state), "MOVE TO TARGET [INI]");
        vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
        EXPECT_EQ(Game::GetReal(monster, VAR(is_invincible)), ending ? 1 : 0) << "the monster is in the view";
    }
}

// The pan's hold on the monster's untouchability is its own: a monster raging while the view pans keeps the
// rage's, where a pan that found it in the view made it touchable for the rest of the rage.
TEST_F(GameCamera, PanLeavesARagingMonsterUntouchable)
{
    CInstance* monster = MonsterInTheView();
    CInstance* royal = Create(Object::obj_king_001, 3000, 0);
    // The view runs from -380 to 580, so x 100 is inside and x 2000 outside. Only the idle monster
    // inside it becomes touchable; outside, both states expect 1.
    struct Case
    {
        const char* attack;
        double x;
        double expected;
    } cases[] = {{"RAGE [EXE]", 100, 1}, {"IDLE [EXE]", 100, 0}, {"RAGE [EXE]", 2000, 1}, {"IDLE [EXE]", 2000, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attack) + " at x " + std::to_string(c.x));
        Game::Set(monster, VAR(fsm_attack), c.attack);
        Game::Set(monster, VAR(x), c.x);
        Game::Set(monster, VAR(is_invincible), 1);
        // The pan is started over for each case, since the step before has already taken the point
        // out of its INI state.
        Game::Set(m_Point, VAR(my_target), royal->m_ID);
        Game::Set(m_Point, VAR(fsm_state), "MOVE TO TARGET [INI]");
        vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
        EXPECT_EQ(Game::GetReal(monster, VAR(is_invincible)), c.expected);
    }
}

TEST_F(GameCamera, SpawnStepMakesItsPointOverThePlayerAndWaitsWhilePaused)
{
    extern void vtl_Object_obj_camera_Step_0(CInstance*, CInstance*);
    // A fresh camera is needed here because SetUp has already moved m_Camera past its spawn state.
    // An obj_king_001 serves as the player: the step finds its target through ID_PLAYER.
    CInstance* camera = Create(Object::obj_camera, 5, 5);
    CInstance* monster = Create(Object::obj_king_001, 300, 400);
    Game::SetGlobal(VAR(ID_PLAYER), monster->m_ID);
    Game::SetGlobal(VAR(ROOM_CENTER_X), 10);
    Game::SetGlobal(VAR(ROOM_CENTER_Y), -20);
    Game::SetGlobal(VAR(RULER_TINY), 40);

    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    vtl_Object_obj_camera_Step_0(camera, camera);
    EXPECT_TRUE(Game::StateIs(Game::Get(camera, VAR(fsm_state)), "SPAWN [INI]")) << "nothing while paused";
    // Until it has spawned, the camera is its own target.
    EXPECT_EQ(Game::GetReal(camera, VAR(my_target)), camera->m_ID);

    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    vtl_Object_obj_camera_Step_0(camera, camera);
    EXPECT_TRUE(Game::StateIs(Game::Get(camera, VAR(fsm_state)), "IDLE [EXE]"));
    EXPECT_EQ(Game::GetReal(camera, VAR(has_spawned)), 1);
    EXPECT_EQ(Game::GetReal(camera, VAR(zoom_target)), 1);
    EXPECT_EQ(Game::GetReal(camera, VAR(zoom_default_wview)), 960);
    EXPECT_EQ(Game::GetReal(camera, VAR(zoom_default_hview)), 640);
    EXPECT_TRUE(camera->m_Visible) << "its flash is drawn from now on";
    EXPECT_EQ(Game::GetReal(camera, VAR(is_flashing)), 1) << "the opening flash";
    // The new point is known only through this global, and the camera's my_target must name the
    // same instance.
    const double pointId = Game::GetGlobalReal(VAR(ID_CAMERA_TARGET));
    EXPECT_NE(pointId, m_Point->m_ID) << "a new point replaces the one left over";
    CInstance* point = FindInstance(static_cast<int32_t>(pointId));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(Game::GetReal(camera, VAR(my_target)), pointId);
    // The point is made at the room's centre, not at the player; only its own first step takes it
    // there.
    EXPECT_EQ(point->m_X, 10);
    EXPECT_EQ(point->m_Y, -20);
    EXPECT_EQ(Game::GetReal(point, VAR(my_target)), monster->m_ID);
    EXPECT_EQ(Game::GetReal(point, VAR(x_offset)), 0);
    EXPECT_EQ(Game::GetReal(point, VAR(y_offset)), -70) << "the view centre sits above the player";

    // The point's first step follows the player at its offset.
    vtl_Object_obj_camera_target_001_Step_0(point, point);
    EXPECT_TRUE(Game::StateIs(Game::Get(point, VAR(fsm_state)), "FOLLOW TARGET [EXE]"));
    // The player stands at 300, 400, and the offsets of 0 and -70 put the point at 300, 330.
    EXPECT_EQ(point->m_X, 300);
    EXPECT_EQ(point->m_Y, 330);
}

TEST_F(GameCamera, LockedPointFollowsOnlyAcross)
{
    CInstance* royal = Create(Object::obj_king_001, 100, 50);
    Game::SetGlobal(VAR(ID_CAMERA), m_Camera->m_ID);
    Game::Set(m_Point, VAR(my_target), royal->m_ID);
    Game::Set(m_Point, VAR(x_offset), 5);
    Game::Set(m_Point, VAR(y_offset), -30);
    Game::Set(m_Point, VAR(fsm_state), "LOCK Y [EXE]");
    // A height that neither the target nor its offset would give: following down as well would set
    // -900 - 30 = -930. Across, the point goes to 400 + 5 = 405.
    m_Point->m_Y = 7;
    royal->m_X = 400;
    royal->m_Y = -900;
    vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
    EXPECT_EQ(m_Point->m_X, 405);
    EXPECT_EQ(m_Point->m_Y, 7) << "a jump does not move the view up";
    // The value -4 names no camera. The target moves to 800, so a point that still followed would
    // stand at 805.
    Game::SetGlobal(VAR(ID_CAMERA), -4);
    royal->m_X = 800;
    vtl_Object_obj_camera_target_001_Step_0(m_Point, m_Point);
    EXPECT_EQ(m_Point->m_X, 405) << "without a camera the point stays";
}

TEST_F(GameCamera, LayersStandStillOnceThePointIsGone)
{
    Port(1280, 720);
    Stage(-3600, 3600, 819.2);
    Visible(-479, 478, 318);
    CInstance* clouds = Create(Object::obj_bg_cloud_draw_001, 100, 0);
    CInstance* mountains = Create(Object::obj_bg_mountain_draw_001, 100, 0);
    // The first step again sees a move of 50, which takes the clouds to 150 and the mountains, at
    // 0.7 of it, to 135.
    Game::Set(m_Camera, VAR(x_last), 0);
    m_Point->m_X = 50;
    vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
    ASSERT_FLOAT_EQ(clouds->m_X, 150);
    // From here the camera's target names no instance. Were the last move of 50 kept, the three
    // steps below would carry the clouds on to 300.
    Game::Call(BUILTIN(instance_destroy), m_Point, m_Point);
    for (int32_t i = 0; i < 3; ++i)
        vtl_Object_obj_camera_Step_2(m_Camera, m_Camera);
    EXPECT_EQ(Game::GetReal(m_Camera, VAR(x_dif)), 0);
    EXPECT_FLOAT_EQ(clouds->m_X, 150) << "no scroll at the last step's speed";
    EXPECT_FLOAT_EQ(mountains->m_X, 135);
}
