// The spawn table a stage starts from and the spawner that reads it: count-downs, switches, limits, the
// placement zones and the props that keep off buildings.
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Checks the two scripts behind spawning: the one that fills the global table and the one that
// takes a kind's row number and works on that row. The first fixture runs the fill script inside
// its tests, while the second runs it in its set-up and then fixes the room, the view and the
// absence of a monster, so placements have known coordinates. Tests write single cells, queue the
// random draws in the order the scripts consume them, call the spawner, and read back cells and
// instances. A queue in the wrong order changes both the period and the place.
class SpawnTable : public StageWorld
{
};

// Columns as read here: 0 object, 1 name, 2 switch, 3 number alive, 4 limit, 5 count-down, 6 and 7
// the bounds of the draw, 8 its factor, 9 a cell that starts at 0. A first count-down is draw
// times factor, so the 7 queued first gives the houses 7 x 100 = 700. Peasants have bounds and a
// factor but start at 0 without a draw.
TEST_F(SpawnTable, EveryRowStartsWithItsKindSwitchesLimitsAndFirstCountDown)
{
    // Countdown draws for the rows that have one, in row order.
    QueueRolls({7, 5, 10, 6, 0, 3, 10, 1, 2, 4, 8});
    Run(Script::scr_gameplay_spawn_init);
    // This is the index of the last row, not the number of rows: the table has sixteen, 0 to 15.
    EXPECT_EQ(Global(VAR(NUM_ENTITIES)), 15);
    const struct
    {
        const char* name;
        int32_t object;
        double on, limit, countdown, low, high, factor;
    } rows[] = {
        {"Houses", Object::obj_house_001, 0, 80, 700, 5, 10, 100},
        {"Peasants", Object::obj_peasant_001, 0, 80, 0, 5, 10, 100},
        {"Knights", Object::obj_knight_001, 0, 40, 5000, 5, 10, 1000},
        {"Archers", Object::obj_archer_001, 0, 40, 10000, 5, 10, 1000},
        {"Turrets", Object::obj_turret_001, 0, 20, 0, 0, 0, 0},
        {"Catapults", Object::obj_catapult_001, 0, 10, 6000, 5, 10, 1000},
        {"Barracks", Object::obj_barracks_001, 0, 20, 0, 0, 0, 0},
        {"Walls", Object::obj_wall_001, 0, 4, 0, 0, 0, 0},
        {"Floor Spikes", Object::obj_floorspike_001, 0, 4, 0, 0, 10, 1000},
        {"Lancers", Object::obj_lancer_001, 0, 10, 3000, 0, 10, 1000},
        {"Ballistas", Object::obj_ballista_001, 0, 5, 10000, 0, 10, 1000},
        {"Riders", Object::obj_rider_001, 0, 4, 1000, 0, 10, 1000},
        {"Wizards", Object::obj_wizard_001, 0, 10, 2000, 0, 10, 1000},
        {"Priestesses", Object::obj_priestess_001, 0, 2, 4000, 0, 10, 1000},
        {"Towers", Object::obj_tower_001, 0, 20, 0, 0, 0, 0},
        {"Misc", Object::obj_misc_001, 1, 100, 8, 5, 10, 1},
    };
    int32_t row = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Cell(row, 0), r.object);
        EXPECT_EQ(Text(GetGlobalAt(VAR(ENTITIES_ARRAY), At(row, 1))), r.name);
        EXPECT_EQ(Cell(row, 2), r.on);
        EXPECT_EQ(Cell(row, 3), 0);
        EXPECT_EQ(Cell(row, 4), r.limit);
        EXPECT_EQ(Cell(row, 5), r.countdown);
        EXPECT_EQ(Cell(row, 6), r.low);
        EXPECT_EQ(Cell(row, 7), r.high);
        EXPECT_EQ(Cell(row, 8), r.factor);
        EXPECT_EQ(Cell(row, 9), 0);
        ++row;
    }
    EXPECT_TRUE(s_Rolls.empty()) << "one draw per row with a count-down";
}

// Nothing is queued, so the draws come from the real generator and can only be checked by range: 5
// to 10 times 1000 gives 5000 to 10000. Twenty passes give a draw outside the bounds more chances
// to show. The stale factor of 2 in row 2 must not survive, or its count-down would fall to 20 at
// most.
TEST_F(SpawnTable, RefillingOverwritesWhatTheLastStageLeftAndDrawsInItsBounds)
{
    Run(Script::scr_gameplay_spawn_init);
    SetCell(2, 2, 1);
    SetCell(2, 3, 17);
    SetCell(2, 8, 2);
    SetCell(4, 9, 1);
    for (int32_t pass = 0; pass < 20; ++pass)
    {
        Run(Script::scr_gameplay_spawn_init);
        EXPECT_EQ(Cell(2, 2), 0);
        EXPECT_EQ(Cell(2, 3), 0);
        EXPECT_EQ(Cell(2, 8), 1000);
        EXPECT_EQ(Cell(4, 9), 0);
        for (int32_t row : {2, 3, 5})
        {
            EXPECT_GE(Cell(row, 5), 5000);
            EXPECT_LE(Cell(row, 5), 10000);
        }
        EXPECT_GE(Cell(15, 5), 5);
        EXPECT_LE(Cell(15, 5), 10);
        EXPECT_GE(Cell(8, 5), 0);
        EXPECT_LE(Cell(8, 5), 10000);
    }
}

class Spawner : public StageWorld
{
protected:
    // The view runs from -500 to 500 and the room from -3600 to 3600, so the four placement edges
    // are distinct and a wrong zone shows in the x alone. The table must be filled before a test
    // changes its cells.
    void SetUp() override
    {
        StageWorld::SetUp();
        Run(Script::scr_gameplay_spawn_init);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        SetGlobal(VAR(ROOM_LEFT), -3600);
        SetGlobal(VAR(ROOM_RIGHT), 3600);
        SetGlobal(VAR(ROOM_GROUND), 507);
        SetAt(m_pSelf, VAR(view_xview), 0, -500);
        SetAt(m_pSelf, VAR(view_wview), 0, 1000);
        SetGlobal(VAR(ID_PLAYER), TARGET_NOONE);
    }
};

TEST_F(Spawner, AKindWithCountDownKAttemptsOnCallKPlusOneAndRestartsItsPeriod)
{
    SetCell(15, 5, 3);
    // The three calls take the count-down from 3 to 0 without an attempt; the fourth finds 0 and
    // attempts.
    for (int32_t i = 0; i < 3; ++i)
        Run(Script::scr_entity_spawn, {15});
    EXPECT_EQ(Cell(15, 5), 0);
    EXPECT_EQ(Count(Object::obj_misc_001), 0);
    QueueRolls({7, 95}); // the period's multiplier, then the placement roll
    Run(Script::scr_entity_spawn, {15});
    EXPECT_EQ(Cell(15, 5), 7) << "7 x the props' factor 1";
    ASSERT_EQ(Count(Object::obj_misc_001), 1);
    EXPECT_FLOAT_EQ(Instances(Object::obj_misc_001)[0]->m_X, 3600 + Global(VAR(RULER_TINY)));
    EXPECT_EQ(GetReal(m_pSelf, VAR(which_entity)), 15);
    EXPECT_EQ(GetReal(m_pSelf, VAR(spawn_object)), 95);
}

// Two calls bring 2 down to 0 and the other three leave it there, so it neither goes negative nor
// restarts while the switch is off. Once on, the draw of 5 times the factor 2 gives the new period
// of 10, and the roll of 30 places the knight.
TEST_F(Spawner, ASwitchedOffKindCountsDownToZeroAndAttemptsOnTheFirstCallAfterItIsSwitchedOn)
{
    SetCell(2, 5, 2);
    for (int32_t i = 0; i < 5; ++i)
        Run(Script::scr_entity_spawn, {2});
    EXPECT_EQ(Cell(2, 5), 0);
    EXPECT_EQ(Count(Object::obj_knight_001), 0);
    SetCell(2, 2, 1);
    SetCell(2, 8, 2);
    QueueRolls({5, 30});
    Run(Script::scr_entity_spawn, {2});
    EXPECT_EQ(Cell(2, 5), 10);
    ASSERT_EQ(Count(Object::obj_knight_001), 1);
}

// Rolls 0 to 9 mean the left room edge, 11 to 49 the left view edge, 51 to 89 the right view edge
// and 91 to 100 the right room edge, each one tiny outside. Rolls of 10, 50 and 90 fall between
// the zones and make nothing.
TEST_F(Spawner, EachPlacementRollFindsItsZoneAndTheThreeBoundariesNone)
{
    const double tiny = Global(VAR(RULER_TINY));
    const struct
    {
        double roll;
        bool made;
        double x;
    } rolls[] = {{0, true, -3600 - tiny}, {9, true, -3600 - tiny}, {10, false, 0},       {11, true, -500 - tiny},
                 {49, true, -500 - tiny}, {50, false, 0},          {51, true, 500 + tiny}, {89, true, 500 + tiny},
                 {90, false, 0},          {91, true, 3600 + tiny}, {100, true, 3600 + tiny}};
    SetCell(1, 2, 1);
    for (const auto& r : rolls)
    {
        SCOPED_TRACE(r.roll);
        SetCell(1, 5, 0);
        QueueRolls({6, r.roll});
        const int32_t before = Count(Object::obj_peasant_001);
        Run(Script::scr_entity_spawn, {1});
        EXPECT_EQ(Cell(1, 5), 600) << "the period restarts whatever the roll";
        const std::vector<CInstance*> peasants = Instances(Object::obj_peasant_001);
        ASSERT_EQ(static_cast<int32_t>(peasants.size()), before + (r.made ? 1 : 0));
        if (!r.made) continue;
        CInstance* made = peasants.back();
        // Picks the highest id as the newcomer, so the check doesn't depend on the order in which
        // instances are listed.
        for (CInstance* p : peasants)
            if (p->m_ID > made->m_ID) made = p;
        EXPECT_FLOAT_EQ(made->m_X, r.x);
        EXPECT_FLOAT_EQ(made->m_Y, 507);
    }
}

TEST_F(Spawner, AFullKindAndAGameOverMakeNothing)
{
    SetCell(3, 2, 1);
    SetCell(3, 5, 0);
    // The count in column 3 is raised to the limit of 40 by hand; no archers need to exist for the
    // kind to be full.
    SetCell(3, 3, 40);
    QueueRolls({8, 95});
    Run(Script::scr_entity_spawn, {3});
    EXPECT_EQ(Cell(3, 5), 8000) << "the count-down still restarts";
    EXPECT_EQ(Count(Object::obj_archer_001), 0);
    EXPECT_EQ(s_Rolls.size(), 1u) << "no placement roll for a full kind";

    s_Rolls.clear();
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    // After a game over even the count-down stands still, unlike a full or switched-off kind,
    // whose count-down still runs.
    for (int32_t kind : {1, 2, 3, 15})
    {
        const double before = Cell(kind, 5);
        Run(Script::scr_entity_spawn, {kind});
        EXPECT_EQ(Cell(kind, 5), before) << kind;
    }
}

TEST_F(Spawner, AWeakMonsterBeforeItsFirstRampageEndNowAndThenGetsAPeasantAtTheViewEdge)
{
    CInstance* player = MakePlayer(0, 0);
    ASSERT_NE(player, nullptr);
    Set(player, VAR(has_spawned), 1);
    Set(player, VAR(first_rampage_end), 0);
    Set(player, VAR(num_health), 10);
    Set(player, VAR(num_health_max), 1000);
    SetCell(1, 2, 1);
    SetCell(2, 2, 1);
    const double tiny = Global(VAR(RULER_TINY));
    // Peasants: placement 5 (left stage edge), the one-in-101 draw hits, choose gives 51.
    SetCell(1, 5, 0);
    // In order: the period, the placement, the rare draw that hits on 0, and the choice that
    // replaces the placement. The final 51 moves the peasant from the left room edge to the right
    // view edge.
    QueueRolls({5, 5, 0, 51});
    Run(Script::scr_entity_spawn, {1});
    ASSERT_EQ(Count(Object::obj_peasant_001), 1);
    EXPECT_FLOAT_EQ(Instances(Object::obj_peasant_001)[0]->m_X, 500 + tiny);
    // Knights keep their roll.
    SetCell(2, 5, 0);
    QueueRolls({5, 5, 0, 51});
    Run(Script::scr_entity_spawn, {2});
    ASSERT_EQ(Count(Object::obj_knight_001), 1);
    EXPECT_FLOAT_EQ(Instances(Object::obj_knight_001)[0]->m_X, -3600 - tiny);
    // Three of the four rolls are gone, so a knight also takes the rare draw; just the replacement
    // is kept for peasants.
    EXPECT_EQ(s_Rolls.size(), 1u) << "no choice made for knights";
    s_Rolls.clear();
    // A healthy monster or one past its first rampage changes nothing.
    for (const auto& [health, ended] : {std::pair{600.0, 0.0}, std::pair{10.0, 1.0}})
    {
        Set(player, VAR(num_health), health);
        Set(player, VAR(first_rampage_end), ended);
        SetCell(1, 5, 0);
        QueueRolls({5, 5, 0, 51});
        const int32_t before = Count(Object::obj_peasant_001);
        Run(Script::scr_entity_spawn, {1});
        ASSERT_EQ(Count(Object::obj_peasant_001), before + 1);
        CInstance* newest = nullptr;
        for (CInstance* p : Instances(Object::obj_peasant_001))
            if (newest == nullptr || p->m_ID > newest->m_ID) newest = p;
        EXPECT_FLOAT_EQ(newest->m_X, -3600 - tiny);
        // What is left in the queue must go, or the next round would take it as its period draw.
        s_Rolls.clear();
    }
}

TEST_F(Spawner, APropIsNotDroppedOnABuilding)
{
    const double tiny = Global(VAR(RULER_TINY));
    CInstance* house = Create(Object::obj_house_001, -3600 - tiny, 500);
    ASSERT_NE(house, nullptr);
    house->SetSpriteIndex(Sprite::spr_debris_wood_25);
    SetCell(15, 5, 0);
    // Placement 3 picks the left room edge, where the house stands. The attempt is lost but the
    // period still restarts at 5 x 1.
    QueueRolls({5, 3});
    Run(Script::scr_entity_spawn, {15});
    EXPECT_EQ(Count(Object::obj_misc_001), 0);
    EXPECT_EQ(Cell(15, 5), 5);
    SetCell(15, 5, 0);
    QueueRolls({5, 97});
    Run(Script::scr_entity_spawn, {15});
    EXPECT_EQ(Count(Object::obj_misc_001), 1) << "the other edge is free";
}
