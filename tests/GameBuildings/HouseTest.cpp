// A house as the player meets it: raised on its slot, letting out peasants, knocked about, and left as a
// ruin that counts toward the stage's goal.
#include "tests/GameBuildings/BuildingsWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

using namespace Game;

// Raises houses on a slot, steps them by hand and reads back their state, counters and the
// peasants they made. A blow takes a house from idle through the hit state and, once it lands,
// either back to idle or on to \"DIE [INI]\"; the death's effects need one more step, which
// reaches \"DIE [EXE]\". Cells 3 and 4 of row 1 hold the peasant count and its cap, and must be
// set before the house takes its idle steps. Random results are checked by range.
class HouseTest : public BuildingsWorld
{
protected:
    // Hits the house and steps it until it is back on the ground (or dead).
    void KnockDown(CInstance* house, double damage)
    {
        // The first step has to come before the loop, since the state turns to the hit state only
        // there and the loop would otherwise end at once. The bound of 200 keeps a house that
        // never lands from hanging the test. A killed house is handed back in \"DIE [INI]\", with
        // its death still to run.
        Strike(house, damage);
        Step(house);
        for (int i = 0; i < 200 && StateIs(Get(house, VAR(fsm_state)), "BEING HIT [EXE]"); ++i)
            Step(house);
    }
};

TEST_F(HouseTest, StandsUpWithTheHealthOfAHouse)
{
    CInstance* house = Raise(Object::obj_house_001, 100);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "IDLE [INI]");
    EXPECT_EQ(Real(house, VAR(num_health)), 100);
    EXPECT_EQ(Real(house, VAR(num_health_max)), 100);
    EXPECT_EQ(Animation(house), "idle_001");
    EXPECT_EQ(Real(house, VAR(has_spawned)), 1);
}

TEST_F(HouseTest, LetsOutItsFirstPeasantInTheEleventhIdleStep)
{
    // 25 peasants out of 100 is enough for the ordinary pace; the next test uses 19, which is not.
    SetCell(1, 3, 25);
    SetCell(1, 4, 100);
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house, 10);
    EXPECT_EQ(Count(Object::obj_peasant_001), 0);
    Step(house);
    EXPECT_EQ(Count(Object::obj_peasant_001), 1);
    const double timer = Real(house, VAR(timer_spawn_peasant));
    // The new delay is random, so only its grid is checked: a multiple of 500 from 500 to 5000.
    EXPECT_TRUE(timer >= 500 && timer <= 5000 && std::fmod(timer, 500) == 0) << timer;
    EXPECT_TRUE(Calls("show_debug_message").empty());
}

TEST_F(HouseTest, RepopulatesQuicklyWhenFewPeasantsAreLeft)
{
    SetCell(1, 3, 19);
    SetCell(1, 4, 100);
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house, 11);
    EXPECT_EQ(Count(Object::obj_peasant_001), 1);
    const double timer = Real(house, VAR(timer_spawn_peasant));
    // The same grid a hundred times shorter, 5 to 50 in steps of 5, which is how the emergency
    // shows in the timer.
    EXPECT_TRUE(timer >= 5 && timer <= 50 && std::fmod(timer, 5) == 0) << timer;
    ASSERT_EQ(Calls("show_debug_message").size(), 1u);
    EXPECT_EQ(Calls("show_debug_message")[0].Text(0), "EMERGENCY REPOPULATION!");
}

TEST_F(HouseTest, LetsNoPeasantOutAtTheCap)
{
    // Count and cap are equal, the first value at which no more may come out.
    SetCell(1, 3, 30);
    SetCell(1, 4, 30);
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house, 12);
    EXPECT_EQ(Count(Object::obj_peasant_001), 0);
    // The timer is set again even though nobody came out. It restarts at 500 or more on the
    // eleventh step, and the twelfth takes one off, hence 499.
    EXPECT_GE(Real(house, VAR(timer_spawn_peasant)), 499);
}

TEST_F(HouseTest, AHitHouseHopsLandsAndShowsDamageFromHalfItsHealth)
{
    Monster(0);
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house);
    // Leaves 51 of 100, one point above half, so the undamaged animation must still show. The blow
    // of 1 further down reaches exactly 50 and switches it.
    Strike(house, 49);
    Step(house);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "BEING HIT [EXE]");
    EXPECT_EQ(Real(house, VAR(is_invincible)), 1);
    EXPECT_EQ(Real(house, VAR(is_smoking)), 1);
    EXPECT_NE(Real(house, VAR(image_angle_mod)), 0);
    EXPECT_EQ(Animation(house), "idle_001");
    for (int i = 0; i < 200 && StateIs(Get(house, VAR(fsm_state)), "BEING HIT [EXE]"); ++i)
        Step(house);
    // Back as soon as it landed, long before the hundred steps run out.
    EXPECT_EQ(Text(house, VAR(fsm_state)), "IDLE [INI]");
    // More than half of the abort time is left, which shows that landing ended the state and not
    // the timeout.
    EXPECT_GT(Real(house, VAR(timer_state_being_hit_abort)), 50);
    // Protection has to end with the landing, or the second blow below would not count.
    EXPECT_EQ(Real(house, VAR(is_invincible)), 0);
    // The lean outlives the hit: the house stays crooked after it is back on the ground.
    EXPECT_NE(Real(house, VAR(draw_image_angle)), 0);

    KnockDown(house, 1);
    EXPECT_EQ(Real(house, VAR(num_health)), 50);
    EXPECT_EQ(Animation(house), "damaged_001");
}

TEST_F(HouseTest, ADestroyedHouseCountsLetsPeasantsFleeAndStaysAsARuin)
{
    SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
    SetGlobal(VAR(BUILDINGS_DESTROYED_GOAL), 100);
    SetCell(0, 3, 3);
    CInstance* tile = Run_Room->CreateInstance(100, kGround, Object::obj_fg_001);
    // The same slot number the house is raised on below; this is how the fall finds the tile whose
    // building delay it restarts, from 0 to 600.
    Set(tile, VAR(my_slot), 2);
    Set(tile, VAR(timer_can_build), 0);
    Set(tile, VAR(timer_can_build_init), 600);
    // The recorded stat reads 6, so both the personal and the global one are expected to be stored
    // as 7.
    Record(BUILTIN(steam_get_stat_int), "steam_get_stat_int", 6);
    CInstance* house = Raise(Object::obj_house_001, 100, 2);
    Step(house);
    KnockDown(house, 100);
    ASSERT_EQ(Text(house, VAR(fsm_state)), "DIE [INI]");
    Step(house);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), 1);
    EXPECT_EQ(Cell(0, 3), 2);
    EXPECT_EQ(Real(tile, VAR(timer_can_build)), 600);
    const int32_t peasants = Count(Object::obj_peasant_001);
    // The number that flee is random, so only its bounds are fixed.
    EXPECT_GE(peasants, 11);
    EXPECT_LE(peasants, 21);
    EXPECT_EQ(Animation(house), "destroyed_001");
    ASSERT_EQ(Count(Object::obj_gib_text), 1);
    CInstance* text = FindInstance(ToIndex(Call(BUILTIN(instance_find), m_pSelf, m_pSelf, {Object::obj_gib_text, 0}).Real()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(text, VAR(my_text)), "1/100");
    EXPECT_EQ(Text(text, VAR(fsm_state)), "BUILDING COUNT [INIT]");
    bool stat = false, global = false;
    // The stats may have been stored in any order and among others, so the loop looks for both
    // names and remembers each find.
    for (const auto& [name, value] : g_Fake.stats)
    {
        stat = stat || (name == "STAT_BUILDINGS_DESTROYED" && value == 7);
        global = global || (name == "GLOBAL_STAT_BUILDINGS_DESTROYED" && value == 7);
    }
    EXPECT_TRUE(stat && global);

    // Fifty more steps must neither remove the ruin nor run its death again, which would raise the
    // count to 2.
    Step(house, 50);
    EXPECT_TRUE(Alive(house));
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Real(house, VAR(is_invincible)), 1);
    EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), 1);
}

// A fall whose peasants cannot be made (the runner reports each) lets none of their start-up fall on the ruin:
// it gets no spawn protection, whose end would make it open to blows and to dying and being counted again.
TEST_F(HouseTest, ARuinWhosePeasantsCannotBeMadeStaysOutOfReach)
{
    SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
    SetGlobal(VAR(BUILDINGS_DESTROYED_GOAL), 100);
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house);
    KnockDown(house, 100);
    ASSERT_EQ(Text(house, VAR(fsm_state)), "DIE [INI]");
    // Kept from before the death step, to show afterwards that this step did not touch the ruin's
    // own protection timer.
    const double invincibleFor = Real(house, VAR(timer_invincible));
    CObject* peasant = FindObject(Object::obj_peasant_001);
    ASSERT_NE(peasant, nullptr);
    // Takes the object out of the map but keeps the object itself, because the same pointer is
    // inserted again below.
    g_pObjectMap->Delete(Object::obj_peasant_001, HASH_KEEP_VALUE);
    Fixture::ForgetLastError();
    Step(house);
    // Put back right after the one step and ahead of the checks, so that nothing later runs
    // without the peasant object.
    g_pObjectMap->Insert(Object::obj_peasant_001, peasant);
    EXPECT_TRUE(Fixture::Reported("Creating instance for non-existing object: " +
                                  std::to_string(Object::obj_peasant_001)));
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Real(house, VAR(timer_invincible)), invincibleFor);
    Step(house, 40);
    EXPECT_EQ(Real(house, VAR(is_invincible)), 1);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), 1);
}

TEST_F(HouseTest, LateInTheStageADestroyedHouseLetsNoPeasantsOut)
{
    Set(m_Engine, VAR(timer_gameplay), 34);
    CInstance* house = Raise(Object::obj_house_001, 100);
    // Struck straight after being raised, long before an eleventh idle step, so a count of 0
    // speaks for the fall alone.
    KnockDown(house, 100);
    Step(house);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Count(Object::obj_peasant_001), 0);
}

TEST_F(HouseTest, TheStageEndBringsEveryStandingHouseDown)
{
    SetGlobal(VAR(BUILDINGS_DESTROYED), 4);
    CInstance* house = Raise(Object::obj_house_001, 100);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    // No blow is struck: the ending flag alone moves the house to its death, which then runs on
    // the following step.
    Step(house);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [INI]");
    Step(house);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    Step(house, 3);
    // From 4 to 5 although three more steps have passed, so the fall is counted once.
    EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), 5);
}

TEST_F(HouseTest, WhilePausedAHouseKeepsItsTimerAndState)
{
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house, 3);
    const double timer = Real(house, VAR(timer_spawn_peasant));
    // Both flags are set together after three live steps, to separate what a pause holds back from
    // what it lets through.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(house, 20);
    EXPECT_EQ(Real(house, VAR(timer_spawn_peasant)), timer);
    // The ending rule belongs to the tail, which runs while paused; the death itself waits for the game.
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [INI]");
    EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), 0);
}

TEST_F(HouseTest, ABuildingFarBelowTheRoomIsRemoved)
{
    CInstance* house = Raise(Object::obj_house_001, 100);
    Set(house, VAR(y), 1.6 * 512 + 513);
    // Set before the step to show that the removal does not wait for the pause to end.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(house);
    EXPECT_FALSE(Alive(house));
}
