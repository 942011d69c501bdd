// The rampage with its timer, music, overlay and drain; the egg thresholds and the pause they ask for; the
// reminder to eat and the controls help.
#include "tests/GameMonster/MonsterWorld.h"

#include "game/entities/EntityKinds.h"
#include "game/monster/Monster.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Drives a monster through whole game steps and checks what its upkeep leaves behind: timers,
// state texts, spawned instances, and recorded script and builtin calls. The fixture adds a camera
// to the world its base class builds, puts the game into play with a score of 0 and takes one step
// before a test body starts. A test then writes instance variables or globals, steps, and reads
// back variables, instance counts or the call log. The log grows until it is cleared, so tests
// that count calls clear it first or compare within one stretch. Drawing and one paused section
// are called directly instead of through a step.
class MonsterUpkeep : public MonsterWorld
{
protected:
    void SetUp() override
    {
        MonsterWorld::SetUp();
        // A fatal failure in the base setup only returns from that function, so control still
        // arrives here; without this check the lines below would work on a half-built world.
        if (HasFatalFailure()) return;
        // All three share the log name "audio", which keeps them apart from the "scr_audio_play"
        // calls that Played counts.
        for (int32_t script : {Script::scr_audio_pause, Script::scr_audio_resume, Script::scr_audio_stop})
            RecordScript(script, "audio");
        m_Camera = Create(Object::obj_camera, kStartX, kGround);
        Set(m_Camera, VAR(zoom_target), 1);
        // The shake component as the camera's spawn starts it.
        Run(m_Camera, Script::scr_shake_init, {1});
        // The id has to be in the global before the closing step, so that a lookup through it
        // finds this camera.
        SetGlobal(VAR(ID_CAMERA), m_Camera->m_ID);
        SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");
        SetGlobal(VAR(GAMEPLAY_SCORE), 0);
        // Test bodies count their steps from after this one: the controls help, for instance, is
        // expected on step 100 of its test, with this step already spent.
        Step();
    }
    // Counts the logged "scr_audio_play" calls whose first argument is the given sound, over
    // everything since the log was last cleared. Clear the log before the steps of interest, or
    // earlier plays are counted too.
    int Played(int32_t sound)
    {
        int n = 0;
        for (const Recorded& call : Calls("scr_audio_play"))
            n += call.Real(0) == sound ? 1 : 0;
        return n;
    }

    // Stays null when SetUp returns early after a failure in the base class.
    CInstance* m_Camera = nullptr;
};

// The meter loses 2 a step. From 1000 it stands at 998 after the first step, at 998 - 2 * 498 = 2
// after 498 more, and is used up on step 500, where the rampage ends. The health is drained along
// with it.
TEST_F(MonsterUpkeep, AFullMeterRampagesFiveHundredStepsAndDrainsTheMeter)
{
    Set(m_Monster, VAR(num_health), 1000);
    Set(m_Monster, VAR(num_health_max), 1000);
    // The start value is read from the monster itself, so the timer stands at exactly the length
    // that starts a rampage.
    Set(m_Monster, VAR(timer_max), Real(m_Monster, VAR(timer_max_init)));
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(first_rampage_start)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 998);
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 998);
    EXPECT_EQ(Count(Object::obj_fennQuill), 1) << "a fresh overlay";
    EXPECT_EQ(Real(m_Camera, VAR(is_shaking)), 1);

    // One step short of the end: the rampage has to be still running with 2 left, which pins its
    // length to 500 steps and not 499.
    Step(498);
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 2);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
    EXPECT_NEAR(Real(m_Monster, VAR(num_health)), 0, 1e-9);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(first_rampage_end)), 1);
    // Ten more steps show that the timer rests at 0 instead of running on below it, and that the
    // emptied meter starts no second rampage.
    Step(10);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
}

TEST_F(MonsterUpkeep, TheEndOfTheStageEndsARampageInTheSameStep)
{
    Set(m_Monster, VAR(timer_max), 1000);
    Set(m_Monster, VAR(timer_is_frozen), 0);
    Step(3);
    // Asserted, because with no rampage running the check for its end below would pass without
    // showing anything.
    ASSERT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 1);
    Create(Object::obj_ENDGAME);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
    // The timer is thrown away, not run down: a full meter lasts 500 steps and only four have
    // passed, yet it reads -1.
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), -1);
}

// A meal fills the meter while the stage's end counts the score up: no rampage starts for the closing screen.
TEST_F(MonsterUpkeep, AMeterFilledAfterTheStagesEndStartsNoRampage)
{
    Create(Object::obj_ENDGAME);
    // This step lets the stage's end take effect before the meter fills, the reverse of the order
    // in the test above.
    Step();
    ASSERT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 0);
    RecordScript(Script::scr_flash_exe, "flash");
    ClearLog();
    Set(m_Monster, VAR(num_health_max), 1000);
    Set(m_Monster, VAR(num_health), 1000);
    Set(m_Monster, VAR(timer_max), Real(m_Monster, VAR(timer_max_init)));
    Step();
    // Music, flash and overlay are checked one by one because the flags alone are not enough: a
    // rampage that started and ended within the same step would leave both flags at 0 but would
    // already have played and shown these.
    EXPECT_EQ(Played(Sound::bgm_rampage), 0);
    EXPECT_TRUE(Calls("flash").empty());
    EXPECT_EQ(Count(Object::obj_fennQuill), 0);
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 0);
    // The filled meter must not survive the step; a value left above 0 could still start a rampage
    // later, which the three further steps rule out.
    EXPECT_LE(Real(m_Monster, VAR(timer_max)), 0);
    Step(3);
    EXPECT_EQ(Played(Sound::bgm_rampage), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 0);
}

// A rampage timer that holds no number, as a damaged save can leave it, is not at or past the rampage's length:
// no rampage starts, and none restarts its music and overlay in every step.
TEST_F(MonsterUpkeep, ARampageTimerThatIsNoNumberStartsNoRampage)
{
    // Each ordered comparison with NaN is false, so "timer >= length" rejects it while "not (timer
    // < length)" would let it through. The condition that starts a rampage has to keep the first
    // form.
    Set(m_Monster, VAR(timer_max), std::nan(""));
    ClearLog();
    // Several steps, since a wrong start would repeat: the timer would still be NaN in the next
    // step and pass the same condition again.
    Step(3);
    EXPECT_EQ(Played(Sound::bgm_rampage), 0);
    EXPECT_EQ(Count(Object::obj_fennQuill), 0);
    EXPECT_EQ(Real(m_Monster, VAR(is_rampaging)), 0);
}

// Eating to a full meter again while rampaging starts the rampage afresh with a fresh overlay.
TEST_F(MonsterUpkeep, ARefilledRampageShowsOneOverlayWithOneGlow)
{
    // Five steps use up only a small part of the 500, so the second and third passes refill a
    // rampage that is still running.
    for (int refill = 0; refill < 3; ++refill)
    {
        Set(m_Monster, VAR(timer_max), 1000);
        Step(5);
        // The old overlay and its foreground part both have to go when the new one comes. If one
        // were left behind, its count would read 2 on the second pass and 3 on the third.
        EXPECT_EQ(Count(Object::obj_fennQuill), 1) << refill;
        EXPECT_EQ(Count(Object::obj_fennQuill_fg), 1) << refill;
    }
}

TEST_F(MonsterUpkeep, TheQuillParticlesKeepTheirSizeWhateverTheZoom)
{
    Record(BUILTIN(part_type_size), "part_type_size");
    Record(BUILTIN(part_type_scale), "part_type_scale");
    Set(m_Camera, VAR(has_spawned), 1);
    Set(m_Camera, VAR(zoom_target), 2);
    Set(m_Monster, VAR(fsm_action), "NONE");
    Step();
    // Argument 0 is the particle type, so the values begin at index 1: the smallest and largest
    // size here, the horizontal and vertical scale below. The count is asserted first because the
    // next lines index into the list.
    ASSERT_EQ(Calls("part_type_size").size(), 1u);
    EXPECT_EQ(Calls("part_type_size")[0].Real(1), 8);
    EXPECT_EQ(Calls("part_type_size")[0].Real(2), 10);
    EXPECT_EQ(Calls("part_type_scale")[0].Real(1), 2);
    EXPECT_NEAR(Calls("part_type_scale")[0].Real(2), 0.2, 1e-12);

    ClearLog();
    // The log was cleared just before, so an empty list means this step made no size call and the
    // type keeps the size it had.
    Set(m_Camera, VAR(zoom_target), 0);
    Step();
    EXPECT_TRUE(Calls("part_type_size").empty()) << "no size for a zoom of 0";
}

// The score lies beyond all four thresholds from the start, yet each step passes just one, with
// one coin sound and one pause request. The steps between thresholds shrink in proportion: 3200 /
// 800 = 4, 12600 / 3200 = 3.9375 and 49000 / 12600 is about 3.89.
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
        // The pause is taken back by hand. Left in place, the next pass would find "BLANK PAUSE
        // [INI]" and both flags from this one and could not tell whether a new request was made.
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(PAUSE_CONTROLS), 0);
        SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");
    }
    // The threshold passed last trails the next one by one place: 12600 while 49000 is waiting.
    EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_last_egg)), 12600);

    // The factor stops at 1.1.
    Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg_mod), 1.105);
    // The score is still 1e9, so 1000 is passed at once. The bare product would be 1000 * 1.105 =
    // 1105, but 1200 is expected: the new threshold is raised beyond the product. The factor
    // itself falls from 1.105 to 1.1.
    Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg), 1000);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg)), 1200);
    EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg_mod)), 1.1);
}

// The threshold moves in all four cases, from 200 to 200 * 4 = 800; only the request differs. On
// the ground during play it becomes a blank pause with its flag set, in the air nothing is asked,
// during a pause the state turns to "UNPAUSE [INI]", and in the full pause the state is left
// alone.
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
        // The y axis points down, so a height above the ground is subtracted. The ground flag is
        // set to match, so that position and flag never contradict each other.
        Set(m_Monster, VAR(y), kGround - c.height);
        Set(m_Monster, VAR(is_touching_ground), c.height == 0 ? 1 : 0);
        Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg), 200);
        Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg_mod), 4);
        // Equal to the threshold set above, which shows that reaching it is enough and the score
        // need not exceed it.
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
        // Checked in each case, so that a refused pause cannot hide a threshold that was not
        // moved.
        EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_next_egg)), 800) << c.what;
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), c.expected) << c.what;
        EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), c.paused) << c.what;
    }
}

// A score or a threshold that is no number is reached by nothing: no coin, no threshold moved, no pause.
TEST_F(MonsterUpkeep, AScoreOrThresholdThatIsNoNumberPassesNoThreshold)
{
    struct Case
    {
        const char* what;
        double score;
        double next;
    };
    const double nan = std::nan("");
    // NaN stands once on each side of the comparison. In the second case a score of 1e9 would pass
    // the thresholds seen in the tests above, so it is the NaN that holds it back.
    for (const Case& c : {Case{"score", nan, 200}, Case{"threshold", 1e9, nan}})
    {
        SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(PAUSE_CONTROLS), 0);
        Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg), c.next);
        // Reset to a known 0, so that a threshold passed by mistake shows up here even if the coin
        // sound were missing.
        Set(m_Monster, VAR(GAMEPLAY_SCORE_last_egg), 0);
        SetGlobal(VAR(GAMEPLAY_SCORE), c.score);
        ClearLog();
        Step(3);
        EXPECT_EQ(Played(Sound::sfx_coin_collect_001), 0) << c.what;
        EXPECT_EQ(Real(m_Monster, VAR(GAMEPLAY_SCORE_last_egg)), 0) << c.what;
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "GAMEPLAY [EXE]") << c.what;
        EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 0) << c.what;
    }
}

TEST_F(MonsterUpkeep, TheReminderToEatComesAfterThreeHundredEmptyStepsAndGoesWithTheNextMeal)
{
    // At -4 the controls help has finished, as the test of that help shows. Its texts come from
    // the same object, so a help still pending would spoil the counts below.
    Set(m_Monster, VAR(timer_show_controls), -4);
    Set(m_Monster, VAR(num_health), 0);
    // Longer than the 300 steps the reminder needs, so it is the missing first meal that holds it
    // back and not the count.
    Step(400);
    EXPECT_EQ(Count(Object::obj_gib_text), 0) << "never before the first meal";

    Set(m_Monster, VAR(first_eat), 1);
    // The count covers 300 full steps with nothing shown; the two texts come on step 301.
    // Meanwhile the meal is noted in first_eat_forever, which outlasts first_eat.
    Step(300);
    EXPECT_EQ(Count(Object::obj_gib_text), 0);
    EXPECT_EQ(Real(m_Monster, VAR(first_eat_forever)), 1);
    Step();
    ASSERT_EQ(Count(Object::obj_gib_text), 2);
    // The reminder sets first_eat back to 0, which lets the next meal be noticed when it raises
    // the flag again.
    EXPECT_EQ(Real(m_Monster, VAR(first_eat)), 0);
    const Value warning = Get(m_Monster, VAR(gib_text_tutorial3));
    EXPECT_EQ(GetOn(warning, VAR(fsm_state)).Text(), std::string("SPAWN WARNING [INI]"));
    EXPECT_EQ(GetOn(warning, VAR(my_font)).Text(), std::string("FONT_DEFAULT_LARGE"));

    // The next meal takes both texts down.
    SetOn(warning, VAR(has_spawned), 1);
    SetOn(Get(m_Monster, VAR(gib_text_tutorial2)), VAR(has_spawned), 1);
    // Raising the flag stands for the meal; the monster's next step sees it and sends both texts
    // to their idle state.
    Set(m_Monster, VAR(first_eat), 1);
    Step();
    EXPECT_EQ(GetOn(warning, VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));
    EXPECT_EQ(GetOn(Get(m_Monster, VAR(gib_text_tutorial2)), VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));

    // A power-up keeps the count at its start.
    Set(m_Monster, VAR(timer_unlimited_jump), 100);
    // The health is still 0, so without the power-up 50 steps would have brought the count well
    // below 300.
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
    // The help is due on step 100, so 99 steps must show nothing and one more must bring both
    // texts at once.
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

    // From here the timer is a stage number. It goes from -1 to -2 by itself after one step, waits
    // at -2 until jump, attack, meal and rage have been used, waits at -3 for a dash-jump, and is
    // finished at -4.
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -2);
    for (const VariableSlotRecord* flag : {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat), &VAR(first_rage)})
        Set(m_Monster, *flag, 1);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -3);
    EXPECT_EQ(GetOn(shown, VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));
    // The two texts leave separately: the controls line goes with the four actions, while the dash
    // hint stays in its spawn state until the dash-jump.
    const Value dash = Get(m_Monster, VAR(gib_text_dashInstructions));
    EXPECT_EQ(GetOn(dash, VAR(fsm_state)).Text(), std::string("SPAWN WARNING [INI]"));
    Step(5);
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -3) << "waiting for a dash-jump";
    Set(m_Monster, VAR(first_dash_jump), 1);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_show_controls)), -4);
    EXPECT_EQ(GetOn(dash, VAR(fsm_state)).Text(), std::string("IDLE NORMAL [EXE]"));
}

// With all actions known no text appears; with only the dash-jump missing, just its hint does. The
// meal is read from first_eat_forever here, because first_eat is cleared again by the reminder to
// eat.
TEST_F(MonsterUpkeep, WhatThePlayerHasAlreadyDoneIsNotExplained)
{
    struct Case
    {
        bool dashJumped;
        int texts;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}})
    {
        // Three steps from the end of the count, so the ten steps below are enough to bring up
        // whatever is due.
        Set(m_Monster, VAR(timer_show_controls), 3);
        for (const VariableSlotRecord* flag :
             {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever), &VAR(first_rage)})
            Set(m_Monster, *flag, 1);
        Set(m_Monster, VAR(first_dash_jump), c.dashJumped ? 1 : 0);
        // Only the difference is compared, so texts still present from elsewhere do not count.
        const int before = Count(Object::obj_gib_text);
        Step(10);
        EXPECT_EQ(Count(Object::obj_gib_text) - before, c.texts) << c.dashJumped;
    }
}

// GameMaker numbers the Draw event 0 and the Draw GUI event 64. Both are declared here so that the
// tests can call them on their own, without a step that would change the values just set.
void vtl_Object_obj_monster_001_Draw_0(CInstance*, CInstance*);
void vtl_Object_obj_monster_001_Draw_64(CInstance*, CInstance*);

TEST_F(MonsterUpkeep, TheScreenReddensWithLostHitPoints)
{
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    // The tint is the share of hit points lost: at 250 of 500 it is 1 - 250 / 500 = 0.5, and at 0
    // it is 1. An alpha of -1 in the table marks the case where nothing may be drawn.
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
        // The second call puts the alpha back to 1; without it whatever is drawn next would come
        // out as faint as the tint.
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
    // Flashing adds one overlay and a freeze adds two, so both together give 1 + 2 = 3. A rampage
    // suppresses them all, even with both active.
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
            // Argument 9 of draw_skeleton is the blend colour, stored with blue in the high byte:
            // 16711680 is blue and 255 is red. The last one drawn lies on top, so the freeze
            // covers the flash.
            EXPECT_EQ(drawn.back().Real(9), c.frozen > 0 ? 16711680 : 255);
        }
        EXPECT_TRUE(Calls("draw_circle").empty());
        EXPECT_EQ(Real(m_Monster, VAR(draw_attack_box)), 0);
    }
    // The last case left the rampage on, so this also shows that the debug marks do not depend on
    // the overlays being drawn. Debug mode is switched off again before the checks.
    SetGlobal(VAR(DEBUG_MODE), 1);
    vtl_Object_obj_monster_001_Draw_0(m_Monster, m_Monster);
    SetGlobal(VAR(DEBUG_MODE), 0);
    EXPECT_EQ(Calls("draw_circle").size(), 2u);
    EXPECT_EQ(Real(m_Monster, VAR(draw_attack_box)), 1);
}

// Pace is a multiple of the walking speed. Three times that speed on the ground strikes with 5
// damage, or 25 during a rampage; half of it is too slow and resets the attack component; in the
// air neither happens.
TEST_F(MonsterUpkeep, AFastDashOnTheGroundHitsWhatIsAheadAndOtherwiseTheAttackIsReset)
{
    RecordScript(Script::scr_attack_init, "scr_attack_init");
    const double speed = Real(m_Monster, VAR(move_speed_x));
    const double small = Global(VAR(RULER_SMALL));
    struct Case
    {
        double side, pace, height;
        bool rampaging;
        double damage; // 0: the attack component is reset; -1: neither happens
    };
    for (const Case c : {Case{1, 3, 0, false, 5}, Case{-1, 3, 0, true, 25}, Case{1, 0.5, 0, false, 0},
                         Case{1, 3, 100, false, -1}})
    {
        CallScript(Script::scr_face_exe, m_Monster, m_Monster, {c.side});
        ClearLog();
        Set(m_Monster, VAR(y), kGround - c.height);
        Set(m_Monster, VAR(num_vspeed), 0);
        Set(m_Monster, VAR(num_health), 500);
        Set(m_Monster, VAR(fsm_attack), "DASH [EXE]");
        Set(m_Monster, VAR(is_dashing), 1);
        Set(m_Monster, VAR(num_hspeed), c.side * c.pace * speed);
        // Speed and target agree, so a step that eases one toward the other finds nothing to
        // change and the pace of the case holds.
        Set(m_Monster, VAR(num_hspeed_target), c.side * c.pace * speed);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging ? 1 : 0);
        Hold(c.side > 0 ? "RIGHT" : "LEFT");
        Step();
        // Released before the assertion below, which can leave the test early and would otherwise
        // keep the key held.
        ReleaseAll();
        const std::vector<Recorded> hits = Calls("scr_attack_exe");
        ASSERT_EQ(hits.size(), c.damage > 0 ? 1u : 0u) << c.pace << " " << c.height;
        EXPECT_EQ(Calls("scr_attack_init").size(), c.damage == 0 ? 1u : 0u) << c.pace << " " << c.height;
        if (c.damage > 0)
        {
            const double x = Real(m_Monster, VAR(x));
            EXPECT_EQ(hits[0].Real(5), c.damage);
            // The strike reaches from a quarter of the small ruler to a full one ahead, measured
            // from the position after the step. With a ruler of 100 and x at 1000, facing left
            // gives 975 and 900, so the first edge is then the larger one.
            EXPECT_NEAR(hits[0].Real(0), x + 0.25 * small * c.side, 1e-9);
            EXPECT_NEAR(hits[0].Real(2), x + small * c.side, 1e-9);
            EXPECT_EQ(hits[0].Text(6), "BEING HIT");
        }
    }
}

TEST_F(MonsterUpkeep, HitTimersAndPowerUpsCountEveryStepAndGameOverKeepsTheHitFlags)
{
    struct Hit
    {
        double timer, hit, damage, after;
    };
    // The timer climbs by 1 a step and stops at 1000, so 800 becomes 801 and 1000 stays. A blow of
    // 400 damage throws it back to -200. The hit flags are consumed within the same step.
    for (const Hit c : {Hit{1000, 0, 0, 1000}, Hit{800, 0, 0, 801}, Hit{1000, 1, 400, -200}})
    {
        Set(m_Monster, VAR(timer_is_hit), c.timer);
        Set(m_Monster, VAR(is_hit), c.hit);
        Set(m_Monster, VAR(num_damage_taken), c.damage);
        Set(m_Monster, VAR(is_taking_physical), 1);
        Set(m_Monster, VAR(is_taking_fire), 1);
        Step();
        EXPECT_NEAR(Real(m_Monster, VAR(timer_is_hit)), c.after, 1e-9) << c.timer << " " << c.damage;
        EXPECT_EQ(Real(m_Monster, VAR(is_hit)), 0);
        EXPECT_EQ(Real(m_Monster, VAR(is_taking_physical)), 0);
        EXPECT_EQ(Real(m_Monster, VAR(is_taking_fire)), 0);
    }

    struct PowerUp
    {
        double left, after;
    };
    // A timer above 0 loses a whole step even when less is left, so 0.5 ends at -0.5. A rest as
    // small as 1e-11 counts as 0 and is left alone; the tolerance of 1e-12 below is fine enough to
    // tell it from 0.
    for (const PowerUp c : {PowerUp{10, 9}, PowerUp{0.5, -0.5}, PowerUp{0, 0}, PowerUp{1e-11, 1e-11}})
    {
        for (const VariableSlotRecord* timer :
             {&VAR(timer_unlimited_dash), &VAR(timer_unlimited_jump), &VAR(timer_unlimited_attack_fire)})
            Set(m_Monster, *timer, c.left);
        Step();
        for (const VariableSlotRecord* timer :
             {&VAR(timer_unlimited_dash), &VAR(timer_unlimited_jump), &VAR(timer_unlimited_attack_fire)})
            EXPECT_NEAR(Real(m_Monster, *timer), c.after, 1e-12) << timer->pName << " " << c.left;
    }

    // Game over stops this part: the timer stays at 500 instead of going to 501, and the hit flag
    // is not consumed.
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Set(m_Monster, VAR(is_hit), 1);
    Set(m_Monster, VAR(timer_is_hit), 500);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_hit)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(timer_is_hit)), 500);
}

TEST_F(MonsterUpkeep, AtGameOverTheSpawnedBabiesWeakenUnlessTheEndingRuns)
{
    CInstance* frail = Create(Object::obj_baby_001, kStartX + 100, kGround);
    CInstance* strong = Create(Object::obj_baby_001, kStartX + 200, kGround);
    CInstance* unhatched = Create(Object::obj_baby_001, kStartX + 300, kGround);
    // One baby a single point from death, one with points to spare, and one not yet spawned, which
    // has to be passed over even though its health is as low as the first one's.
    const struct
    {
        CInstance* baby;
        double spawned, health;
    } babies[] = {{frail, 1, 1}, {strong, 1, 3}, {unhatched, 0, 1}};
    for (const auto& b : babies)
    {
        Set(b.baby, VAR(has_spawned), b.spawned);
        Set(b.baby, VAR(num_health), b.health);
        Set(b.baby, VAR(fsm_state), "IDLE [EXE]");
    }
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(visible)), 1) << "shown again for the ending";
    EXPECT_EQ(Real(frail, VAR(num_health)), 1);

    SetGlobal(VAR(GAMEPLAY_ENDING), 0);
    // Each game-over step without the ending takes one point: the frail baby goes from 1 to 0 and
    // dies, the strong one from 3 to 2. That 2 also proves the ending step before took nothing.
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(visible)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(is_invincible)), 1);
    EXPECT_EQ(Real(frail, VAR(num_health)), 0);
    EXPECT_EQ(Text(frail, VAR(fsm_state)), "DIE [INI]");
    EXPECT_EQ(Real(strong, VAR(num_health)), 2);
    EXPECT_EQ(Text(strong, VAR(fsm_state)), "IDLE [EXE]");
    EXPECT_EQ(Real(unhatched, VAR(num_health)), 1);
    EXPECT_EQ(Text(unhatched, VAR(fsm_state)), "IDLE [EXE]");
}

TEST_F(MonsterUpkeep, TheGameOverFreesTheQuillParticlesOnceAndSparesTheSystemMadeInTheirPlace)
{
    // The handle is kept because its number is needed after the system behind it is gone.
    const Value freed = Get(m_Monster, VAR(part_fennQuill));
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Step();
    const Value taken = Call(BUILTIN(part_system_create), m_Monster, m_Monster);
    // The whole test rests on this: only if the new system has the old number would a second
    // destroy through the monster's stale handle hit it.
    ASSERT_EQ(taken.Real(), freed.Real()) << "the next system made takes the freed slot";
    Step(2);
    EXPECT_TRUE(Call(BUILTIN(part_system_exists), m_Monster, m_Monster, {taken}).Truth()) << "later game-over steps";
    Call(BUILTIN(instance_destroy), m_Monster, m_Monster);
    EXPECT_TRUE(Call(BUILTIN(part_system_exists), m_Monster, m_Monster, {taken}).Truth()) << "the monster's destroy";
    // The test made this system itself, so it also frees it.
    Call(BUILTIN(part_system_destroy), m_Monster, m_Monster, {taken});
}

TEST_F(MonsterUpkeep, TheParticleRegionWidensWhileTheCameraGlidesAlsoInAPause)
{
    CInstance* target = Create(Object::obj_camera_target_001, kStartX, 700);
    Record(BUILTIN(part_emitter_region), "part_emitter_region");
    const double medium = Global(VAR(RULER_MEDIUM));
    struct Case
    {
        const char* state;
        bool paused;
        double x1, x2, y1;
    };
    // While the camera glides, the region is widened by one medium ruler to the left, to the right
    // and upward; the bottom stays at the ground throughout. Once the camera follows its target,
    // the left and top edges are back at 0.
    for (const Case c : {Case{"MOVE TO TARGET [EXE]", false, -medium, 4000 + medium, -500 - medium},
                         Case{"MOVE TO TARGET [EXE]", true, -medium, 4000 + medium, -500 - medium},
                         Case{"FOLLOW TARGET [EXE]", false, 0, 6000, 0}})
    {
        ClearLog();
        Set(target, VAR(fsm_state), c.state);
        SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), c.paused ? 1 : 0);
        Step();
        const std::vector<Recorded> regions = Calls("part_emitter_region");
        // Exactly one call is expected in the paused case too. The full pause ends the monster's
        // step early, so the region has to be set ahead of that exit.
        ASSERT_EQ(regions.size(), 1u) << c.state << " " << c.paused;
        EXPECT_NEAR(regions[0].Real(2), c.x1, 1e-9) << c.state;
        EXPECT_NEAR(regions[0].Real(3), c.x2, 1e-9) << c.state;
        EXPECT_NEAR(regions[0].Real(4), c.y1, 1e-9) << c.state;
        EXPECT_EQ(regions[0].Real(5), kGround) << c.state;
    }
}

TEST_F(MonsterUpkeep, ARisingWarningLaysThePainOverTheIdleUnlessAnActionOrTheRampageRuns)
{
    CInstance* hud = Create(Object::obj_gui_hud);
    const double duration =
        Call(BUILTIN(skeleton_animation_get_duration), m_Monster, m_Monster, {"pain_001"}).Real();
    ASSERT_GT(duration, 0);
    struct Case
    {
        bool rampaging;
        const char* anim;
        bool pain;
    };
    for (const Case c : {Case{false, "IDLE [EXE]", true}, Case{true, "IDLE [EXE]", false},
                         Case{false, "EAT [EXE]", false}})
    {
        // Track 1 is emptied first, or the pain left by the previous case would be taken for a new
        // one.
        Call(BUILTIN(skeleton_animation_clear), m_Monster, m_Monster, {1});
        // A warning above the last one is what counts as rising; both are set again in each pass
        // so that the rise from 1 to 2 is there every time.
        Set(hud, VAR(current_warning), 2);
        Set(hud, VAR(last_current_warning), 1);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging ? 1 : 0);
        Set(m_Monster, VAR(fsm_attack), "NONE");
        Set(m_Monster, VAR(fsm_anim), c.anim);
        Step();
        EXPECT_EQ(Animation(1) == "pain_001", c.pain) << c.rampaging << " " << c.anim;
        if (c.pain)
        {
            // The timer is set to six times the animation's duration and already loses 1 in the
            // same step.
            EXPECT_NEAR(Real(m_Monster, VAR(timer_anim_pain)), duration * 6 - 1, 1e-9);
        }
    }

    // The count-down runs out, or an action cuts the pain short.
    Set(m_Monster, VAR(fsm_anim), "IDLE [EXE]");
    Set(hud, VAR(current_warning), 0);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    Call(BUILTIN(skeleton_animation_set_ext), m_Monster, m_Monster, {"pain_001", 1});
    // One step leaves 0.5 and the pain still plays; the next takes the timer below 0 and clears
    // the track.
    Set(m_Monster, VAR(timer_anim_pain), 1.5);
    Step();
    EXPECT_EQ(Animation(1), "pain_001");
    EXPECT_EQ(Real(m_Monster, VAR(timer_anim_pain)), 0.5);
    Step();
    EXPECT_NE(Animation(1), "pain_001");
    Call(BUILTIN(skeleton_animation_set_ext), m_Monster, m_Monster, {"pain_001", 1});
    // Plenty of time is left, so it can only be the dash request that ends the pain here. The dash
    // itself plays on the default track.
    Set(m_Monster, VAR(timer_anim_pain), 50);
    Set(m_Monster, VAR(fsm_anim), "DASH [INI]");
    Step();
    EXPECT_NE(Animation(1), "pain_001");
    EXPECT_EQ(Animation(), "dash_001");

    // A hurt monster's idle and walk follow the warning level; at full hit points the first ones.
    struct Variant
    {
        double hp, warning;
        const char* request;
        const char* animation;
    };
    // Below 500 hit points the warning level picks the animation's number, so level 3 gives
    // idle_003. At 500 the level is ignored and walk_001 plays even at level 3.
    for (const Variant v : {Variant{400, 3, "IDLE [INI]", "idle_003"}, Variant{400, 2, "WALK [INI]", "walk_002"},
                            Variant{400, 1, "IDLE [INI]", "idle_001"}, Variant{500, 3, "WALK [INI]", "walk_001"}})
    {
        Set(m_Monster, VAR(num_hp), v.hp);
        Set(hud, VAR(current_warning), v.warning);
        // Equal to the current warning, so nothing rises and no pain is laid over the animation
        // being tested.
        Set(hud, VAR(last_current_warning), v.warning);
        Set(m_Monster, VAR(fsm_anim), v.request);
        Set(m_Monster, VAR(fsm_attack), "NONE");
        Set(m_Monster, VAR(fsm_state), "NONE");
        Step();
        EXPECT_EQ(Animation(), v.animation) << v.hp << " " << v.warning;
    }
}

// A stray blow after the stage is over leaves its hit flagged for the rest of the game over.
TEST_F(MonsterUpkeep, TheMonsterFrozenAtGameOverFeelsNoPain)
{
    CInstance* hud = Create(Object::obj_gui_hud);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    // Game over takes effect in this step, before the blow is flagged, so the hit reaches a
    // monster that is already frozen.
    Step();
    Set(m_Monster, VAR(is_hit), 1);
    Set(hud, VAR(current_warning), 2);
    Set(hud, VAR(last_current_warning), 1);
    ClearLog();
    // The flag stays raised for all 300 steps, so a reaction to it would come up again and again
    // and could hardly be missed.
    Step(300);
    EXPECT_EQ(Played(Sound::sfx_ouch1) + Played(Sound::sfx_ouch2), 0);
    EXPECT_NE(Animation(1), "pain_001");
    EXPECT_EQ(Real(m_Monster, VAR(is_hit)), 1) << "the flag itself stays";
}

// In debug mode the monster shows its hit timers and level above itself, its move point and feet as circles,
// its attack box in red, and lists its states and speeds and the combo streak at the left of the screen.
TEST_F(MonsterUpkeep, DebugModeShowsTheMonstersTimersMarksBoxAndStates)
{
    RecordScript(Script::scr_draw_text_exe, "text");
    Record(BUILTIN(draw_circle), "draw_circle");
    Record(BUILTIN(draw_set_colour), "draw_set_colour");
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Record(BUILTIN(draw_set_blend_mode), "draw_set_blend_mode");
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    SetGlobal(VAR(DEBUG_MODE), 1);
    SetGlobal(VAR(ACHIEVEMENT_CONTINUOUS_COMBO), 12);
    Set(m_Monster, VAR(has_spawned), 1);
    Set(m_Monster, VAR(x), 1000);
    Set(m_Monster, VAR(y), 600);
    Set(m_Monster, VAR(is_rampaging), 0);
    Set(m_Monster, VAR(draw_flashing), 0);
    Set(m_Monster, VAR(timer_is_frozen), 0);
    // The values shown are all different (7, 8, 9 and 3, later 5, 6 and 12), so a text with the
    // wrong variable cannot pass by chance.
    Set(m_Monster, VAR(timer_is_being_hit), 7);
    Set(m_Monster, VAR(timer_is_critical), 8);
    Set(m_Monster, VAR(timer_num_critical), 9);
    Set(m_Monster, VAR(num_level), 3);
    Set(m_Monster, VAR(is_facing), -1);
    Set(m_Monster, VAR(move_speed_x), 4);
    Set(m_Monster, VAR(num_hspeed), 5);
    Set(m_Monster, VAR(fsm_action), "NONE");
    Set(m_Monster, VAR(fsm_attack), "DASH [EXE]");
    Set(m_Monster, VAR(fsm_anim), "JUMP [INI]");
    Set(m_Monster, VAR(num_hspeed_target), 6);
    const double box[4] = {900, 500, 1100, 620};
    Set(m_Monster, VAR(num_attack_x1), box[0]);
    Set(m_Monster, VAR(num_attack_y1), box[1]);
    Set(m_Monster, VAR(num_attack_x2), box[2]);
    Set(m_Monster, VAR(num_attack_y2), box[3]);
    // Full hit points keep the red tint away, which would otherwise add a rectangle of its own to
    // the GUI drawing.
    Set(m_Monster, VAR(num_hp), Real(m_Monster, VAR(num_hp_max)));
    const double medium = Global(VAR(RULER_MEDIUM)), tiny = Global(VAR(RULER_TINY));

    // One debug text: where, its alignment, what it shows (a number, or the text of a state variable) and its
    // colour; every one has alpha 1, a black outline of 1, scales 1, angle 0 and no wrapping.
    struct Line
    {
        double x, y, halign;
        double value;
        const VariableSlotRecord* state;
        double colour;
        const char* font;
    };
    const auto expectLines = [&](const std::vector<Line>& expected)
    {
        const std::vector<Recorded> texts = Calls("text");
        ASSERT_EQ(texts.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Line& e = expected[i];
            // The numbers stand in the order of the script's arguments. Argument 9 is the font, so
            // its 0 is only a placeholder that the loop skips. Argument 4 is compared as a number
            // only if the line shows no state; otherwise it is compared as text further down.
            const double numbers[] = {e.x, e.y, e.halign, 1, e.value, e.colour, 1, 1, 0, 0, 1, 1, 0, -1};
            for (size_t a = 0; a < 14; ++a)
                if (a != 9 && (a != 4 || e.state == nullptr))
                {
                    EXPECT_DOUBLE_EQ(texts[i].Real(a), numbers[a]) << "argument " << a;
                }
            if (e.state != nullptr)
            {
                EXPECT_EQ(texts[i].Text(4), Text(m_Monster, *e.state));
            }
            EXPECT_EQ(texts[i].Text(9), e.font);
        }
    };

    ClearLog();
    vtl_Object_obj_monster_001_Draw_0(m_Monster, m_Monster);
    const char* mediumFont = "FONT_DEFAULT_MEDIUM";
    // The timers stand 1.5, 1.4 and 1.3 medium rulers above the feet, the level one ruler above.
    // With blue in the high byte the colours are green, yellow, white and red.
    expectLines({{1000, 600 - 1.5 * medium, 1, 7, nullptr, 65280, mediumFont},
                 {1000, 600 - 1.4 * medium, 1, 8, nullptr, 65535, mediumFont},
                 {1000, 600 - 1.3 * medium, 1, 9, nullptr, 16777215, mediumFont},
                 {1000, 600 - medium, 1, 3, nullptr, 255, mediumFont}});
    // Each circle in the colour set just before it; the box filled faintly, then outlined, both red and
    // additive.
    std::vector<std::vector<double>> marks;
    // The drawing state is replayed from the log: each mark takes the colour, alpha and blend mode
    // set last before it. The -1 marks a value not set yet, so a shape drawn too early fails the
    // comparison.
    double colour = -1, alpha = -1, blend = -1;
    for (const Recorded& call : Log())
    {
        if (call.name == "draw_set_colour") colour = call.Real(0);
        if (call.name == "draw_set_alpha") alpha = call.Real(0);
        if (call.name == "draw_set_blend_mode") blend = call.Real(0);
        if (call.name == "draw_circle")
            marks.push_back({call.Real(0), call.Real(1), call.Real(2), call.Real(3), colour});
        if (call.name == "draw_rectangle")
            marks.push_back(
                {call.Real(0), call.Real(1), call.Real(2), call.Real(3), call.Real(4), colour, alpha, blend});
    }
    const double collision = Global(VAR(RULER_COLLISION));
    // The move point lies one step of speed ahead, at 1000 - 4 as the monster faces left, and a
    // collision ruler above the feet. The circles list position, radius, outline and colour; the
    // boxes list corners, outline, colour, alpha and blend mode, where 1 is additive.
    const std::vector<std::vector<double>> expected = {
        {1000 - 4, 600 - collision, 0.1 * tiny, 1, 16777215},
        {1000, 600, 0.1 * tiny, 1, 16711935},
        {box[0], box[1], box[2], box[3], 0, 255, 0.25, 1},
        {box[0], box[1], box[2], box[3], 1, 255, 1, 1},
    };
    // Asserted, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(marks.size(), expected.size());
    for (size_t i = 0; i < marks.size(); ++i)
        for (size_t a = 0; a < expected[i].size(); ++a)
            EXPECT_DOUBLE_EQ(marks[i][a], expected[i][a]) << "mark " << i << " value " << a;
    EXPECT_EQ(blend, 0) << "normal blending after the box";
    EXPECT_EQ(Real(m_Monster, VAR(draw_attack_box)), 1);

    ClearLog();
    vtl_Object_obj_monster_001_Draw_64(m_Monster, m_Monster);
    const double left = Global(VAR(GUI_LEFT)), centre = Global(VAR(GUI_CENTER_Y));
    const char* small = "FONT_DEFAULT_SMALL";
    // The lines stand half a tiny ruler apart: four states in purple, then speed and target speed
    // in magenta. The place at 3 is left free, so the yellow combo streak at 3.5 is set off from
    // them.
    expectLines({{left, centre, 0, 0, &VAR(fsm_state), 8388736, small},
                 {left, centre + 0.5 * tiny, 0, 0, &VAR(fsm_action), 8388736, small},
                 {left, centre + tiny, 0, 0, &VAR(fsm_attack), 8388736, small},
                 {left, centre + 1.5 * tiny, 0, 0, &VAR(fsm_anim), 8388736, small},
                 {left, centre + 2 * tiny, 0, 5, nullptr, 16711935, small},
                 {left, centre + 2.5 * tiny, 0, 6, nullptr, 16711935, small},
                 {left, centre + 3.5 * tiny, 0, 12, nullptr, 65535, small}});
    EXPECT_TRUE(Calls("draw_rectangle").empty()) << "no red screen at full hit points";
    SetGlobal(VAR(DEBUG_MODE), 0);
}
