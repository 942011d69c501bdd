// What the two earlier copies of the monster do under the player's buttons: jump and land, the older copy's
// dash in a rampage, bite, breathe fire, rage, rampage, and the hints they show.
#include "tests/GameMonster/MonsterVariantWorld.h"

#include "game/drawing/LanguageText.h"
#include "game/variants/Variant.h"
#include "tests/Game/GameWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Game;

class MonsterVariantActions : public MonsterVariants
{
protected:
    void SetUp() override
    {
        MonsterVariants::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base set-up
        // comes back here as if nothing had happened. Without this check the step below would run
        // on a world that was set up halfway.
        if (HasFatalFailure()) return;
        StepBoth();
    }
    // Steps one copy until the condition holds; the number of steps taken, or -1 after the limit.
    template <typename Condition> int StepUntil(CInstance* monster, Condition condition, int limit = 400)
    {
        // Counting from 1 makes the result include the step in which the condition first held. The
        // condition is not looked at before the first step, so one that is true already gives 1
        // and not 0, and a result above 0 means it was met.
        for (int i = 1; i <= limit; ++i)
        {
            StepOne(monster);
            if (condition()) return i;
        }
        return -1;
    }
    std::string Playing(CInstance* monster)
    {
        const Value name = Call(BUILTIN(skeleton_animation_get), monster, monster);
        // Building a std::string from a null pointer is undefined, so a result that carries no
        // text becomes the empty string, which simply fails to match an expected animation name.
        return name.Text() != nullptr ? name.Text() : "";
    }
};

// Follows one whole flight by stepping: press, take-off, a second press in the air, landing. The y
// axis points down, so being above the ground means a smaller y and rising means a negative
// num_vspeed.
TEST_F(MonsterVariantActions, AJumpRisesFromTheGroundOnlyAndLandsWithAStomp)
{
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        SCOPED_TRACE(monster == m_Old ? "older" : "flightless");
        ClearLog();
        // Health above zero keeps this an ordinary jump. At zero the leap is stronger, which
        // AnEmptyMonsterLeapsTwiceAsHighAndAHeldJumpCosts checks by itself.
        Set(monster, VAR(num_health), 100);
        const double launch = Real(monster, VAR(num_jump_speed));
        ASSERT_GT(launch, 0);
        Press("ACTION1");
        StepOne(monster);
        EXPECT_EQ(Text(monster, VAR(fsm_action)), "JUMP [INI]") << "the take-off comes a step later";
        StepOne(monster);
        EXPECT_EQ(Text(monster, VAR(fsm_action)), "JUMP [EXE]");
        EXPECT_EQ(Playing(monster), "jump_001");
        EXPECT_EQ(Real(monster, VAR(first_jump)), 1);
        EXPECT_LT(Real(monster, VAR(y)), kGround);

        // Pressing again in the air gives no second lift.
        StepOne(monster, 3);
        const double rising = Real(monster, VAR(num_vspeed));
        Press("ACTION1");
        StepOne(monster);
        // Rising speed is negative, so a larger value means the climb went on slowing. A second
        // launch would have made the speed more negative than it was before the press.
        EXPECT_GT(Real(monster, VAR(num_vspeed)), rising);
        Hold("ACTION1", false);

        const int steps = StepUntil(monster, [&] { return Text(monster, VAR(fsm_action)) == "IDLE [EXE]"; });
        ASSERT_GT(steps, 0);
        EXPECT_EQ(Real(monster, VAR(y)), kGround);
        // The log was last cleared before the take-off, so exactly one entry covers the whole
        // flight: the landing strikes once and nothing strikes on the way. The size is asserted
        // before element 0 is read.
        ASSERT_EQ(Calls("scr_attack_exe").size(), 1u);
        EXPECT_EQ(Calls("scr_attack_exe")[0].Text(6), "BEING HIT");
        EXPECT_EQ(Calls("scr_attack_magic_shield_exe").size(), 1u);
        bool smashed = false;
        // Other sounds may be logged during the flight as well, so any entry with the smash sound
        // is enough, whatever its position or number.
        for (const Recorded& call : Calls("scr_audio_play"))
            smashed |= call.Real(0) == Sound::sfx_smash_001;
        EXPECT_TRUE(smashed);
    }
}

// The copies' landings, with their attacks run rather than recorded.
class MonsterVariantStomp : public MonsterVariants
{
protected:
    void SetUp() override
    {
        // Set ahead of the base set-up, so that the choice to run the attacks already stands while
        // the world is being built.
        m_RecordAttacks = false;
        MonsterVariants::SetUp();
        if (HasFatalFailure()) return;
        SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
        StepBoth();
    }
};

// A landing on a priestess's bubble hurts it and stops the copy where it stands, leaving it no motion of the
// runner's own to creep on with.
TEST_F(MonsterVariantStomp, AStompOnAShieldBubbleLeavesNoDrift)
{
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        CInstance* shield = ShieldUnderALanding(monster);
        StepOne(monster);
        ASSERT_EQ(Real(shield, VAR(num_health)), 17) << "the stomp reached the bubble";
        EXPECT_EQ(Real(monster, VAR(speed)), 0);
        EXPECT_EQ(Text(monster, VAR(fsm_state)), "IDLE [INI]");
        // The bubble is removed before the next turn, so that the other copy's landing meets its
        // own bubble and not a leftover one.
        Call(BUILTIN(instance_destroy), shield, shield);
    }
}

// Writes the landing state straight into the copy in place of flying it, so that one step gives
// the result for an exact fall speed. Falls of 5 and 20 sound quiet and high, falls of 40 and 60
// loud and at normal pitch.
TEST_F(MonsterVariantActions, TheLandingsLoudnessPitchAndDamageFollowTheFall)
{
    // The results are rounded to whole numbers. A fall of 20 gives 1.6 cubed = 4.096, so 4, for
    // the flightless copy and 1.4 cubed = 2.744, so 3, for the older one. A fall of 40 gives
    // 32.768, so 33, against 21.952 held at 20. The shield column follows the 0.07 formula for
    // both copies, and a fall of 5 stays below 1 in both formulas and is lifted to 1.
    struct Case
    {
        double fall;
        double gain, pitch;
        double flightlessDamage, oldDamage, shieldDamage;
    };
    // Damage with an attack of 1: (0.08 v)^3 up to 35 and (0.07 v)^3 up to 20, at least 1.
    const Case cases[] = {
        {5, 0.35, 1.3, 1, 1, 1},
        {20, 0.35, 1.3, 4, 3, 3},
        {40, 0.7, 1.0, 33, 20, 20},
        {60, 0.7, 1.0, 35, 20, 20},
    };
    for (const Case& c : cases)
        for (CInstance* monster : {m_Flightless, m_Old})
        {
            SCOPED_TRACE(std::to_string(c.fall) + (monster == m_Old ? " older" : " flightless"));
            ClearLog();
            // An attack of 1 leaves the damage equal to the bare formula, so the table needs no
            // further factor.
            Set(monster, VAR(num_attack), 1);
            Set(monster, VAR(fsm_action), "JUMP [EXE]");
            // The vertical speed is zeroed while num_attack_mod carries the fall, so the
            // differences between the cases can come only from num_attack_mod.
            Set(monster, VAR(num_vspeed), 0);
            Set(monster, VAR(num_attack_mod), c.fall);
            Set(monster, VAR(is_touching_ground), 1);
            StepOne(monster);
            EXPECT_NEAR(Real(monster, VAR(num_gain_mod)), c.gain, 1e-9);
            EXPECT_NEAR(Real(monster, VAR(num_pitch_mod)), c.pitch, 1e-9);
            ASSERT_EQ(Calls("scr_attack_exe").size(), 1u);
            EXPECT_EQ(Calls("scr_attack_exe")[0].Real(5), monster == m_Old ? c.oldDamage : c.flightlessDamage);
            EXPECT_EQ(Calls("scr_attack_magic_shield_exe")[0].Real(5), c.shieldDamage);
            // A harder fall widens the stomp.
            const double half = (Calls("scr_attack_exe")[0].Real(2) - Calls("scr_attack_exe")[0].Real(0)) / 2;
            // Arguments 0 and 2 are the left and right edges, so half their distance is the reach
            // to one side. The factor starts to count above a fall of about 13.3: 5 gives 0.375
            // and stays at 1, 20 gives 1.5, 40 gives 3 and 60 gives 4.5.
            EXPECT_NEAR(half, Global(VAR(RULER_SMALL)) * std::max(1.0, 0.075 * c.fall), 1e-9);
            EXPECT_EQ(Text(monster, VAR(fsm_state)), "IDLE [INI]") << "idle again, walking on from the next step";
            EXPECT_EQ(Text(monster, VAR(fsm_action)), "IDLE [INI]");
        }
}

// The first half looks at the launch speed of a flightless copy without health, the second at what
// holding the button costs the older copy. Both write JUMP [INI] directly, which skips the step
// that a button press needs first.
TEST_F(MonsterVariantActions, AnEmptyMonsterLeapsTwiceAsHighAndAHeldJumpCosts)
{
    Set(m_Flightless, VAR(num_health), 0);
    const double launch = Real(m_Flightless, VAR(num_jump_speed));
    Set(m_Flightless, VAR(fsm_action), "JUMP [INI]");
    StepOne(m_Flightless);
    // Gravity has acted once after the launch.
    EXPECT_LT(Real(m_Flightless, VAR(num_vspeed)), -1.5 * launch);

    // Enough health that the charge shows as a drop and the copy does not count as empty, which
    // would change its launch.
    Set(m_Old, VAR(num_health), 500);
    Set(m_Old, VAR(fsm_action), "JUMP [INI]");
    Hold("ACTION1");
    StepOne(m_Old);
    // Read after the launching step, so that the drop measured next belongs to a step in the air
    // with the button held.
    const double before = Real(m_Old, VAR(num_health));
    StepOne(m_Old);
    EXPECT_LT(Real(m_Old, VAR(num_health)), before);
    EXPECT_EQ(Real(m_Old, VAR(is_flashing)), 1);
    // The flag is switched on in the middle of the flight with the button still down, so the
    // rampage is the one thing the test changes between the charged step and the free one.
    Set(m_Old, VAR(is_rampaging), 1);
    const double rampaging = Real(m_Old, VAR(num_health));
    StepOne(m_Old);
    EXPECT_GE(Real(m_Old, VAR(num_health)), rampaging) << "free while rampaging";
}

// Holding a direction in a rampage is enough for the older copy to dash, with no double tap. Both
// the global flag and the copy's own flag are set, as a real rampage sets both.
TEST_F(MonsterVariantActions, TheOlderCopyDashesWhenItWalksInARampage)
{
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    Set(m_Old, VAR(is_rampaging), 1);
    Set(m_Old, VAR(num_health), 500);
    Hold("RIGHT");
    StepOne(m_Old);
    EXPECT_EQ(Text(m_Old, VAR(fsm_attack)), "DASH [EXE]");
    EXPECT_EQ(Playing(m_Old), "dash_001");
    EXPECT_EQ(Real(m_Old, VAR(first_dash)), 1);
    // num_dash_distance is read after the step because starting the dash writes it. The product is
    // the plain dash speed, and the expected target is twice that.
    const double rush = Real(m_Old, VAR(move_speed_x_min)) * Real(m_Old, VAR(num_dash_distance));
    EXPECT_NEAR(Real(m_Old, VAR(num_hspeed_target)), 2 * rush, 1e-9) << "twice as fast in a rampage";
    EXPECT_EQ(Real(m_Old, VAR(is_dashing)), 1);

    // Letting go ends the dash.
    Hold("RIGHT", false);
    StepOne(m_Old);
    EXPECT_EQ(Real(m_Old, VAR(is_dashing)), 0);
    // Only leaving the dash is asserted, because the copy may already have moved on from one idle
    // phase to the next within this step.
    EXPECT_NE(Text(m_Old, VAR(fsm_attack)), "DASH [EXE]");

    // The flightless copy never dashes: its double tap needs a contact the ground test never reports.
    Press("RIGHT");
    // Two presses in two successive steps form the double tap, so it is not slowness that keeps
    // the dash from starting.
    StepOne(m_Flightless);
    Press("RIGHT");
    StepOne(m_Flightless);
    EXPECT_EQ(Real(m_Flightless, VAR(is_dashing)), 0);
    EXPECT_EQ(Real(m_Flightless, VAR(first_dash)), 0);
}

TEST_F(MonsterVariantActions, AFireBreathThrowsOneFireballAndCostsHealth)
{
    // With the answer fixed at 0 the breath cannot end by itself. The test decides when it does,
    // by recording the script again with the answer 1 further down.
    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 0);
    Set(m_Flightless, VAR(num_health), 500);
    Press("ACTION2");
    StepOne(m_Flightless);
    EXPECT_EQ(Text(m_Flightless, VAR(fsm_attack)), "ATTACK FIRE [INI]") << "the breath starts a step later";
    StepOne(m_Flightless);
    EXPECT_EQ(Text(m_Flightless, VAR(fsm_attack)), "ATTACK FIRE [EXE]");
    EXPECT_EQ(Playing(m_Flightless), "attack_fire_001");
    EXPECT_EQ(Real(m_Flightless, VAR(first_attack)), 1);
    EXPECT_EQ(Count(Object::obj_fx_fire_001), 0) << "not before the wind-up";

    const double level = Real(m_Flightless, VAR(num_level));
    const double health = Real(m_Flightless, VAR(num_health));
    // Moves the animation past the frame at which the fire is thrown. Three steps are then run
    // with the frame already passed, so a breath that threw in each of them would leave three
    // fireballs.
    Set(m_Flightless, VAR(image_index), 125);
    StepOne(m_Flightless, 3);
    EXPECT_EQ(Count(Object::obj_fx_fire_001), 1) << "exactly one fire per breath";
    // Level and health are read before the throw, since the price depends on the level at that
    // moment. At level 2 it would be (2 + 1) x 25 = 75, and it is paid once although three steps
    // ran.
    EXPECT_NEAR(Real(m_Flightless, VAR(num_health)), health - (level + 1) * 25, 1e-9);
    const Value fire = Get(m_Flightless, VAR(my_fx_fire));
    // Angles run anticlockwise with 270 pointing straight down, so 310 leans 40 degrees to the
    // right and 230 leans 40 degrees to the left. A positive is_facing means right.
    const double facing = Real(m_Flightless, VAR(is_facing));
    // On the ground the fireball heads down at 310 or 230 degrees.
    EXPECT_NEAR(GetOn(fire, VAR(direction)).Real(), facing > 0 ? 310 : 230, 1e-9);
    EXPECT_EQ(GetOn(fire, VAR(my_parent)).Real(), m_Flightless->m_ID);

    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 1);
    StepOne(m_Flightless);
    EXPECT_EQ(Text(m_Flightless, VAR(fsm_attack)), "IDLE [INI]");
    // The breath takes the jump away while it runs, so its end has to give it back, or the monster
    // would stay unable to jump.
    EXPECT_EQ(Real(m_Flightless, VAR(can_jump)), 1);
}

// Starts the breath from its first phase with no health at all, so the fireball can only come from
// the running power-up timer. One step enters the breath, and the next, with the frame moved on,
// throws.
TEST_F(MonsterVariantActions, AnUnlimitedBreathIsFreeAndLeavesTheLevelAtTwo)
{
    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 0);
    Set(m_Old, VAR(num_health), 0);
    Set(m_Old, VAR(timer_unlimited_attack_fire), 100);
    Set(m_Old, VAR(fsm_attack), "ATTACK FIRE [INI]");
    // At this height above the ground the tilt reaches its limit, which the last check reads from
    // angle_mod.
    Set(m_Old, VAR(y), kGround - 200);
    StepOne(m_Old);
    Set(m_Old, VAR(image_index), 120);
    StepOne(m_Old);
    ASSERT_EQ(Count(Object::obj_fx_fire_001), 1);
    EXPECT_EQ(Real(m_Old, VAR(num_level)), 2);
    EXPECT_EQ(GetOn(Get(m_Old, VAR(my_fx_fire)), VAR(num_attack)).Real(), 3);
    EXPECT_EQ(Real(m_Old, VAR(angle_mod)), 10) << "the tilt is capped high up";
}

TEST_F(MonsterVariantActions, ARageSmashesForNineteenStepsWiderInACrisis)
{
    // The animation is reported as unfinished throughout, which leaves the rage's own timer as the
    // thing that ends it and makes the step count exact.
    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 0);
    // The value 1 is the crisis and triples the width, while 4 gives the plain width. Both runs
    // end at 4, so the crisis is used up by the rage.
    for (const double critical : {4.0, 1.0})
    {
        SCOPED_TRACE(critical);
        ClearLog();
        Set(m_Old, VAR(num_critical), critical);
        Set(m_Old, VAR(fsm_attack), "RAGE [INI]");
        StepOne(m_Old);
        EXPECT_EQ(Playing(m_Old), "rage_001");
        EXPECT_EQ(Text(m_Old, VAR(fsm_state)), "NONE") << "no walking in a rage";
        EXPECT_EQ(Real(m_Old, VAR(attack_width_target)), Global(VAR(RULER_MEDIUM)) * (critical == 1 ? 3 : 1));
        // The step that started the rage ran before this count began, so the total is one more
        // than the number returned.
        const int steps = StepUntil(
            m_Old, [&] { return Text(m_Old, VAR(fsm_state)) != "NONE"; }, 200);
        EXPECT_EQ(steps + 1, 101) << "the hundredth count-down ends it in the step after";
        // The log was cleared before the rage began, so the 19 strikes belong to this rage alone,
        // although it lasts far longer than 19 steps.
        EXPECT_EQ(Calls("scr_attack_exe").size(), 19u);
        EXPECT_EQ(Real(m_Old, VAR(num_critical)), 4);
    }
}

// The idle loop is about to wrap when the rage starts; that is not the end of the rage's animation.
TEST_F(MonsterVariantActions, ARageStartedAtTheEndOfTheIdleLoopRunsUntilItsOwnAnimationEnds)
{
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        StepOne(monster);
        ASSERT_EQ(Playing(monster), "idle_001");
        // Puts the idle animation on its last frame. The real animation check is in use here, so
        // asking it before the rage's animation has replaced the idle one would end the rage in
        // its first step.
        Set(monster, VAR(image_index), Real(monster, VAR(image_number)));
        Set(monster, VAR(fsm_attack), "RAGE [INI]");
        StepOne(monster);
        EXPECT_EQ(Text(monster, VAR(fsm_attack)), "RAGE [EXE]");
        EXPECT_EQ(Text(monster, VAR(fsm_state)), "NONE");
        EXPECT_EQ(Playing(monster), "rage_001");
        StepOne(monster);
        // The rage counts down from 100, so after the starting step and one more 98 are left. That
        // shows the timer, and not the animation, is keeping it going so far.
        EXPECT_EQ(Real(monster, VAR(timer_rage)), 98);
        EXPECT_EQ(Text(monster, VAR(fsm_attack)), "RAGE [EXE]");
        // Now the rage's own animation is on its last frame, and that ends the rage although
        // nearly all of its timer is left. Whichever of the two runs out first decides.
        Set(monster, VAR(image_index), Real(monster, VAR(image_number)));
        StepOne(monster);
        EXPECT_EQ(Text(monster, VAR(fsm_attack)), "IDLE [INI]") << "the rage's own animation ends it";
    }
}

// Writes the bite's first phase directly, because the button cannot bring it about in this world,
// as the end of the test shows.
TEST_F(MonsterVariantActions, ABiteThatHasNotHitChewsQuietlyFromItsFirstStep)
{
    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 0);
    Set(m_Flightless, VAR(fsm_attack), "EAT [INI]");
    StepOne(m_Flightless);
    EXPECT_EQ(Playing(m_Flightless), "eat_001");
    ASSERT_EQ(Calls("scr_attack_exe").size(), 1u);
    EXPECT_EQ(Calls("scr_attack_exe")[0].Text(6), "EAT");
    // The quarter in this entry of the sound array is what the word quietly in the test's name
    // rests on.
    EXPECT_EQ(GetGlobalAt(VAR(ARRAY_SFX), 2, 1).Real(), 0.25);
    // Pressing eat never starts a bite: the ground test never reports contact.
    Set(m_Flightless, VAR(fsm_attack), "IDLE [INI]");
    Press("ACTION3");
    StepOne(m_Flightless);
    EXPECT_EQ(Text(m_Flightless, VAR(fsm_attack)), "IDLE [EXE]");
}

// Runs one rampage from its first step to its last. A timer at its full length starts the rampage,
// and the same step already counts it down from 500 to 499.
TEST_F(MonsterVariantActions, AFullMeterRampagesFiveHundredStepsAndDrainsIt)
{
    CInstance* engine = Create(Object::obj_main_engine);
    (void)engine;
    Set(m_Old, VAR(num_health_max), 1000);
    Set(m_Old, VAR(num_health), 1000);
    Set(m_Old, VAR(timer_max), Real(m_Old, VAR(timer_max_init)));
    ClearLog();
    StepOne(m_Old);
    EXPECT_EQ(Real(m_Old, VAR(timer_max)), 499);
    EXPECT_EQ(Real(m_Old, VAR(is_rampaging)), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 1);
    bool music = false;
    for (const Recorded& call : Calls("scr_audio_play"))
        music |= call.Real(0) == Sound::bgm_rampage;
    EXPECT_TRUE(music);
    EXPECT_EQ(Count(Object::obj_fennQuill), 1);

    // The starting step ran before this count, so the sum with it gives the full 500.
    const int steps = StepUntil(
        m_Old, [&] { return Real(m_Old, VAR(is_rampaging)) == 0; }, 600);
    EXPECT_EQ(steps + 1, 500);
    EXPECT_EQ(Real(m_Old, VAR(num_health)), 0);
    StepOne(m_Old);
    EXPECT_EQ(Global(VAR(GAMEPLAY_IS_RAMPAGING)), 0);
    EXPECT_EQ(Real(m_Old, VAR(first_rampage_end)), 1);
}

// Eating to a full meter again while rampaging starts the rampage afresh with a fresh overlay and its glow alone.
TEST_F(MonsterVariantActions, ARefilledRampageShowsOneOverlayWithOneGlow)
{
    // The overlays are counted over both copies and all refills. A restart that left the old
    // overlay standing would raise the count with each refill, and so would an overlay left by the
    // flightless copy when the older one starts.
    Create(Object::obj_main_engine);
    for (CInstance* monster : {m_Flightless, m_Old})
        for (int refill = 0; refill < 3; ++refill)
        {
            Set(monster, VAR(timer_max), Real(monster, VAR(timer_max_init)));
            StepOne(monster, 5);
            EXPECT_EQ(Count(Object::obj_fennQuill), 1) << refill;
            EXPECT_EQ(Count(Object::obj_fennQuill_fg), 1) << refill;
        }
}

// Starts and ends a rampage in each copy with the same expectations, so that any difference
// between the copies shows up under the label of its case.
TEST_F(MonsterVariantActions, TheRampageTimerStartsAndEndsAlikeInBothCopiesWithOrWithoutParticles)
{
    Create(Object::obj_main_engine);
    CInstance* camera = Create(Object::obj_camera, kStartX, kGround);
    Set(camera, VAR(zoom_target), 1);
    Set(camera, VAR(is_shaking), 0);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    SetGlobal(VAR(RULER_TINY), 40);
    SetGlobal(VAR(RULER_SMALL), 100);
    // These scripts are logged and not run. The fades therefore neither change nor remove the
    // overlays, and the number of fades can be compared with the number of overlays counted before
    // the end.
    for (const auto& [script, name] : {std::pair{Script::scr_audio_pause, "pause"}, {Script::scr_audio_resume, "resume"},
                                       {Script::scr_audio_stop, "stop"}, {Script::scr_flash_exe, "flash"},
                                       {Script::scr_shake_exe, "shake"}, {Script::TweenFire, "fade"}})
        RecordScript(script, name);
    // Counts the calls of one script whose first argument is the given sound, so that other sounds
    // in the same step do not disturb the check.
    const auto played = [&](const char* name, double sound)
    {
        int n = 0;
        for (const Recorded& call : Calls(name))
            n += call.Real(0) == sound ? 1 : 0;
        return n;
    };
    struct Case
    {
        CInstance* monster;
        bool particles;
    };
    // The cases without particles stand last because they overwrite part_fennQuill with -1 and
    // nothing puts it back.
    for (const Case c : {Case{m_Flightless, true}, Case{m_Old, true}, Case{m_Flightless, false}, Case{m_Old, false}})
    {
        const std::string what = std::string(c.monster == m_Old ? "older" : "flightless") +
                                 (c.particles ? " with particles" : " without particles");
        // The recorded fades leave the overlays of the previous case standing, so they are
        // destroyed here, or the counts below would add up from case to case.
        CallScript(Script::scr_instance_destroy, m_pSelf, m_pSelf, {Object::obj_fennQuill});
        CallScript(Script::scr_instance_destroy, m_pSelf, m_pSelf, {Object::obj_fennQuill_fg});
        // A foreground overlay made by hand gives the end something to fade even without
        // particles, where the start makes no obj_fennQuill.
        Create(Object::obj_fennQuill_fg);
        if (!c.particles) Set(c.monster, VAR(part_fennQuill), -1);
        Set(c.monster, VAR(num_health_max), 1000);
        Set(c.monster, VAR(num_health), 1000);
        Set(c.monster, VAR(timer_max), Real(c.monster, VAR(timer_max_init)));
        ClearLog();
        StepOne(c.monster);
        EXPECT_EQ(Real(c.monster, VAR(timer_max)), 499) << what;
        // The meter follows the timer: 499 of 500 steps left on a meter of 1000 gives 998.
        EXPECT_EQ(Real(c.monster, VAR(num_health)), 998) << what;
        EXPECT_EQ(Real(c.monster, VAR(is_flashing)), 1) << what;
        EXPECT_EQ(played("pause", Sound::bgm_default), 1) << what;
        EXPECT_EQ(played("scr_audio_play", Sound::bgm_rampage), 1) << what;
        ASSERT_EQ(Calls("flash").size(), 1u) << what;
        // The flash has to run on the camera and not on the monster that starts it, so the logged
        // caller is compared with the camera.
        EXPECT_EQ(Calls("flash")[0].self, camera->m_ID) << what;
        EXPECT_EQ(Calls("flash")[0].Text(0), "YELLOW") << what;
        EXPECT_EQ(Count(Object::obj_fennQuill), c.particles ? 1 : 0) << what;
        ASSERT_EQ(Calls("shake").size(), 1u) << what;
        EXPECT_DOUBLE_EQ(Calls("shake")[0].Real(0), 3) << what;
        EXPECT_DOUBLE_EQ(Calls("shake")[0].Real(1), 150) << what;

        // A timer cut to 1 runs one more rampage step and the whole end.
        Set(c.monster, VAR(timer_max), 1);
        // Counted before the last step, so that the number of fades has a figure to match that
        // does not come from the end itself. With particles there are at least two, the overlay of
        // the start and the foreground one made by hand.
        const size_t overlays = size_t(Count(Object::obj_fennQuill) + Count(Object::obj_fennQuill_fg));
        EXPECT_GE(overlays, c.particles ? 2u : 1u) << what;
        ClearLog();
        StepOne(c.monster);
        EXPECT_EQ(Real(c.monster, VAR(timer_max)), 0) << what;
        EXPECT_EQ(Real(c.monster, VAR(is_rampaging)), 0) << what;
        EXPECT_EQ(Real(c.monster, VAR(is_flashing)), 0) << what;
        // The drop from 998 to 0 in one step shows that the meter is not lowered by a fixed 2 per
        // step, which would leave 996.
        EXPECT_NEAR(Real(c.monster, VAR(num_health)), 0, 1e-9) << what;
        EXPECT_EQ(played("stop", Sound::bgm_rampage), 1) << what;
        EXPECT_EQ(played("resume", Sound::bgm_default), 1) << what;
        EXPECT_EQ(played("scr_audio_play", Sound::bgm_rampage), 0) << what;
        const std::vector<Recorded> fades = Calls("fade");
        ASSERT_EQ(fades.size(), overlays) << what << ": every overlay fades, the foreground ones too";
        for (const Recorded& fade : fades)
        {
            // Each fade takes the opacity from 1 to 0 over 50 steps. The arguments after the
            // easing and the 4th and 5th are read in the order start, end, duration.
            EXPECT_EQ(fade.Real(1), Script::image_alpha__) << what;
            EXPECT_EQ(fade.Real(3), Script::EaseInCirc) << what;
            EXPECT_EQ(fade.Real(4), 1) << what;
            EXPECT_EQ(fade.Real(5), 0) << what;
            EXPECT_EQ(fade.Real(6), 50) << what;
        }

        // The timer now rests at 0. If that alone counted as an end, the music would be stopped
        // and the fades started again in each later step.
        ClearLog();
        StepOne(c.monster);
        EXPECT_TRUE(Calls("stop").empty() && Calls("fade").empty()) << what << ": the end runs once";
    }
}

// A rampage timer that holds no number, as a damaged save can leave it, is not at or past the rampage's length:
// no rampage starts, and none restarts its music and overlay in every step.
TEST_F(MonsterVariantActions, ARampageTimerThatIsNoNumberStartsNoRampage)
{
    Create(Object::obj_main_engine);
    // Every ordered comparison with a NaN is false, so a start condition written as not below the
    // length would let it through, while at or above the length keeps it out. The plain values 0
    // and -1 stand for a timer at rest.
    for (CInstance* monster : {m_Flightless, m_Old})
        for (const double timer : {std::nan(""), 0.0, -1.0})
        {
            const std::string what = std::string(monster == m_Old ? "older " : "flightless ") + std::to_string(timer);
            CallScript(Script::scr_instance_destroy, m_pSelf, m_pSelf, {Object::obj_fennQuill});
            Set(monster, VAR(timer_max), timer);
            ClearLog();
            // Three steps and not one, so that a rampage starting late or starting over would also
            // be caught.
            StepOne(monster, 3);
            EXPECT_TRUE(Calls("scr_audio_play").empty()) << what;
            EXPECT_EQ(Count(Object::obj_fennQuill), 0) << what;
            EXPECT_EQ(Real(monster, VAR(is_rampaging)), 0) << what;
        }
}

TEST_F(MonsterVariantActions, AStarvingMonsterThatHasEatenIsWarnedToEatAgain)
{
    // Known words are put into two language entries so that the finished sentence can be
    // recognised, whatever the loaded language holds.
    SetGlobalAt(VAR(LANG_CURRENT), At(ToIndex(Global(VAR(LANG_DATA))), 197), "Press ");
    SetGlobalAt(VAR(LANG_CURRENT), At(ToIndex(Global(VAR(LANG_DATA))), 198), " to eat");
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        SCOPED_TRACE(monster == m_Old ? "older" : "flightless");
        // The texts of the first copy are still there when the second has its turn, so the later
        // counts are taken relative to this one.
        const int32_t before = Count(Object::obj_gib_text);
        Set(monster, VAR(num_health), 0);
        // 400 steps are more than the 301 after which the warning comes below, so the silence is
        // due to the missing meal and not to a wait that was too short.
        StepOne(monster, 400);
        EXPECT_EQ(Count(Object::obj_gib_text), before) << "no warning before a first meal";

        Set(monster, VAR(first_eat), 1);
        const int steps = StepUntil(monster, [&] { return Real(monster, VAR(first_eat)) == 0; });
        // The 400 starving steps before do not shorten this wait: it runs in full from the moment
        // first_eat is set.
        EXPECT_EQ(steps, 301);
        EXPECT_EQ(Count(Object::obj_gib_text), before + 2);
        // Clearing first_eat keeps the warning from coming again at once, while first_eat_forever
        // goes on remembering that a meal was had.
        EXPECT_EQ(Real(monster, VAR(first_eat_forever)), 1);
        EXPECT_EQ(Real(monster, VAR(timer_announcement)), 200);
        const Value headline = Get(monster, VAR(gib_text_tutorial3));
        EXPECT_EQ(std::string(GetOn(headline, VAR(fsm_state)).Text()), "SPAWN WARNING [INI]");
        const std::string text = LanguageText(90).Text();
        if (monster == m_Old)
        {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the text begins with the word.
            EXPECT_EQ(text.rfind("Press ", 0), 0u);
        }
        // The flightless copy takes the end of the sentence from the language entry, while the
        // older one has an ending of its own that does not come from the words set above.
        EXPECT_NE(text.find(monster == m_Old ? " to Eat and fill your Hunger Meter!" : " to eat"), std::string::npos);
    }
}

// The hint's timer doubles as its stage. It counts down to the moment of showing, and the values
// below zero then stand for the stages after it.
TEST_F(MonsterVariantActions, TheControlsHintShowsWhenDueAndGoesOnceUsed)
{
    const int32_t before = Count(Object::obj_gib_text);
    Set(m_Flightless, VAR(timer_show_controls), 1);
    Set(m_Old, VAR(timer_show_controls), 1);
    StepBoth(2);
    // The three are one controls hint for each copy and the dash hint of the flightless one.
    EXPECT_EQ(Count(Object::obj_gib_text), before + 3) << "the flightless copy adds the dash hint";
    EXPECT_EQ(Real(m_Flightless, VAR(timer_show_controls)), -1);
    EXPECT_FALSE(Exists(m_Old, VAR(gib_text_dashInstructions))) << "the older copy has no dash hint";
    StepBoth();
    EXPECT_EQ(Real(m_Old, VAR(timer_show_controls)), -2);

    // All three flags are set before the step, as the hint goes once jumping, attacking and eating
    // have each been done.
    for (const VariableSlotRecord* flag : {&VAR(first_jump), &VAR(first_attack), &VAR(first_eat_forever)})
        Set(m_Old, *flag, 1);
    // The text is fetched before the step, so that the check afterwards looks at the very text
    // that was showing.
    const Value controls = Get(m_Old, VAR(gib_text_controls));
    StepOne(m_Old);
    EXPECT_EQ(Real(m_Old, VAR(timer_show_controls)), -3);
    EXPECT_EQ(std::string(GetOn(controls, VAR(fsm_state)).Text()), "IDLE NORMAL [EXE]");

    // The dash hint goes with the first jump out of a dash, passing -3 to -4 in one step.
    Set(m_Flightless, VAR(first_dash_jump), 1);
    StepOne(m_Flightless);
    EXPECT_EQ(Real(m_Flightless, VAR(timer_show_controls)), -4);
}

// Records the engine's particle calls to see the exact arguments of a rampage's start and end,
// with a camera that is already shaking and zoomed out.
TEST_F(MonsterVariantActions, TheRampageStreamsTenParticlesSizesThemToTheZoomAndThawsAFreezeAtItsEnd)
{
    Create(Object::obj_main_engine);
    CInstance* camera = Create(Object::obj_camera, kStartX, kGround);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    Set(camera, VAR(has_spawned), 1);
    Set(camera, VAR(zoom_target), 2);
    Set(camera, VAR(is_shaking), 1);
    // The position the shake began from. The values lie far from the camera's own place, so
    // finding them in it later proves that it was moved back.
    Set(camera, VAR(shake_x_init), 1234);
    Set(camera, VAR(shake_y_init), 567);
    for (const auto& [record, name] :
         std::initializer_list<std::pair<BuiltinSlotRecord*, const char*>>{{&BUILTIN(part_emitter_stream), "stream"},
                                                                           {&BUILTIN(part_type_size), "size"},
                                                                           {&BUILTIN(part_type_scale), "scale"}})
        Record(*record, name);
    for (const auto& [script, name] : {std::pair{Script::scr_shake_exe, "shake"}, {Script::scr_flash_exe, "flash"}})
        RecordScript(script, name);
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        const char* what = monster == m_Old ? "older" : "flightless";
        // The handles are read from the copy itself, so the logged arguments are compared with
        // this copy's particles and not with the other's.
        const double system = Real(monster, VAR(part_fennQuill));
        const double emitter = Real(monster, VAR(part_fennQuill_emitter1));
        const double particle = Real(monster, VAR(part_fennQuill_particle1));
        Set(monster, VAR(num_health_max), 1000);
        Set(monster, VAR(num_health), 1000);
        // Three past the length, so a start that compared for equality would miss it. The step
        // still takes one off: 503 becomes 502.
        Set(monster, VAR(timer_max), Real(monster, VAR(timer_max_init)) + 3);
        Set(camera, VAR(x), 0);
        Set(camera, VAR(zoom_target), 2);
        ClearLog();
        StepOne(monster);
        EXPECT_EQ(Real(monster, VAR(timer_max)), 502) << what << ": a timer past the length starts a rampage too";
        ASSERT_EQ(Calls("stream").size(), 1u) << what;
        const Recorded stream = Calls("stream")[0];
        EXPECT_EQ((std::vector<double>{stream.Real(0), stream.Real(1), stream.Real(2), stream.Real(3)}),
                  (std::vector<double>{system, emitter, particle, 10}))
            << what;
        ASSERT_EQ(Calls("flash").size(), 1u) << what;
        const Recorded flash = Calls("flash")[0];
        EXPECT_EQ((std::vector<double>{flash.Real(1), flash.Real(2), flash.Real(3), flash.Real(4)}),
                  (std::vector<double>{-4, -4, -4, -4}))
            << what << ": the yellow flash with its type's defaults";
        ASSERT_EQ(Calls("size").size(), 1u) << what;
        const Recorded size = Calls("size")[0];
        // At a zoom of 2 the sizes are 16 / 2 = 8 and 20 / 2 = 10.
        EXPECT_EQ((std::vector<double>{size.Real(0), size.Real(1), size.Real(2), size.Real(3), size.Real(4)}),
                  (std::vector<double>{particle, 8, 10, 0, 0}))
            << what << ": 16 and 20 over the zoom";
        ASSERT_EQ(Calls("scale").size(), 1u) << what;
        const Recorded scale = Calls("scale")[0];
        EXPECT_EQ((std::vector<double>{scale.Real(0), scale.Real(1), scale.Real(2)}),
                  (std::vector<double>{particle, 2, 0.2}))
            << what;
        EXPECT_EQ(Real(camera, VAR(x)), 1234) << what << ": a shaking camera is put back before the new shake";
        EXPECT_EQ(Real(camera, VAR(y)), 567) << what;

        // The end: a freeze still running is cut to its last step, and the stream stops.
        Set(monster, VAR(timer_max), 1);
        Set(monster, VAR(timer_is_frozen), 50);
        Set(monster, VAR(frozen_image_speed_default), 10);
        ClearLog();
        StepOne(monster);
        EXPECT_EQ(Real(monster, VAR(timer_is_frozen)), 1) << what;
        ASSERT_EQ(Calls("stream").size(), 1u) << what;
        // A stream of 0 particles is how the emitter is told to stop. Without this call it would
        // go on emitting after the rampage.
        EXPECT_EQ(Calls("stream")[0].Real(3), 0) << what;
        EXPECT_EQ(Calls("size").size(), 1u) << what << ": the zoom is followed outside a rampage too";
        ClearLog();
        StepOne(monster);
        // The stop is sent once. The size call checked next still comes, since it depends on the
        // camera and not on the rampage.
        EXPECT_TRUE(Calls("stream").empty()) << what;
        EXPECT_EQ(Calls("size").size(), 1u) << what;
    }
}

TEST_F(MonsterVariantActions, AHeldJumpCostsByLevelAndALetGoCutsTheRiseOnlyHighUp)
{
    // Gravity stands still, so that each step shows what the jump itself did to the speed.
    RecordScript(Script::scr_gravity_exe, "gravity");
    // With health changes logged and not carried out, the meter stays at 500, and the charge can
    // be read as an argument.
    RecordScript(Script::scr_health_update, "health");
    const double small = Global(VAR(RULER_SMALL));
    // Each row gives the state before one airborne step and what it must leave. A let-go cuts the
    // speed only when the copy is high enough and rising faster than a fifth of its jump speed:
    // -20 / 5 = -4 replaces -10 but leaves -3 alone. Flashing follows the held button, even where
    // the jump is free.
    const struct
    {
        double height, vspeed;
        bool held;
        double unlimited, rampaging;
        double vspeedAfter, cost; // cost 0: no charge
        double flashing;
    } cases[] = {
        {small + 50, -10, false, 0, 0, -4, 0, 0},  // let go high up: a fifth of the jump speed of 20
        {small + 50, -3, false, 0, 0, -3, 0, 0},   // a slower rise stays
        {small - 1, -10, false, 0, 0, -10, 0, 0},  // too near the ground to cut
        {small + 50, -10, true, 0, 0, -10, -4, 1}, // held: (level 3 + 1) x cost 1 per step
        {small + 50, -10, true, 30, 0, -10, 0, 1}, // the jump power-up makes it free
        {small + 50, -10, true, 0, 1, -10, 0, 1},  // and so does a rampage
    };
    for (CInstance* monster : {m_Flightless, m_Old})
        for (const auto& c : cases)
        {
            const std::string what = std::string(monster == m_Old ? "older" : "flightless") + " at height " +
                                     std::to_string(c.height) + " speed " + std::to_string(c.vspeed) +
                                     (c.held ? " held" : "") + (c.unlimited > 0 ? " unlimited" : "") +
                                     (c.rampaging > 0 ? " rampaging" : "");
            // Each field the step depends on is written again for each row, because the same copy
            // goes through all rows and would otherwise carry over the speed, height or flags of
            // the last one.
            Set(monster, VAR(fsm_action), "JUMP [EXE]");
            Set(monster, VAR(y), kGround - c.height);
            Set(monster, VAR(num_vspeed), c.vspeed);
            Set(monster, VAR(num_jump_speed), 20);
            Set(monster, VAR(num_level), 3);
            Set(monster, VAR(num_health_cost_jump), 1);
            Set(monster, VAR(num_health), 500);
            Set(monster, VAR(timer_unlimited_jump), c.unlimited);
            Set(monster, VAR(is_rampaging), c.rampaging);
            // A timer at 0 starts no rampage, so is_rampaging alone decides whether the row counts
            // as one.
            Set(monster, VAR(timer_max), 0);
            Set(monster, VAR(is_touching_ground), 0);
            Hold("ACTION1", c.held);
            ClearLog();
            StepOne(monster);
            EXPECT_EQ(Real(monster, VAR(num_vspeed)), c.vspeedAfter) << what;
            const std::vector<Recorded> charges = Calls("health");
            if (c.cost < 0)
            {
                ASSERT_FALSE(charges.empty()) << what;
                // The jump's charge is the first health change of the step. Others may follow it,
                // so their number is left open.
                EXPECT_EQ(charges[0].Real(0), c.cost) << what;
            }
            else
            {
                // Other health changes are allowed in a step without a charge, as long as none of
                // them takes health away.
                for (const Recorded& charge : charges)
                    EXPECT_GE(charge.Real(0), 0) << what << ": nothing charged for the jump";
            }
            EXPECT_EQ(Real(monster, VAR(is_flashing)), c.flashing) << what;
            ReleaseAll();
        }
}

TEST_F(MonsterVariantActions, TheAirborneCameraZoomsWithHeightAndEasesItsTargetDownWhileFalling)
{
    RecordScript(Script::scr_gravity_exe, "gravity");
    CInstance* camera = Create(Object::obj_camera, kStartX, kGround);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    // The easing of the zoom while standing, checked at the end of the loop, waits until the
    // camera has spawned.
    Set(camera, VAR(has_spawned), 1);
    CInstance* target = Create(Object::obj_camera_target_001, kStartX, 700);
    SetGlobal(VAR(ID_CAMERA_TARGET), target->m_ID);
    RecordScript(Script::TweenFire, "TweenFire", 0);
    for (CInstance* monster : {m_Flightless, m_Old})
    {
        const char* what = monster == m_Old ? "older" : "flightless";
        // Falling from 600 above the ground, the camera target following someone else.
        Set(target, VAR(my_target), -4);
        Set(target, VAR(target_y), 123);
        Set(camera, VAR(zoom_target), 1);
        Set(monster, VAR(fsm_action), "JUMP [EXE]");
        Set(monster, VAR(y), kGround - 600);
        Set(monster, VAR(num_vspeed), 5);
        Set(monster, VAR(is_touching_ground), 0);
        ClearLog();
        StepOne(monster);
        // 1 + 0.1 x 600 / 100 = 1.6. The camera is given the same value in this step.
        EXPECT_NEAR(Real(monster, VAR(zoom_target)), 1.6, 1e-12) << what << ": a tenth more per hundred pixels";
        EXPECT_NEAR(Real(camera, VAR(zoom_target)), 1.6, 1e-12) << what;
        // While the target follows someone else its held height goes back to the ground. The 123
        // written before makes that change visible.
        EXPECT_EQ(Real(target, VAR(target_y)), Global(VAR(ROOM_GROUND))) << what;
        EXPECT_TRUE(Calls("TweenFire").empty()) << what;

        // Following this monster: its height is eased to the held height over 100 steps.
        Set(target, VAR(my_target), monster->m_ID);
        // The held height now differs from the target's own 700, which gives the ease a way to go:
        // from 700 to 650.
        Set(target, VAR(target_y), 650);
        ClearLog();
        StepOne(monster);
        ASSERT_EQ(Calls("TweenFire").size(), 1u) << what;
        const Recorded tween = Calls("TweenFire")[0];
        EXPECT_EQ(tween.Real(0), target->m_ID) << what;
        EXPECT_EQ(tween.Real(1), Script::y__) << what;
        EXPECT_EQ(tween.Real(2), 0) << what;
        EXPECT_EQ(tween.Real(3), Script::EaseInOutSine) << what;
        EXPECT_EQ(tween.Real(4), 700) << what;
        EXPECT_EQ(tween.Real(5), 650) << what;
        EXPECT_EQ(tween.Real(6), 100) << what;

        // Rising under a camera target held high above the ground: the monster moves by its own speed only.
        Set(target, VAR(target_y), 650);
        Set(target, VAR(y), 100);
        Set(monster, VAR(y), kGround - 300);
        Set(monster, VAR(num_vspeed), -6);
        ClearLog();
        StepOne(monster);
        EXPECT_EQ(Real(monster, VAR(y)), kGround - 300) << what << ": gravity and the move are held for this test";
        EXPECT_EQ(Real(target, VAR(y)), 100) << what;
        EXPECT_TRUE(Calls("TweenFire").empty()) << what << ": no height ease on the way up";
        Set(target, VAR(y), 700);

        // Low down the zoom is left alone; standing again, it eases back by 2.5 % of the way each step.
        Set(monster, VAR(y), kGround - Global(VAR(RULER_SMALL)) + 1);
        Set(camera, VAR(zoom_target), 3);
        StepOne(monster);
        EXPECT_EQ(Real(camera, VAR(zoom_target)), 3) << what;
        Set(monster, VAR(fsm_action), "IDLE [EXE]");
        StepOne(monster);
        // The zoom heads for 1, so the way left is 3 - 1 = 2, and 2.5 % of it is 0.05, which gives
        // 2.95.
        EXPECT_NEAR(Real(camera, VAR(zoom_target)), 3 - 2 * 0.025, 1e-12) << what;
    }
}

TEST_F(MonsterVariantActions, ADashStartTakesItsSpeedFromTheLevelTheHeldSideAndTheOlderCopysRampage)
{
    const double slowest = Real(m_Old, VAR(move_speed_x_min));
    ASSERT_GT(slowest, 0);
    // The distance is 4 + 0.6 x level: level 5 gives 7, level 10 gives 10, and the power-up counts
    // as level 9 and gives 9.4. The target has the sign of the held side, or of the facing when no
    // side is held, and is given here in units of the slowest walking speed.
    const struct
    {
        bool old, rampaging, left, right;
        double facing, level, unlimited, health;
        double distance, target, freeSteps;
    } cases[] = {
        {false, false, false, false, 1, 0, 0, 100, 4, 4, 0},    // forward at level 0
        {false, false, false, false, -1, 5, 0, 100, 7, -7, 0},  // 4 + 0.6 x level, facing left
        {false, false, true, true, -1, 0, 20, 0, 9.4, 9.4, 10}, // both held: right; power-up level 9; empty
        {true, true, false, true, -1, 0, 0, 100, 4, 8, 0},      // held side doubled in a rampage
        {true, true, false, false, -1, 0, 0, 100, 4, -4, 0},    // the facing dash is not doubled
        {true, false, true, false, 1, 10, 0, 100, 10, -10, 0},  // no rampage: not doubled
        {false, true, true, false, 1, 0, 0, 100, 4, -4, 0},     // only the older copy doubles
    };
    for (const auto& c : cases)
    {
        CInstance* monster = c.old ? m_Old : m_Flightless;
        const std::string what = std::string(c.old ? "older" : "flightless") + (c.rampaging ? " rampaging" : "") +
                                 (c.left ? " left" : "") + (c.right ? " right" : "") + " facing " +
                                 std::to_string(c.facing) + " level " + std::to_string(c.level);
        // Only the global flag is set, not the copy's own, so the doubling of the older copy's
        // dash is shown to follow the global one.
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging ? 1 : 0);
        Hold("LEFT", c.left);
        Hold("RIGHT", c.right);
        Set(monster, VAR(is_facing), c.facing);
        Set(monster, VAR(num_level), c.level);
        Set(monster, VAR(timer_unlimited_dash), c.unlimited);
        Set(monster, VAR(num_health), c.health);
        // Values that the start must change are set to something else first, or the checks for 0
        // and 1 below would pass without it doing anything.
        Set(monster, VAR(timer_input_dash), 7);
        Set(monster, VAR(first_dash), 0);
        CInstance* self = monster;
        CInstance* other = monster;
        // Calls the start of the dash directly, so that no later part of a step can change the
        // speed before it is read.
        VariantDashStart(self, other, MonsterVariant{c.old});
        EXPECT_NEAR(Real(monster, VAR(num_dash_distance)), c.distance, 1e-9) << what;
        EXPECT_NEAR(Real(monster, VAR(num_hspeed_target)), c.target * slowest, 1e-9) << what;
        // The dash begins at nine tenths of its target. Facing left at level 5 the target is -7
        // and the first speed -6.3 times the slowest.
        EXPECT_NEAR(Real(monster, VAR(num_hspeed)), c.target * slowest * 0.9, 1e-9) << what;
        EXPECT_EQ(Real(monster, VAR(timer_dash)), c.freeSteps) << what;
        EXPECT_EQ(Real(monster, VAR(timer_input_dash)), 0) << what;
        EXPECT_EQ(Real(monster, VAR(first_dash)), 1) << what;
        EXPECT_EQ(Real(monster, VAR(is_dashing)), 1) << what;
        EXPECT_EQ(Text(monster, VAR(fsm_anim)), "DASH [INI]") << what;
        EXPECT_EQ(Text(monster, VAR(fsm_attack)), "DASH [EXE]") << what;
        ReleaseAll();
    }
}

TEST_F(MonsterVariantActions, ADashStepChargesByLevelUnlessFreeAndEndsWhenTheHeldSideOrTheHealthGoes)
{
    RecordScript(Script::scr_health_update, "health");
    CInstance* camera = Create(Object::obj_camera, kStartX, kGround);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    const double right = Global(VAR(ROOM_RIGHT)), small = Global(VAR(RULER_SMALL));
    // Each row is one step of a running dash. The charge is (level + 1) x cost, here (2 + 1) x 5 =
    // 15. A rampage, the power-up or a free step each take its place, and a free step is counted
    // down only outside a rampage. A dash without health still charges in the step that ends it,
    // while one with a free step left goes on.
    const struct
    {
        bool old;
        const char* held;
        double x, rampaging, freeSteps, unlimited, health;
        double charge; // 0: none
        double freeAfter, dashing;
        bool goesOn;
    } cases[] = {
        {false, "RIGHT", kStartX, 0, 0, 0, 500, -15, 0, 1, true},           // (level 2 + 1) x 5
        {true, "RIGHT", kStartX, 0, 0, 0, 500, -15, 0, 1, true},            //
        {false, "RIGHT", kStartX, 0, 4, 0, 500, 0, 3, 1, true},             // a free step is spent first
        {false, "RIGHT", kStartX, 0, 0, 5, 500, 0, 0, 1, true},             // the power-up makes it free
        {false, "RIGHT", kStartX, 1, 4, 0, 500, 0, 4, 1, true},             // a rampage touches nothing
        {false, "RIGHT", right - small + 1, 0, 0, 0, 500, -15, 0, 0, true}, // pushing at the edge: no dash
        {true, "RIGHT", right - small + 1, 0, 0, 0, 500, -15, 0, 1, true},  // the older copy keeps it
        {false, "LEFT", kStartX, 0, 0, 0, 500, 0, 0, 0, false},             // the held side turned away
        {false, "RIGHT", kStartX, 0, 0, 0, 0, -15, 0, 0, false},            // health and free steps gone
        {false, "RIGHT", kStartX, 0, 2, 0, 0, 0, 1, 1, true},               // empty, but a free step left
    };
    for (const auto& c : cases)
    {
        CInstance* monster = c.old ? m_Old : m_Flightless;
        const std::string what = std::string(c.old ? "older" : "flightless") + " holding " + c.held + " at " +
                                 std::to_string(c.x) + (c.rampaging > 0 ? " rampaging" : "") + " free " +
                                 std::to_string(c.freeSteps) + " unlimited " + std::to_string(c.unlimited) +
                                 " health " + std::to_string(c.health);
        ReleaseAll();
        Hold(c.held);
        // Put back to 1 for each row, since the dash moves the zoom: 1 + (1.5 - 1) / 10 = 1.05.
        // The rows that end the dash still move it once.
        Set(camera, VAR(zoom_target), 1);
        Set(monster, VAR(x), c.x);
        Set(monster, VAR(fsm_attack), "DASH [EXE]");
        Set(monster, VAR(fsm_anim), "DASH [EXE]");
        Set(monster, VAR(num_hspeed_target), 10);
        Set(monster, VAR(is_dashing), 1);
        Set(monster, VAR(is_flashing), 0);
        Set(monster, VAR(num_level), 2);
        Set(monster, VAR(num_health_cost_dash), 5);
        Set(monster, VAR(is_rampaging), c.rampaging);
        Set(monster, VAR(timer_dash), c.freeSteps);
        Set(monster, VAR(timer_unlimited_dash), c.unlimited);
        Set(monster, VAR(num_health), c.health);
        ClearLog();
        CInstance* self = monster;
        CInstance* other = monster;
        // Runs the attack part of a step alone, so movement and the rest cannot alter the speed,
        // position or flags between the set-up and the checks.
        VariantAttackMachine(self, other, MonsterVariant{c.old});
        EXPECT_NEAR(Real(camera, VAR(zoom_target)), 1.05, 1e-12) << what << ": a tenth of the way to 1.5";
        const std::vector<Recorded> charges = Calls("health");
        if (c.charge < 0)
        {
            ASSERT_EQ(charges.size(), 1u) << what;
            EXPECT_EQ(charges[0].Real(0), c.charge) << what;
        }
        else
            EXPECT_TRUE(charges.empty()) << what;
        EXPECT_EQ(Real(monster, VAR(timer_dash)), c.freeAfter) << what;
        EXPECT_EQ(Real(monster, VAR(is_dashing)), c.dashing) << what;
        if (c.goesOn)
        {
            // Going on is judged by the state and not by is_dashing: at the room's edge the
            // flightless copy stays in the dash state while is_dashing is already 0.
            EXPECT_EQ(Text(monster, VAR(fsm_attack)), "DASH [EXE]") << what;
            EXPECT_EQ(Real(monster, VAR(is_flashing)), 1) << what;
            EXPECT_EQ(Real(monster, VAR(num_hspeed_target)), 10) << what;
        }
        else
        {
            EXPECT_EQ(Text(monster, VAR(fsm_attack)), "IDLE [INI]") << what;
            EXPECT_EQ(Text(monster, VAR(fsm_anim)), "IDLE [INI]") << what;
            EXPECT_EQ(Real(monster, VAR(is_flashing)), 0) << what;
            EXPECT_EQ(Real(monster, VAR(num_hspeed_target)), 0) << what;
        }
    }
    ReleaseAll();
}

// The breath blocks the jump at its start and frees it at its end. When something else breaks it
// off, that end is not reached, so the test jumps afterwards to prove the block is gone.
TEST_F(MonsterVariantActions, ABreathCutShortByAFreezeOrTheRageKeyGivesTheJumpBack)
{
    // The animation is reported as unfinished, so the breath cannot end by itself before it is
    // interrupted, and the rage below ends through its timer, well inside the 200 steps allowed.
    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 0);
    for (const bool freeze : {true, false})
        for (CInstance* monster : {m_Flightless, m_Old})
        {
            SCOPED_TRACE(std::string(monster == m_Old ? "older" : "flightless") + (freeze ? ", frozen" : ", rage"));
            Set(monster, VAR(num_health), 500);
            Press("ACTION2");
            StepOne(monster, 2);
            ASSERT_EQ(Text(monster, VAR(fsm_attack)), "ATTACK FIRE [EXE]");
            ASSERT_EQ(Real(monster, VAR(can_jump)), 0) << "no jump while the breath winds up";
            if (freeze)
            {
                Set(monster, VAR(timer_is_frozen), 3);
                Set(monster, VAR(frozen_image_speed_default), 10);
                StepOne(monster, 2);
            }
            else
            {
                Set(monster, VAR(fsm_attack), "RAGE [INI]");
                StepUntil(
                    monster, [&] { return Text(monster, VAR(fsm_state)) != "NONE"; }, 200);
                // The rage leaves the attack state at IDLE [INI], and one more step takes it to
                // the IDLE [EXE] that both ways of interrupting must reach.
                StepOne(monster);
            }
            ASSERT_EQ(Text(monster, VAR(fsm_attack)), "IDLE [EXE]");
            EXPECT_EQ(Count(Object::obj_fx_fire_001), 0) << "the breath threw nothing";
            Press("ACTION1");
            StepOne(monster, 2);
            EXPECT_EQ(Text(monster, VAR(fsm_action)), "JUMP [EXE]");
            // Waits for the landing, so that the next turn begins on the ground again. The number
            // of steps does not matter here.
            StepUntil(monster, [&] { return Text(monster, VAR(fsm_action)) == "IDLE [EXE]"; });
        }
}

TEST_F(MonsterVariantActions, ACameraIdThatNamesNoInstanceLeavesTheMonsterAlone)
{
    // None of the three fits a 32-bit integer: not a number, infinity, and 3000000000, which lies
    // above 2147483647. Converting such a value to an int is undefined in C++, so it has to be
    // ruled out before it is used as an instance id.
    for (const double id : {std::nan(""), HUGE_VAL, 3e9})
        for (CInstance* monster : {m_Flightless, m_Old})
        {
            SCOPED_TRACE(std::string(monster == m_Old ? "older " : "flightless ") + std::to_string(id));
            SetGlobal(VAR(ID_CAMERA), id);
            SetGlobal(VAR(ID_CAMERA_TARGET), id);
            // A value other than the usual 1, so that a step which reset or eased the zoom without
            // a camera would show.
            Set(monster, VAR(zoom_target), 2);
            Set(monster, VAR(fsm_state), "WALK [EXE]");
            StepOne(monster);
            EXPECT_EQ(Real(monster, VAR(zoom_target)), 2) << "the standing zoom is the camera's";
            // The walking state must come through the step unchanged, which shows that the missing
            // camera did not cut the step short or throw the copy back to idle.
            EXPECT_EQ(Text(monster, VAR(fsm_state)), "WALK [EXE]");
        }
}

TEST_F(MonsterVariantActions, ACameraZoomThatHoldsATextStopsTheZoomStepsWithTheLanguagesError)
{
    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 0);
    CInstance* camera = Create(Object::obj_camera, kStartX, kGround);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    // Standing needs no preparation, but the table wants a function in each row, so this one does
    // nothing.
    const auto standing = [&](CInstance*) {};
    const auto dashing = [&](CInstance* monster)
    {
        Hold("RIGHT");
        Set(monster, VAR(num_hspeed_target), 10);
        Set(monster, VAR(fsm_attack), "DASH [EXE]");
    };
    const auto raging = [&](CInstance* monster) { Set(monster, VAR(fsm_attack), "RAGE [INI]"); };
    // The standing ease waits for the camera's spawn; the dash's and the rage's do not.
    const struct
    {
        const char* what;
        std::function<void(CInstance*)> start;
        double spawned;
    } cases[] = {{"standing", standing, 1}, {"dashing", dashing, 0}, {"raging", raging, 0}};
    for (const auto& c : cases)
        for (CInstance* monster : {m_Flightless, m_Old})
        {
            SCOPED_TRACE(std::string(monster == m_Old ? "older " : "flightless ") + c.what);
            // Lives for one turn of the loop, so the error found below must come from this copy
            // and this way of zooming.
            CaughtErrors caught;
            Set(camera, VAR(zoom_target), "wide");
            Set(camera, VAR(has_spawned), c.spawned);
            c.start(monster);
            StepOne(monster);
            EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
            // The error has to come before the result is written. A zoom turned into a number, or
            // joined with one as text, would no longer read as it did.
            EXPECT_EQ(Text(camera, VAR(zoom_target)), "wide") << "the zoom is left as it was";
            ReleaseAll();
            // The error may have stopped the step partway, so the zoom becomes a number again, the
            // states are put back and one ordinary step is run. Otherwise the next case would
            // start from whatever the broken step left.
            Set(camera, VAR(zoom_target), 1);
            Set(monster, VAR(fsm_state), "WALK [EXE]");
            Set(monster, VAR(fsm_action), "IDLE [INI]");
            Set(monster, VAR(fsm_attack), "IDLE [INI]");
            StepOne(monster);
        }
}
