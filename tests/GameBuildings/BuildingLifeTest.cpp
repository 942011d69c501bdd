// What every building shares: how a hit leans and shakes it, how its smoke and fire grow as its health falls,
// and a ruin that no blow reaches.
#include "tests/GameBuildings/BuildingsWorld.h"

#include "game/entities/EntityKinds.h"
#include "tests/fixtures/ErrorReport.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Game;

class BuildingLifeTest : public BuildingsWorld
{
protected:
    double Tiny() { return Global(VAR(RULER_TINY)); }
};

TEST_F(BuildingLifeTest, AHitShakesTheBuildingByItsDamage)
{
    struct Case
    {
        double damage;
        double damageMod;
        double growth; // (ceil(damage / 10) / damageMod / 4 + 1) cubed
        double duration;
    };
    for (const Case& c : {Case{4, 1, 1.953125, 5}, Case{20, 1, 3.375, 10}, Case{49, 1, 11.390625, 15},
                          Case{49, 2, 4.291015625, 15}})
    {
        RecordScript(Script::scr_shake_exe, "scr_shake_exe");
        SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), c.damageMod);
        CInstance* house = Raise(Object::obj_house_001, 100);
        Step(house);
        ClearLog();
        Strike(house, c.damage);
        Step(house);
        const std::vector<Recorded> shakes = Calls("scr_shake_exe");
        ASSERT_EQ(shakes.size(), 1u) << c.damage;
        double amount = Tiny() * 0.02 * c.growth;
        amount *= std::clamp(amount, 4.0, 6.0);
        EXPECT_NEAR(shakes[0].Real(0), amount, 1e-9) << c.damage << " " << c.damageMod;
        EXPECT_EQ(shakes[0].Real(1), c.duration) << c.damage;
        EXPECT_NEAR(Real(house, VAR(shake_amount_min)), Tiny() * 0.1, 1e-9);
        EXPECT_NEAR(Real(house, VAR(shake_amount_max)), Tiny() * 2, 1e-9);
        EXPECT_EQ(Real(house, VAR(shake_duration_min)), 5);
        EXPECT_EQ(Real(house, VAR(shake_duration_max)), 25);
    }
}

TEST_F(BuildingLifeTest, AHitLeansTheBuildingTwiceAsHardWhileTheMonsterRampages)
{
    struct Case
    {
        double rampaging;
        double unit;
    };
    for (const Case& c : {Case{0, 0.25}, Case{1, 0.5}})
    {
        Set(Monster(0), VAR(is_rampaging), c.rampaging);
        CInstance* barracks = Raise(Object::obj_barracks_001, 100);
        Step(barracks);
        Strike(barracks, 10);
        Step(barracks);
        // The impulse is 1 to 6 units either way; the same step leans the building by it and damps it.
        const double lean = Real(barracks, VAR(draw_image_angle));
        const double units = std::fabs(lean) / c.unit;
        EXPECT_TRUE(units >= 1 && units <= 6 && units == std::round(units)) << lean;
        EXPECT_DOUBLE_EQ(Real(barracks, VAR(image_angle_mod)), 0.75 * lean);
        Step(barracks);
        EXPECT_DOUBLE_EQ(Real(barracks, VAR(draw_image_angle)), 1.75 * lean);
    }
}

TEST_F(BuildingLifeTest, ALeanAtThirtyDegreesGrowsNoFurther)
{
    struct Case
    {
        double lean;
        bool grows;
    };
    for (const Case& c : {Case{30, false}, Case{-30, false}, Case{35, false}, Case{29.5, true}, Case{-29.5, true}})
    {
        Monster(0);
        CInstance* tower = Raise(Object::obj_tower_001, 100);
        Step(tower);
        Set(tower, VAR(draw_image_angle), c.lean);
        Strike(tower, 10);
        Step(tower, 3);
        EXPECT_EQ(Real(tower, VAR(draw_image_angle)) != c.lean, c.grows) << c.lean;
    }
}

TEST_F(BuildingLifeTest, SmokeAndFireThickenAsHealthFalls)
{
    struct Case
    {
        int32_t object;
        double health;
        bool burning;
        double smokeInit, smokeFreq;
        double burnInit, burnFreq;
        double sizeMin, sizeMax, glowMin, glowMax;
    };
    const Case cases[] = {
        // Smoke alone: the sizes are the smoke's.
        {Object::obj_house_001, 100, false, 1100, 0.5, 0, 0, 0.51, 1.515, -1, -1},
        {Object::obj_house_001, 0, false, 300, 0.5, 0, 0, 0.61, 1.665, -1, -1},
        {Object::obj_wall_001, 10, false, 250, 3.5, 0, 0, 0.57, 1.605, -1, -1},
        // Fire too: the smoke comes faster and the sizes are the fire's.
        {Object::obj_house_001, 30, true, 80, 8, 4, 8, 0.25, 0.58, 1.16, 1.45},
        {Object::obj_house_001, 0, true, 60, 1, 30, 1, 0.2, 0.5, 1, 1.25},
        {Object::obj_wall_001, 25, true, 110, 1, 11, 1, 0.075, 0.51, 1.02, 1.275},
    };
    for (const Case& c : cases)
    {
        RecordScript(Script::scr_part_smoking_exe, "scr_part_smoking_exe");
        RecordScript(Script::scr_part_burning_exe, "scr_part_burning_exe");
        CInstance* building = Raise(c.object, 100);
        Step(building);
        ClearLog();
        Set(building, VAR(num_health), c.health);
        Set(building, VAR(is_smoking), 1);
        Set(building, VAR(is_burning), c.burning ? 1 : 0);
        Step(building);
        const std::string what = std::to_string(c.object) + " at " + std::to_string(c.health);
        EXPECT_EQ(Calls("scr_part_smoking_exe").size(), 1u) << what;
        EXPECT_EQ(Calls("scr_part_burning_exe").size(), c.burning ? 1u : 0u) << what;
        EXPECT_NEAR(Real(building, VAR(timer_is_smoking_init)), c.smokeInit, 1e-9) << what;
        EXPECT_NEAR(Real(building, VAR(timer_is_smoking_freq)), c.smokeFreq, 1e-9) << what;
        if (c.burning)
        {
            EXPECT_NEAR(Real(building, VAR(timer_is_burning_init)), c.burnInit, 1e-9) << what;
            EXPECT_NEAR(Real(building, VAR(timer_is_burning_freq)), c.burnFreq, 1e-9) << what;
            EXPECT_NEAR(Real(building, VAR(part_fx_size_min_glow)), c.glowMin, 1e-9) << what;
            EXPECT_NEAR(Real(building, VAR(part_fx_size_max_glow)), c.glowMax, 1e-9) << what;
        }
        EXPECT_NEAR(Real(building, VAR(part_fx_size_min)), c.sizeMin, 1e-9) << what;
        EXPECT_NEAR(Real(building, VAR(part_fx_size_max)), c.sizeMax, 1e-9) << what;
        const double w = Real(building, VAR(bbox_right)) - Real(building, VAR(bbox_left));
        const double h = Real(building, VAR(bbox_bottom)) - Real(building, VAR(bbox_top));
        EXPECT_NEAR(Real(building, VAR(part_fx_region_left)), 100 - 0.5 * w, 1e-6) << what;
        EXPECT_NEAR(Real(building, VAR(part_fx_region_bottom)), Real(building, VAR(y)) + 0.25 * h, 1e-6) << what;
    }
}

// The stage's closing pass sends every standing building into its death without a hit; the ruin it leaves,
// standing or faded, is passed over by the monster's blows as one brought down by hits is, so the pass, which
// runs on for several steps, never kills it twice.
TEST_F(BuildingLifeTest, ARuinOfTheStageEndIsPassedOverByTheMonsterAndDiesOnce)
{
    struct Case
    {
        int32_t object;
        int32_t row;
        double destroyed; // toward the stage's goal
    };
    // Late in the stage: no peasants are let out to stand under the blow.
    Set(m_Engine, VAR(timer_gameplay), 34);
    for (const Case& c : {Case{Object::obj_house_001, 0, 1}, Case{Object::obj_barracks_001, 6, 1},
                          Case{Object::obj_tower_001, 14, 1}, Case{Object::obj_turret_001, 4, 0},
                          Case{Object::obj_wall_001, 7, 0}})
    {
        SCOPED_TRACE(c.object);
        SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
        SetGlobal(VAR(BUILDINGS_DESTROYED_GOAL), 100);
        CInstance* building = Raise(c.object, 100);
        Step(building);
        SetCell(c.row, 3, 3);
        CInstance* monster = Monster(100);
        const double health = Real(building, VAR(num_health));
        Set(building, VAR(fsm_state), "DIE [INI]");
        Step(building);
        ASSERT_EQ(Text(building, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Real(building, VAR(is_invincible)), 1);
        Run(monster, Script::scr_attack_exe,
            {0, -1000, 200, 1000, Object::obj_playerCanHit, 10, "BEING HIT", "PHYSICAL"});
        EXPECT_EQ(Real(monster, VAR(is_hitting)), 0);
        EXPECT_EQ(Text(building, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Real(building, VAR(num_health)), health);
        SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        Step(building, 3);
        EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), c.destroyed);
        EXPECT_EQ(Cell(c.row, 3), 2);
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        for (CInstance* gone : {building, monster})
            Call(BUILTIN(instance_destroy), gone, gone);
    }
}

TEST_F(BuildingLifeTest, ARuinBroughtDownByTheStageEndIsNotHitAndCountedAgain)
{
    struct Case
    {
        int32_t object;
        int32_t row;
        double destroyed; // what its death adds to the stage's count
    };
    const Case cases[] = {{Object::obj_house_001, 0, 1},  {Object::obj_barracks_001, 6, 1},
                          {Object::obj_tower_001, 14, 1}, {Object::obj_turret_001, 4, 0},
                          {Object::obj_wall_001, 7, 0},   {Object::obj_floorspike_001, 8, 0}};
    CInstance* fire = Monster(-1000);
    Set(fire, VAR(can_attack), 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
        CInstance* building = Raise(c.object, 100);
        Step(building);
        SetCell(c.row, 3, 5);
        SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        Step(building, 3);
        ASSERT_EQ(Text(building, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Cell(c.row, 3), 4);
        // Flames still on the ground reach the ruin.
        const double x = Real(building, VAR(x));
        const double y = Real(building, VAR(y));
        CallScriptWith(Script::scr_attack_exe, fire, fire,
                       {x - 50, y - 50, x + 50, y + 1, Object::obj_playerCanHit, 1000, "BEING HIT", "FIRE"});
        EXPECT_EQ(Text(building, VAR(fsm_state)), "DIE [EXE]");
        Step(building, 5);
        EXPECT_EQ(Cell(c.row, 3), 4) << "the ruin died a second time";
        EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), c.destroyed);
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        if (Alive(building)) Call(BUILTIN(instance_destroy), building, building);
    }
}

TEST_F(BuildingLifeTest, ABuildingThatMeetsTheStageEndBeforeItsStartUpStartsUpAndThenDies)
{
    struct Case
    {
        int32_t object;
        int32_t row;
        double counted; // its live count once it has died, from 5 (a wall and a spike count themselves)
        double destroyed;
    };
    const Case cases[] = {{Object::obj_house_001, 0, 4, 1},  {Object::obj_barracks_001, 6, 4, 1},
                          {Object::obj_tower_001, 14, 4, 1}, {Object::obj_turret_001, 4, 4, 0},
                          {Object::obj_wall_001, 7, 5, 0},   {Object::obj_floorspike_001, 8, 5, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
        SetCell(c.row, 3, 5);
        // Made in the step the game was paused, and the stage ran out before its first Step.
        CInstance* building = Create(c.object, 100, kGround);
        Set(building, VAR(my_slot), 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        Step(building, 2);
        EXPECT_EQ(Text(building, VAR(fsm_state)), "SPAWN [INI]");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        Step(building);
        EXPECT_EQ(Real(building, VAR(has_spawned)), 1);
        EXPECT_EQ(Text(building, VAR(fsm_state)), "DIE [INI]");
        Step(building);
        EXPECT_TRUE(StateHolds(building, VAR(fsm_state), "DIE"));
        EXPECT_EQ(Cell(c.row, 3), c.counted);
        EXPECT_EQ(Global(VAR(BUILDINGS_DESTROYED)), c.destroyed);
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        if (Alive(building)) Call(BUILTIN(instance_destroy), building, building);
    }
}

// The graphics options, opened from the pause menu, rebuild every skeleton at the new scale.
TEST_F(BuildingLifeTest, AChangeOfGraphicsScaleLeavesARuinRuinedAndADamagedBuildingDamaged)
{
    Monster(-1000);
    CInstance* ruin = Raise(Object::obj_house_001, 100);
    Step(ruin);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(ruin, 3);
    SetGlobal(VAR(GAMEPLAY_ENDING), 0);
    CInstance* tower = Raise(Object::obj_tower_001, 600);
    Step(tower);
    Strike(tower, 200);
    for (int i = 0; i < 200 && !StateIs(Get(tower, VAR(fsm_state)), "IDLE [EXE]"); ++i)
        Step(tower);
    ASSERT_EQ(Animation(ruin), "destroyed_001");
    ASSERT_EQ(Animation(tower), "damaged_001");
    Set(ruin, VAR(image_index), 3);
    for (double size : {25, 50})
    {
        SCOPED_TRACE(size);
        SetGlobal(VAR(ASSET_TYPE), size);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        for (CInstance* building : {ruin, tower})
        {
            Set(building, VAR(change_graphics_scale), 1);
            Step(building);
        }
        EXPECT_EQ(Animation(ruin), "destroyed_001");
        EXPECT_EQ(Real(ruin, VAR(image_index)), 3);
        EXPECT_EQ(Animation(tower), "damaged_001");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    }
}

// A stage counter that holds a text cannot be counted on: a fall at zero health and a death report the
// language's operator error and leave the text, where it was read as 0 and counted on from there.
TEST_F(BuildingLifeTest, ACounterThatHoldsATextIsReportedAndLeftAsItIs)
{
    RecordScript(Script::scr_achievement_set, "scr_achievement_set");
    RecordScript(Script::scr_achievement_get, "scr_achievement_get", 0);
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house);
    CaughtErrors caught;
    SetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), "many");
    Strike(house, 100);
    Step(house);
    EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
    EXPECT_STREQ(GetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS)).Text(), "many");
    EXPECT_TRUE(Calls("scr_achievement_set").empty());

    caught.Reset();
    for (int i = 0; i < 200 && !StateIs(Get(house, VAR(fsm_state)), "DIE [INI]"); ++i)
        Step(house);
    ASSERT_EQ(Text(house, VAR(fsm_state)), "DIE [INI]");
    SetGlobal(VAR(BUILDINGS_DESTROYED), "some");
    Step(house);
    EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
    EXPECT_STREQ(GetGlobal(VAR(BUILDINGS_DESTROYED)).Text(), "some");
}

// A live count in the spawn table that holds a text cannot be counted on: the start-up of a floor spike or a
// building site reports the language's operator error and keeps the text, and so does a death counting off,
// silently, where the text was read as 0 and overwritten.
TEST_F(BuildingLifeTest, ALiveCountThatHoldsATextIsReportedAndKept)
{
    const auto kept = [](int32_t row)
    {
        const Value cell = GetGlobalAt(VAR(ENTITIES_ARRAY), row, 3);
        return std::string(cell.Text() != nullptr ? cell.Text() : "<not a text>");
    };
    {
        CaughtErrors caught;
        SetGlobalAt(VAR(ENTITIES_ARRAY), 8, 3, "many");
        CInstance* spike = Create(Object::obj_floorspike_001, 0, 0);
        Step(spike);
        EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
        EXPECT_EQ(kept(8), "many");
        EXPECT_EQ(Real(spike, VAR(has_spawned)), 1);
    }
    {
        CaughtErrors caught;
        SetGlobalAt(VAR(ENTITIES_ARRAY), 0, 3, "many");
        CInstance* site = Create(Object::obj_construction_001, 300, kGround);
        Set(site, VAR(my_type), "SPR_CONSTRUCTION_HOUSE_001");
        Step(site);
        EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
        EXPECT_EQ(kept(0), "many");
    }
    RecordScript(Script::scr_achievement_set, "scr_achievement_set");
    RecordScript(Script::scr_achievement_get, "scr_achievement_get", 0);
    CInstance* house = Raise(Object::obj_house_001, 100);
    Step(house);
    SetGlobalAt(VAR(ENTITIES_ARRAY), 0, 3, "many");
    Fixture::ForgetLastError();
    Set(house, VAR(fsm_state), "DIE [INI]");
    Step(house);
    EXPECT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_TRUE(Fixture::Reported(""));
    EXPECT_EQ(kept(0), "many");
}
