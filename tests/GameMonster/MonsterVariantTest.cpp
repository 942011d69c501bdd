// The two earlier copies of the monster: their creation, spawn and walk, the freeze they shake off, the
// egg they lay (in a pause, or at once), the older copy's critical stages, and their red screens.
#include "tests/GameMonster/MonsterVariantWorld.h"

#include "game/entities/EntityKinds.h"

#include <gtest/gtest.h>

using namespace Game;

void vtl_Object_obj_monster_001_OLD_Draw_64(CInstance*, CInstance*);

TEST_F(MonsterVariants, CreationDiffersInTheHitMeterAndTheSpawnSetsBothUpToWalk)
{
    EXPECT_EQ(Text(m_Flightless, VAR(fsm_state)), "SPAWN [INI]");
    EXPECT_EQ(Real(m_Flightless, VAR(timer_is_hit)), 1000);
    EXPECT_EQ(Real(m_Flightless, VAR(num_hp)), 500);
    EXPECT_EQ(Real(m_Old, VAR(timer_is_hit)), 5) << "kept from the component reset";
    EXPECT_EQ(Real(m_Flightless, VAR(gib_text_controls)), -4);
    EXPECT_EQ(Real(m_Old, VAR(visible)), 0);

    StepBoth();
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        EXPECT_EQ(Real(monster, VAR(has_spawned)), 1);
        EXPECT_EQ(Text(monster, VAR(fsm_state)), "WALK [EXE]");
        EXPECT_EQ(Real(monster, VAR(num_health_cost_dash)), 5);
        EXPECT_EQ(Real(monster, VAR(timer_max_init)), 500);
        EXPECT_EQ(Real(monster, VAR(timer_show_controls)), 999) << "counted once in the spawn step";
        EXPECT_EQ(Text(monster, VAR(fsm_anim)), "IDLE [EXE]");
    }
    EXPECT_EQ(Real(m_Old, VAR(timer_is_hit)), 0);
    EXPECT_EQ(Real(m_Flightless, VAR(timer_is_hit)), 1000);

    Hold("RIGHT");
    StepBoth(20);
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        EXPECT_GT(Real(monster, VAR(x)), kStartX);
        EXPECT_EQ(Text(monster, VAR(fsm_anim)), "WALK [EXE]");
    }
}

TEST_F(MonsterVariants, AFreezeEndsSoonerForAStrugglingMonster)
{
    StepBoth();
    for (const bool struggle : {false, true})
    {
        Set(m_Flightless, VAR(timer_is_frozen), 10);
        Set(m_Flightless, VAR(frozen_image_speed_default), 10);
        int steps = 0;
        do
        {
            if (struggle) Press("ACTION1");
            StepOne(m_Flightless);
            ++steps;
        } while (Real(m_Flightless, VAR(timer_is_frozen)) > 0 && steps < 50);
        EXPECT_EQ(steps, struggle ? 1 : 9) << struggle;
        EXPECT_EQ(Global(VAR(INPUT_ACTION1_HELD)), 0);
        EXPECT_EQ(Real(m_Flightless, VAR(image_speed_default)), 10);
        EXPECT_EQ(Text(m_Flightless, VAR(fsm_state)), "WALK [EXE]") << "back through idle in the same step";
        ReleaseAll();
    }
}

TEST_F(MonsterVariants, TheFlightlessCopyLaysInAPauseAndTheOlderOneAtOnce)
{
    StepBoth();
    SetGlobal(VAR(ID_PLAYER), m_Flightless->m_ID);
    SetGlobal(VAR(GAMEPLAY_SCORE), 200);
    StepOne(m_Flightless);
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "BLANK PAUSE [INI]");
    EXPECT_EQ(Real(m_Flightless, VAR(GAMEPLAY_SCORE_next_egg)), 800);
    EXPECT_EQ(Count(Object::obj_egg_001), 0);

    // The pause plays the egg animation and drops the egg at its frame 390.
    Set(m_Flightless, VAR(x), Global(VAR(ROOM_RIGHT)) - 10);
    CallScript(Script::scr_face_exe, m_Flightless, m_Flightless, {-1});
    StepOne(m_Flightless);
    EXPECT_EQ(Real(m_Flightless, VAR(is_facing)), 1) << "turned away from the edge";
    Set(m_Flightless, VAR(image_index), 390);
    StepOne(m_Flightless);
    EXPECT_EQ(Count(Object::obj_egg_001), 1);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
    SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");

    StepOne(m_Old);
    EXPECT_EQ(Count(Object::obj_egg_001), 2) << "the older copy lays without a pause";
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "GAMEPLAY [EXE]");
    EXPECT_EQ(Real(m_Old, VAR(GAMEPLAY_SCORE_next_egg)), 800);
}

TEST_F(MonsterVariants, AStarvingOlderCopyUnderAttackLosesItsCriticalStagesAndTheGame)
{
    StepBoth();
    Set(m_Old, VAR(num_health), 0);
    int steps = 0;
    while (!Global(VAR(GAMEPLAY_GAMEOVER)) && steps < 1000)
    {
        Set(m_Old, VAR(is_hit), 1);
        Set(m_Old, VAR(timer_is_being_hit), 200);
        StepOne(m_Old);
        ++steps;
        if (steps == 100)
        {
            EXPECT_EQ(Real(m_Old, VAR(num_critical)), 3) << "a stage goes after each hundred steps";
        }
    }
    EXPECT_EQ(steps, 4 * 100);
    EXPECT_EQ(Real(m_Old, VAR(num_critical)), 0);

    // Health back calms it again.
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
    Set(m_Old, VAR(num_health), 10);
    StepOne(m_Old);
    EXPECT_EQ(Real(m_Old, VAR(num_critical)), 4);
}

TEST_F(MonsterVariants, TheOlderCopysScreenReddensUnderPressure)
{
    StepBoth();
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Set(m_Old, VAR(timer_is_being_hit), 0);
    vtl_Object_obj_monster_001_OLD_Draw_64(m_Old, m_Old);
    EXPECT_TRUE(Calls("draw_set_alpha").empty());
    Set(m_Old, VAR(timer_is_being_hit), 200);
    vtl_Object_obj_monster_001_OLD_Draw_64(m_Old, m_Old);
    ASSERT_EQ(Calls("draw_set_alpha").size(), 2u);
    EXPECT_NEAR(Calls("draw_set_alpha")[0].Real(0), 0.5, 1e-12);
}
