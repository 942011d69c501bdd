// The rampage with its timer, music, overlay and drain; the egg thresholds and the pause they ask for; the
// reminder to eat and the controls help.
#include "tests/GameMonster/MonsterWorld.h"

#include "game/entities/EntityKinds.h"
#include "game/monster/Monster.h"

#include <gtest/gtest.h>

using namespace Game;

class MonsterUpkeep : public MonsterWorld
{
protected:
    void SetUp() override
    {
        MonsterWorld::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t script : {Script::scr_audio_pause, Script::scr_audio_resume, Script::scr_audio_stop})
            RecordScript(script, "audio");
        m_Camera = Create(Object::obj_camera, kStartX, kGround);
        Set(m_Camera, VAR(zoom_target), 1);
        // The shake component as the camera's spawn starts it.
        Run(m_Camera, Script::scr_shake_init, {1});
        SetGlobal(VAR(ID_CAMERA), m_Camera->m_ID);
        SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");
        SetGlobal(VAR(GAMEPLAY_SCORE), 0);
        Step();
    }
    int Played(int32_t sound)
    {
        int n = 0;
        for (const Recorded& call : Calls("scr_audio_play"))
            n += call.Real(0) == sound ? 1 : 0;
        return n;
    }

    CInstance* m_Camera = nullptr;
};

TEST_F(MonsterUpkeep, AFullMeterRampagesFiveHundredStepsAndDrainsTheMeter)
{
    Set(m_Monster, VAR(num_health), 1000);
    Set(m_Monster, VAR(num_health_max), 1000);
    Set(m_Monster, VAR(timer_max), Real(m_Monster, VAR(timer_max_init)));
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(first_rampage_start)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 998);
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 998);
    EXPECT_EQ(Count(Object::obj_fennQuill), 1) << "a fresh overlay";
    EXPECT_EQ(Real(m_Camera, VAR(is_shaking)), 1);

    Step(498);
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 2);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
    EXPECT_NEAR(Real(m_Monster, VAR(num_health)), 0, 1e-9);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(first_rampage_end)), 1);
    Step(10);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
}

TEST_F(MonsterUpkeep, TheEndOfTheStageEndsARampageInTheSameStep)
{
    Set(m_Monster, VAR(timer_max), 1000);
    Set(m_Monster, VAR(timer_is_frozen), 0);
    Step(3);
    ASSERT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 1);
    Create(Object::obj_ENDGAME);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), -1);
}

TEST_F(MonsterUpkeep, TheQuillParticlesKeepTheirSizeWhateverTheZoom)
{
    Record(BUILTIN(part_type_size), "part_type_size");
    Record(BUILTIN(part_type_scale), "part_type_scale");
    Set(m_Camera, VAR(has_spawned), 1);
    Set(m_Camera, VAR(zoom_target), 2);
    Set(m_Monster, VAR(fsm_action), "NONE");
    Step();
    ASSERT_EQ(Calls("part_type_size").size(), 1u);
    EXPECT_EQ(Calls("part_type_size")[0].Real(1), 8);
    EXPECT_EQ(Calls("part_type_size")[0].Real(2), 10);
    EXPECT_EQ(Calls("part_type_scale")[0].Real(1), 2);
    EXPECT_NEAR(Calls("part_type_scale")[0].Real(2), 0.2, 1e-12);

    ClearLog();
    Set(m_Camera, VAR(zoom_target), 0);
    Step();
    EXPECT_TRUE(Calls("part_type_size").empty()) << "no size for a zoom of 0";
}

TEST_F(MonsterUpkeep, EachPassedThresholdRaisesTheNextAndAsksForTheEggPause)
{
    SetGlobal(VAR(GAMEPLAY_SCORE), 1e9);
    for (const double next : {800.0, 3200.0, 12600.0, 49000.0})
    {
        ClearLog();
        Step();
        EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg)), next);
        EXPECT_EQ(Played(Sound::sfx_coin_collect_001), 1);
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "BLANK PAUSE [INI]");
        EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 1);
        EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(PAUSE_CONTROLS), 0);
        SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");
    }
    EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_last_egg)), 12600);

    // The factor stops at 1.1.
    Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg_mod), 1.105);
    Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg), 1000);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg)), 1200);
    EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg_mod)), 1.1);
}

TEST_F(MonsterUpkeep, ThePauseRequestDependsOnTheGroundAndTheGameState)
{
    struct Case
    {
        const char* what;
        double height;
        const char* game;
        double rovoro;
        const char* expected;
        double paused;
    };
    for (const Case& c : {Case{"exactly the threshold", 0, "GAMEPLAY [EXE]", 0, "BLANK PAUSE [INI]", 1},
                          Case{"in the air", 300, "GAMEPLAY [EXE]", 0, "GAMEPLAY [EXE]", 0},
                          Case{"pausing", 0, "PAUSE [EXE]", 0, "UNPAUSE [INI]", 0},
                          Case{"in the full pause", 0, "GAMEPLAY [EXE]", 1, "GAMEPLAY [EXE]", 0}})
    {
        SetGlobal(VAR(FSM_GAME), c.game);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(PAUSE_CONTROLS), 0);
        Set(m_Monster, VAR(y), kGround - c.height);
        Set(m_Monster, VAR(is_touching_ground), c.height == 0 ? 1 : 0);
        Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg), 200);
        Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg_mod), 4);
        SetGlobal(VAR(GAMEPLAY_SCORE), 200);
        // The full pause ends the monster's step early, so the section is run on its own there.
        if (c.rovoro > 0)
        {
            SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
            CInstance* self = m_Monster;
            CInstance* other = m_Monster;
            MonsterEggThreshold(self, other);
            SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0);
        }
        else
            Step();
        EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg)), 800) << c.what;
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), c.expected) << c.what;
        EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), c.paused) << c.what;
    }
}

TEST_F(MonsterUpkeep, TheReminderToEatComesAfterThreeHundredEmptyStepsAndGoesWithTheNextMeal)
{
    Set(m_Monster, VAR(timer_show_controls), -4);
    Set(m_Monster, VAR(num_health), 0);
    Step(400);
    EXPECT_EQ(Count(Object::obj_gib_text), 0) << "never before the first meal";

    Set(m_Monster, VAR(first_eat), 1);
    Step(300);
    EXPECT_EQ(Count(Object::obj_gib_text), 0);
    EXPECT_EQ(Real(m_Monster, VAR(first_eat_forever)), 1);
    Step();
    ASSERT_EQ(Count(Object::obj_gib_text), 2);
    EXPECT_EQ(Real(m_Monster, VAR(first_eat)), 0);
    const Value warning = Get(m_Monster, VAR(gib_text_tutorial3));
    EXPECT_EQ(GetOn(warning, VAR(fsm_state)).Text(), std::string("SPAWN WARNING [INI]"));
    EXPECT_EQ(GetOn(warning, VAR(my_font)).Text(), std::string("FONT_DEFAULT_LARGE"));

    // The next meal takes both texts down.
    SetOn(warning, VAR(has_spawned), 1);
    SetOn(Get(m_Monster, VAR(gib_text_tutorial2)), VAR(has_spawned), 1);
    Set(m_Monster, VAR(first_eat), 1);
    Step();
    EXPECT_EQ(GetOn(warning, VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));
    EXPECT_EQ(GetOn(Get(m_Monster, VAR(gib_text_tutorial2)), VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));

    // A power-up keeps the count at its start.
    Set(m_Monster, VAR(timer_unlimited_jump), 100);
    Step(50);
    EXPECT_EQ(Real(m_Monster, VAR(timer_warn_to_eat)), 300);
}

TEST_F(MonsterUpkeep, TheControlsHelpShowsAfterAWhileAndGoesOnceUsed)
{
    SetGlobal(VAR(LANG_DATA), 3);
    SetGlobalAt(VAR(LANG_CURRENT), At(3, 45), "JUMP");
    SetGlobalAt(VAR(LANG_CURRENT), At(3, 46), "FIRE");
    SetGlobalAt(VAR(LANG_CURRENT), At(3, 47), "EAT");
    SetGlobalAt(VAR(LANG_CURRENT), At(3, 200), "RAGE");
    SetGlobalAt(VAR(LANG_CURRENT), At(3, 199), "TAP TWICE TO DASH");
    Step(99);
    EXPECT_EQ(Count(Object::obj_gib_text), 0);
    Step();
    ASSERT_EQ(Count(Object::obj_gib_text), 2);
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -1);
    // The default keys, by name: X, C, the down arrow and Z.
    const std::string controls = " (X) = JUMP    (C) = FIRE    (DOWN) = EAT    (Z) = RAGE";
    EXPECT_EQ(FrameworkWorld::Text(VAR(LANG_CURRENT), 3, 97), controls);
    const Value shown = Get(m_Monster, VAR(gib_text_controls));
    EXPECT_EQ(GetOn(shown, VAR(my_text)).Text(), controls);
    EXPECT_EQ(GetOn(Get(m_Monster, VAR(gib_text_dashInstructions)), VAR(my_text)).Text(),
              std::string("TAP TWICE TO DASH"));

    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -2);
    for (const VariableSlotRecord* flag : {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat), &VAR(first_rage)})
        Set(m_Monster, *flag, 1);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -3);
    EXPECT_EQ(GetOn(shown, VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));
    const Value dash = Get(m_Monster, VAR(gib_text_dashInstructions));
    EXPECT_EQ(GetOn(dash, VAR(fsm_state)).Text(), std::string("SPAWN WARNING [INI]"));
    Step(5);
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -3) << "waiting for a dash-jump";
    Set(m_Monster, VAR(first_dash_jump), 1);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -4);
    EXPECT_EQ(GetOn(dash, VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));
}

TEST_F(MonsterUpkeep, WhatThePlayerHasAlreadyDoneIsNotExplained)
{
    struct Case
    {
        bool dashJumped;
        int texts;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}})
    {
        Set(m_Monster, VAR(timer_show_controls), 3);
        for (const VariableSlotRecord* flag :
             {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever), &VAR(first_rage)})
            Set(m_Monster, *flag, 1);
        Set(m_Monster, VAR(first_dash_jump), c.dashJumped ? 1 : 0);
        const int before = Count(Object::obj_gib_text);
        Step(10);
        EXPECT_EQ(Count(Object::obj_gib_text) - before, c.texts) << c.dashJumped;
    }
}

void vtl_Object_obj_monster_001_Draw_0(CInstance*, CInstance*);
void vtl_Object_obj_monster_001_Draw_64(CInstance*, CInstance*);

TEST_F(MonsterUpkeep, TheScreenReddensWithLostHitPoints)
{
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    for (const auto& [hp, alpha] : {std::pair{500.0, -1.0}, std::pair{250.0, 0.5}, std::pair{0.0, 1.0}})
    {
        ClearLog();
        Set(m_Monster, VAR(num_hp), hp);
        vtl_Object_obj_monster_001_Draw_64(m_Monster, m_Monster);
        if (alpha < 0)
        {
            EXPECT_TRUE(Calls("draw_rectangle").empty()) << "no tint at full hit points";
            continue;
        }
        ASSERT_EQ(Calls("draw_set_alpha").size(), 2u) << hp;
        EXPECT_EQ(Calls("draw_set_alpha")[0].Real(0), alpha) << hp;
        EXPECT_EQ(Calls("draw_set_alpha")[1].Real(0), 1) << hp;
        EXPECT_EQ(Calls("draw_rectangle").size(), 1u) << hp;
    }
}

TEST_F(MonsterUpkeep, TheOverlaysAreDrawnOutsideTheRampageOnlyAndDebugDrawingOnlyInDebugMode)
{
    Record(BUILTIN(draw_skeleton), "draw_skeleton");
    Record(BUILTIN(draw_circle), "draw_circle");
    struct Case
    {
        double rampaging, flashing, frozen;
        size_t overlays;
    };
    for (const Case c : {Case{0, 1, 0, 1}, Case{0, 0, 5, 2}, Case{0, 1, 5, 3}, Case{1, 1, 5, 0}})
    {
        ClearLog();
        Set(m_Monster, VAR(is_rampaging), c.rampaging);
        Set(m_Monster, VAR(draw_flashing), c.flashing);
        Set(m_Monster, VAR(timer_is_frozen), c.frozen);
        Set(m_Monster, VAR(draw_attack_box), 0);
        vtl_Object_obj_monster_001_Draw_0(m_Monster, m_Monster);
        const std::vector<Recorded> drawn = Calls("draw_skeleton");
        EXPECT_EQ(drawn.size(), c.overlays) << c.rampaging << c.flashing << c.frozen;
        if (!drawn.empty())
        {
            EXPECT_EQ(drawn.back().Real(9), c.frozen > 0 ? 16711680 : 255);
        }
        EXPECT_TRUE(Calls("draw_circle").empty());
        EXPECT_EQ(Real(m_Monster, VAR(draw_attack_box)), 0);
    }
    SetGlobal(VAR(DEBUG_MODE), 1);
    vtl_Object_obj_monster_001_Draw_0(m_Monster, m_Monster);
    SetGlobal(VAR(DEBUG_MODE), 0);
    EXPECT_EQ(Calls("draw_circle").size(), 2u);
    EXPECT_EQ(Real(m_Monster, VAR(draw_attack_box)), 1);
}
