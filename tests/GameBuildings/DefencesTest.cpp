// Walls and turrets as the player meets them: blocked, shot at, and seen fading when destroyed.
#include "tests/GameBuildings/BuildingsWorld.h"

#include "game/entities/EntityKinds.h"
#include "tests/fixtures/ErrorReport.h"

#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Game;

// Plays short encounters between a wall, floor spike or turret and a monster, and checks what each
// leaves behind. Tests place the instances, write the fields the step event reads, and step only
// the defence itself, so a monster stays where it was put unless the defence moves it. Count and
// FirstOf look at a whole kind, which is why tests that loop over cases destroy their instances
// before the next round. Speeds and distances are compared in units of RULER_TINY where they
// depend on the game's scale.
class DefencesTest : public BuildingsWorld
{
protected:
    static constexpr double kWallX = 1000;
    CInstance* m_Wall = nullptr;

    CInstance* Wall()
    {
        m_Wall = Raise(Object::obj_wall_001, kWallX, 3);
        // Raise has already run the start-up step, so a wall from here has two steps behind it
        // before a test touches it.
        Step(m_Wall);
        return m_Wall;
    }
    CInstance* FirstOf(int32_t object)
    {
        // Index 0 is simply the first instance of the kind, so callers first assert that there is
        // exactly one.
        return FindInstance(ToIndex(Call(BUILTIN(instance_find), m_pSelf, m_pSelf, {object, 0}).Real()));
    }
    double Tiny() { return Global(VAR(RULER_TINY)); }
};

TEST_F(DefencesTest, AWallPushesAWalkingMonsterBackTheWayItCame)
{
    struct Case
    {
        double from, speed;
    };
    // The monster comes from the left, from the right, and slowly from farther out: 70 away at a
    // speed of 0.5.
    for (const Case& c : {Case{kWallX - 40, 6}, Case{kWallX + 40, -6}, Case{kWallX - 70, 0.5}})
    {
        Wall();
        CInstance* monster = Monster(c.from, kGround);
        Set(monster, VAR(num_hspeed), c.speed);
        Set(monster, VAR(num_hspeed_target), c.speed);
        Step(m_Wall);
        const double x = Real(monster, VAR(x));
        // The position is rounded to a whole number first, and its distance from the wall must
        // then be strictly more than RULER_TINY.
        EXPECT_GT(std::fabs(std::nearbyint(x) - kWallX), Tiny()) << c.from;
        // Distance alone would also accept a monster thrown out on the far side. One that starts
        // at 960 has to end below 1000, one from 1040 must not.
        EXPECT_EQ(x < kWallX, c.from < kWallX) << c.from;
        EXPECT_EQ(Real(monster, VAR(num_hspeed)), 0);
        EXPECT_EQ(Real(monster, VAR(num_hspeed_target)), 0);
        Call(BUILTIN(instance_destroy), monster, monster);
        Call(BUILTIN(instance_destroy), m_Wall, m_Wall);
    }
}

TEST_F(DefencesTest, AMonsterOverTheTopOrJustOutOfReachPasses)
{
    Wall();
    const double top = Real(m_Wall, VAR(bbox_top));
    // The monster's y is level with the top edge of the wall's bounding box, so although it is
    // only 10 from the wall's middle it passes above.
    CInstance* monster = Monster(kWallX - 10, top);
    Set(monster, VAR(num_hspeed), 6);
    Step(m_Wall);
    EXPECT_EQ(Real(monster, VAR(x)), kWallX - 10);
    EXPECT_EQ(Real(monster, VAR(num_hspeed)), 6);
    Set(monster, VAR(y), kGround);
    // Rounding up keeps the distance at RULER_TINY or more in whole pixels; a ruler of 25.6, for
    // example, would give 26. The speed is still the 6 set above, so any push would show as a
    // change.
    Set(monster, VAR(x), kWallX - std::ceil(Tiny()));
    Step(m_Wall);
    EXPECT_EQ(Real(monster, VAR(num_hspeed)), 6);
}

TEST_F(DefencesTest, AStandingMonsterCannotBePushedAndIsReported)
{
    SetGlobal(VAR(DEBUG_MODE), 1);
    Wall();
    CInstance* monster = Monster(kWallX - 10, kGround);
    // A speed of 0 gives no direction to push back along, so the monster stays at 990 although it
    // is well within reach.
    Set(monster, VAR(num_hspeed), 0);
    Step(m_Wall);
    EXPECT_EQ(Real(monster, VAR(x)), kWallX - 10);
    bool told = false;
    // The whole log is searched because other messages may stand around this one. The text is
    // compared in full, with no space between the object's name and "in".
    for (const Recorded& call : Calls("show_debug_message"))
        told = told || call.Text(0) == "Had to bail on: Is obj_wall_001in ground?";
    EXPECT_TRUE(told);
}

TEST_F(DefencesTest, AReelingWallLetsTheMonsterThrough)
{
    Wall();
    // 5 damage leaves the wall 20 of its 25 health, so it reels and does not die. The step below
    // lets the hit begin before the monster arrives.
    Strike(m_Wall, 5);
    Step(m_Wall);
    CInstance* monster = Monster(kWallX - 10, kGround);
    Set(monster, VAR(num_hspeed), 6);
    // After these 50 steps ai_active is still 0, so the wall was reeling throughout and the
    // monster kept its speed.
    Step(m_Wall, 50);
    EXPECT_EQ(Real(monster, VAR(num_hspeed)), 6);
    EXPECT_EQ(Real(m_Wall, VAR(ai_active)), 0);
}

TEST_F(DefencesTest, ADestroyedWallFadesWithoutCountingAndFreesItsSlotAndItsFireGoesQuiet)
{
    SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
    CInstance* tile = Run_Room->CreateInstance(kWallX, kGround, Object::obj_fg_001);
    // The tile shares slot 3 with the wall. Its timer starts at 0, so the 900 found after the
    // wall's death can only have come from timer_can_build_init.
    Set(tile, VAR(my_slot), 3);
    Set(tile, VAR(timer_can_build), 0);
    Set(tile, VAR(timer_can_build_init), 900);
    // Read before the wall is raised, since the wall adds itself to this count when it starts.
    const double walls = Cell(7, 3);
    Wall();
    EXPECT_EQ(Cell(7, 3), walls + 1);
    EXPECT_EQ(Real(m_Wall, VAR(num_health)), 25);
    Set(m_Wall, VAR(num_health), 1);
    Strike(m_Wall, 1, true);
    Step(m_Wall);
    EXPECT_EQ(Real(m_Wall, VAR(is_burning)), 1);
    // The limit of 200 makes a wall that never dies fail the checks below instead of hanging the
    // test. The further step makes sure that the entry into death has run.
    for (int i = 0; i < 200 && !StateHolds(Get(m_Wall, VAR(fsm_state)), "DIE"); ++i)
        Step(m_Wall);
    Step(m_Wall);
    EXPECT_EQ(Text(m_Wall, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Real(m_Wall, VAR(is_burning)), 0);
    EXPECT_EQ(Real(m_Wall, VAR(is_smoking)), 0);
    EXPECT_EQ(Cell(7, 3), walls);
    EXPECT_EQ(Real(tile, VAR(timer_can_build)), 900);
    EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), 0);
    EXPECT_EQ(Count(Object::obj_peasant_001), 0);
    EXPECT_EQ(Animation(m_Wall), "destroyed_001");
    // Its fire is out, and its crackle with it.
    const Value crackle = Get(m_Wall, VAR(sfx_is_burning));
    // Without a voice that really started, the check that it is gone would pass and prove nothing.
    ASSERT_GE(crackle.Real(), 400000);
    Step(m_Wall, 30);
    EXPECT_FALSE(Call(BUILTIN(audio_exists), m_Wall, m_Wall, {crackle}).Truth());
    // The check above follows one voice; this one asks about the sound as a whole, so a second
    // crackle started along the way would show too.
    EXPECT_FALSE(Call(BUILTIN(audio_is_playing), m_Wall, m_Wall, {Sound::sfx_burning}).Truth());
}

// A floor spike that dies burning puts its fire out, and its looping crackle with it.
TEST_F(DefencesTest, ASpikeThatDiesBurningLeavesNoCrackleBehind)
{
    CInstance* spike = Create(Object::obj_floorspike_001, kWallX, 0);
    Step(spike);
    // Raising the flag is enough to light the fire: the next step starts the crackle, and its
    // voice is kept for the check after death.
    Set(spike, VAR(is_burning), 1);
    Step(spike);
    const Value crackle = Get(spike, VAR(sfx_is_burning));
    ASSERT_GE(crackle.Real(), 400000) << "the fire crackles";
    Set(spike, VAR(fsm_state), "DIE [INI]");
    Step(spike);
    EXPECT_EQ(Real(spike, VAR(is_burning)), 0);
    Step(spike, 30);
    EXPECT_FALSE(Call(BUILTIN(audio_exists), spike, spike, {crackle}).Truth());
    // The spike may already have removed itself during the 30 steps, in which case Step stopped
    // early.
    if (Alive(spike)) Call(BUILTIN(instance_destroy), spike, spike);
}

TEST_F(DefencesTest, ATurretShootsOneArrowAtAMonsterInReach)
{
    CInstance* monster = Monster(-300, kGround);
    CInstance* turret = Raise(Object::obj_turret_001, 0);
    EXPECT_EQ(Real(turret, VAR(num_health)), 20);
    int steps = 0;
    // The turret waits a random time, so the test steps until an arrow appears, and gives up after
    // 100 steps.
    while (Count(Object::obj_arrow_001) == 0 && steps < 100)
    {
        Step(turret);
        ++steps;
    }
    // The idle entry, 5 to 15 steps of waiting, the attack's entry and 14 steps of wind-up.
    EXPECT_GE(steps, 1 + 5 + 1 + 14);
    // The bounds come to 21 and 32 steps; the last 1 is slack beyond the phases named above.
    EXPECT_LE(steps, 1 + 15 + 1 + 14 + 1);
    ASSERT_EQ(Count(Object::obj_arrow_001), 1);
    CInstance* arrow = FirstOf(Object::obj_arrow_001);
    EXPECT_EQ(Real(arrow, VAR(my_target)), monster->m_ID);
    EXPECT_EQ(Real(arrow, VAR(num_attack)), 5);
    EXPECT_EQ(Real(arrow, VAR(is_facing)), -1);
    EXPECT_LT(Real(arrow, VAR(image_xscale)), 0);
    const double hspeed = Real(arrow, VAR(num_hspeed));
    // The target lies to the left, so the speed is negative: at least 0.09 and at most 0.15 of
    // RULER_TINY in size, with 1e-9 for rounding.
    EXPECT_LE(hspeed, -0.09 * Tiny() + 1e-9);
    EXPECT_GE(hspeed, -0.15 * Tiny() - 1e-9);
    EXPECT_LT(Real(arrow, VAR(num_vspeed)), 0);
    EXPECT_NEAR(Real(arrow, VAR(num_gravity)), 0.005 * Tiny(), 1e-9);
    // y grows downwards, so the arrow starts nine tenths of the turret's sprite height above the
    // ground.
    EXPECT_NEAR(Real(arrow, VAR(y)), -0.9 * Real(turret, VAR(sprite_height)) + kGround, 1e-6);
    // The arrow's own step is not run, so it cannot disappear and hide a second shot.
    Step(turret, 5);
    EXPECT_EQ(Count(Object::obj_arrow_001), 1);
}

TEST_F(DefencesTest, ATurretIgnoresATargetOutOfReach)
{
    Monster(3 * 512, kGround);
    CInstance* turret = Raise(Object::obj_turret_001, 0);
    // The monster is 1536 away. 60 steps are well beyond the 32 within which a turret with a
    // target in reach has shot.
    Step(turret, 60);
    EXPECT_EQ(Count(Object::obj_arrow_001), 0);
    EXPECT_EQ(Text(turret, VAR(fsm_state)), "IDLE [EXE]");
}

TEST_F(DefencesTest, ATurretPrefersTheNearestCandidate)
{
    CInstance* monster = Monster(400, kGround);
    CInstance* turret = Raise(Object::obj_turret_001, 0);
    // The baby appears after the turret's first step, and at 100 away is nearer than the monster
    // at 400, so the next step has to change the target. The later baby, at 600, must not draw it
    // away from the monster again.
    CInstance* baby = Run_Room->CreateInstance(-100, float(kGround), Object::obj_baby_001);
    Step(turret);
    EXPECT_EQ(Real(turret, VAR(my_target)), baby->m_ID);
    Call(BUILTIN(instance_destroy), baby, baby);
    Run_Room->CreateInstance(600, float(kGround), Object::obj_baby_001);
    Step(turret);
    EXPECT_EQ(Real(turret, VAR(my_target)), monster->m_ID);
}

TEST_F(DefencesTest, GameOverStopsTheTurretAiming)
{
    Monster(-100, kGround);
    CInstance* turret = Raise(Object::obj_turret_001, 0);
    // The flag goes up after the turret's first step, so a target it may already have chosen has
    // to be dropped as well: -4 means none.
    SetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE), 1);
    Step(turret, 60);
    EXPECT_EQ(Real(turret, VAR(my_target)), -4);
    EXPECT_EQ(Count(Object::obj_arrow_001), 0);
}

TEST_F(DefencesTest, AHitDuringTheWindUpCancelsTheShot)
{
    Monster(-100, kGround);
    CInstance* turret = Raise(Object::obj_turret_001, 0);
    for (int i = 0; i < 40 && !StateIs(Get(turret, VAR(fsm_state)), "ATTACK [EXE]"); ++i)
        Step(turret);
    ASSERT_EQ(Text(turret, VAR(fsm_state)), "ATTACK [EXE]");
    Strike(turret, 2);
    // 60 steps outlast the 14 of the wind-up, so a shot that was merely delayed would show, yet
    // they end within the hundred steps of reeling, hence the state expected below.
    Step(turret, 60);
    EXPECT_EQ(Count(Object::obj_arrow_001), 0);
    EXPECT_EQ(Text(turret, VAR(fsm_state)), "BEING HIT [EXE]");
}

TEST_F(DefencesTest, ATurretLobsSlowlyAtANearTargetAndFastAtAFarOne)
{
    struct Case
    {
        double monsterX;
        double hspeedTiny; // the arrow's horizontal speed in RULER_TINY units
        double vspeedTiny; // its vertical speed, or 0 where only the sign is fixed
    };
    // Targets 100, 120 and 0 away get the slow lob, the one 480 away the fast shot. A target
    // exactly at the turret's own x is shot at to the right.
    for (const Case& c : {Case{-100, -0.09, -0.09}, Case{120, 0.09, -0.09}, Case{0, 0.09, -0.09}, Case{-480, -0.15, 0}})
    {
        CInstance* monster = Monster(c.monsterX, kGround);
        CInstance* turret = Raise(Object::obj_turret_001, 0);
        for (int i = 0; i < 100 && Count(Object::obj_arrow_001) == 0; ++i)
            Step(turret);
        ASSERT_EQ(Count(Object::obj_arrow_001), 1) << c.monsterX;
        CInstance* arrow = FirstOf(Object::obj_arrow_001);
        EXPECT_NEAR(Real(arrow, VAR(num_hspeed)), c.hspeedTiny * Tiny(), 1e-9) << c.monsterX;
        if (c.vspeedTiny != 0)
        {
            EXPECT_NEAR(Real(arrow, VAR(num_vspeed)), c.vspeedTiny * Tiny(), 1e-9) << c.monsterX;
        }
        // An arrow nobody shot supplies the normal size, so the factor 1.25 holds at any asset
        // scale. It is made only after the real shot was counted and fetched, so the two cannot be
        // confused. A shot to the left has a negative image_xscale, hence the absolute value.
        CInstance* plain = Create(Object::obj_arrow_001, 0, 0);
        EXPECT_NEAR(std::fabs(Real(arrow, VAR(image_xscale))), 1.25 * Real(plain, VAR(image_xscale)), 1e-9);
        EXPECT_NEAR(Real(arrow, VAR(image_yscale)), 1.25 * Real(plain, VAR(image_yscale)), 1e-9);
        Call(BUILTIN(instance_destroy), plain, plain);
        Call(BUILTIN(instance_destroy), arrow, arrow);
        Call(BUILTIN(instance_destroy), turret, turret);
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(DefencesTest, ATurretDiesOnceWhenSweptAtTheStageEndOrHitToNothing)
{
    SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
    for (const bool swept : {true, false})
    {
        SCOPED_TRACE(swept ? "swept by the stage's end" : "hit to nothing");
        CInstance* monster = Monster(-100, kGround);
        CInstance* tile = Run_Room->CreateInstance(0, kGround, Object::obj_fg_001);
        Set(tile, VAR(my_slot), 3);
        Set(tile, VAR(timer_can_build), 0);
        Set(tile, VAR(timer_can_build_init), 900);
        CInstance* turret = Raise(Object::obj_turret_001, 0, 3);
        // Two live turrets, as their construction sites counted them.
        SetCell(4, 3, 2);
        Step(turret);
        if (swept)
            SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        else
        {
            Set(turret, VAR(num_health), 1);
            Strike(turret, 1);
        }
        for (int i = 0; i < 200 && !StateIs(Get(turret, VAR(fsm_state)), "DIE [EXE]"); ++i)
            Step(turret);
        ASSERT_EQ(Text(turret, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Cell(4, 3), 1);
        EXPECT_EQ(Real(tile, VAR(timer_can_build)), 900);
        // The slot counts down towards a rebuild; a second death would start it over.
        Set(tile, VAR(timer_can_build), 850);
        // In the swept round GAMEPLAY_ENDING is still 1 here, so each of these steps could send
        // the turret into death again. That would take the count below 1 and put the timer back
        // from 850 to 900.
        Step(turret, 60);
        EXPECT_EQ(Text(turret, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Cell(4, 3), 1) << "the dead turret was counted again";
        EXPECT_EQ(Real(tile, VAR(timer_can_build)), 850) << "the slot's rebuild count-down restarted";
        EXPECT_EQ(Count(Object::obj_arrow_001), 0) << "a dying turret shot";
        EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), 0) << "turrets are not counted among destroyed buildings";
        EXPECT_EQ(Animation(turret), "destroyed_001");
        // Lowered before the second round, in which the turret has to die from the hit alone.
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        for (CInstance* gone : {turret, tile, monster})
            Call(BUILTIN(instance_destroy), gone, gone);
    }
}

TEST_F(DefencesTest, AHitTurretAimsAgainOnlyOnTheHundredthStepAndLooksIdleAgain)
{
    Monster(-100, kGround);
    CInstance* turret = Raise(Object::obj_turret_001, 0);
    Step(turret);
    // The strike takes 9 down to 8: the turret survives, but with less than half its health, which
    // makes the idle look at the end worth checking.
    Set(turret, VAR(num_health), 9);
    Strike(turret, 1);
    Step(turret);
    ASSERT_EQ(Text(turret, VAR(fsm_state)), "BEING HIT [EXE]");
    // The step that took the hit counts as the first, so 99 more rounds of the loop bring the
    // total to 100.
    int steps = 1;
    for (; steps < 200 && StateIs(Get(turret, VAR(fsm_state)), "BEING HIT [EXE]"); ++steps)
    {
        EXPECT_EQ(Real(turret, VAR(ai_active)), 0) << "aiming on step " << steps << " after the hit";
        Step(turret);
    }
    EXPECT_EQ(steps, 100) << "steps of reeling";
    EXPECT_EQ(Text(turret, VAR(fsm_state)), "IDLE [INI]");
    // The hundredth step only sets the idle entry; this one runs it, and aiming is checked after
    // it.
    Step(turret);
    EXPECT_EQ(Text(turret, VAR(fsm_state)), "IDLE [EXE]");
    EXPECT_EQ(Real(turret, VAR(ai_active)), 1);
    EXPECT_EQ(Animation(turret), "idle_001") << "even with the health at 8 of 20";
}

TEST_F(DefencesTest, WhilePausedNeitherTheTurretsWaitNorItsWindUpRuns)
{
    struct Case
    {
        const char* state;
        // Refers to the field's slot record, so the same loop can read either timer.
        const VariableSlotRecord& timer;
    };
    for (const Case& c : {Case{"IDLE [EXE]", VAR(timer_ai)}, Case{"ATTACK [EXE]", VAR(timer_attack)}})
    {
        SCOPED_TRACE(c.state);
        CInstance* monster = Monster(-100, kGround);
        CInstance* turret = Raise(Object::obj_turret_001, 0);
        Step(turret);
        for (int i = 0; i < 40 && !StateIs(Get(turret, VAR(fsm_state)), c.state); ++i)
            Step(turret);
        ASSERT_EQ(Text(turret, VAR(fsm_state)), c.state);
        const double timer = Real(turret, c.timer);
        // A timer that had already run out could not show whether the pause holds it.
        ASSERT_GT(timer, 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        // 40 paused steps are more than the longest wait of 15 and the wind-up of 14 together, so
        // a timer that kept running would have run out.
        Step(turret, 40);
        EXPECT_EQ(Text(turret, VAR(fsm_state)), c.state);
        EXPECT_EQ(Real(turret, c.timer), timer);
        EXPECT_EQ(Count(Object::obj_arrow_001), 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        Step(turret);
        // Exactly one less: the paused steps are not made up for afterwards.
        EXPECT_EQ(Real(turret, c.timer), timer - 1);
        Call(BUILTIN(instance_destroy), turret, turret);
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

// The arrow of a shot that cannot be made (the runner reports it) takes none of the shot's values: the turret
// keeps its own size, facing, tilt, speeds and damage.
TEST_F(DefencesTest, AShotWhoseArrowCannotBeMadeLeavesTheTurretAsItWas)
{
    Monster(-100, kGround);
    CInstance* turret = Raise(Object::obj_turret_001, 0);
    for (int i = 0; i < 40 && !StateIs(Get(turret, VAR(fsm_state)), "ATTACK [EXE]"); ++i)
        Step(turret);
    ASSERT_EQ(Text(turret, VAR(fsm_state)), "ATTACK [EXE]");
    // With the wind-up over, the very next step is the one that shoots.
    Set(turret, VAR(timer_attack), 0);
    // Turret and arrow have fields of the same names. These are the ones a shot could change on
    // the turret if its values landed there for want of an arrow.
    const VariableSlotRecord* kept[] = {&VAR(image_xscale), &VAR(image_yscale), &VAR(image_angle), &VAR(num_hspeed),
                                        &VAR(num_vspeed),   &VAR(num_gravity),  &VAR(num_attack),  &VAR(is_facing),
                                        &VAR(my_target)};
    std::vector<double> before;
    for (const VariableSlotRecord* v : kept)
        before.push_back(Real(turret, *v));
    CObject* arrow = FindObject(Object::obj_arrow_001);
    ASSERT_NE(arrow, nullptr);
    // The object is only taken out of the map, not freed, because the same pointer goes back in
    // below.
    g_pObjectMap->Delete(Object::obj_arrow_001, HASH_KEEP_VALUE);
    // Clears earlier reports, so that the check below answers for this one step.
    Fixture::ForgetLastError();
    Step(turret);
    // Put back straight after the single step, before any check, so that nothing later runs
    // without the arrow's object.
    g_pObjectMap->Insert(Object::obj_arrow_001, arrow);
    EXPECT_TRUE(Fixture::Reported("Creating instance for non-existing object: " +
                                  std::to_string(Object::obj_arrow_001)));
    EXPECT_EQ(Count(Object::obj_arrow_001), 0);
    EXPECT_EQ(Real(turret, VAR(my_projectile)), -1);
    // Both lists are in the same order, so index i pairs a field with its earlier value, and a
    // failure prints the field's name.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Real(turret, *kept[i]), before[i]) << kept[i]->pName;
}
