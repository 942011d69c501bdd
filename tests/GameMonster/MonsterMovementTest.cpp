// Walking, turning and the wall bounce; the double tap for a dash; the jump with its flaps, climb cost and
// early release; the landing stomp.
#include "tests/GameMonster/MonsterWorld.h"

#include "game/entities/EntityKinds.h"
#include "game/monster/Monster.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Drives one monster by button input and by planted variables, a step at a time, and checks the
// speeds, facing, state texts and recorded calls that result. The set-up runs the spawn step
// first, so a test starts with a monster in play, and keeps its walking speed as the measure for
// later checks. Tests of a whole motion hold or press buttons over many steps; tests with a table
// of cases plant the state just before the moment of interest and step once or twice. Such cases
// share one monster, so each resets what the one before may have changed. Speeds are positive to
// the right and downwards.
class MonsterMovement : public MonsterWorld
{
protected:
    // An ASSERT that fails in the base set-up only returns from that function, so the failure is
    // asked for here before the monster is used. The speed is read after the step because the
    // spawn runs in it.
    void SetUp() override
    {
        MonsterWorld::SetUp();
        if (HasFatalFailure()) return;
        Step();
        m_Speed = Real(m_Monster, VAR(move_speed_x));
    }
    double m_Speed = 0;
};

TEST_F(MonsterMovement, WalkingEasesTowardsTheWalkingSpeedAndBackToRest)
{
    // With a speed of 0 the proportional checks below would also hold for a monster that stands
    // still.
    ASSERT_GT(m_Speed, 0);
    Hold("RIGHT");
    Step();
    // From rest the first step gives 0 + 0.1 * (m_Speed - 0).
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed)), 0.1 * m_Speed, 1e-9);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_anim)), "WALK [EXE]");
    EXPECT_EQ(Animation(), "walk_001");
    // After 100 steps in all, 0.9^100 or about 0.00003 of the gap is left, hence the wider
    // tolerance from here on.
    Step(99);
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed)), m_Speed, 1e-3);
    const double walked = Real(m_Monster, VAR(x)) - kStartX;
    // Easing in costs about 9 steps' worth of way, so 100 steps cover roughly 91 * m_Speed; 50 is
    // a loose lower bound.
    EXPECT_GT(walked, 50 * m_Speed);

    Hold("RIGHT", false);
    Step();
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed)), 0.9 * m_Speed, 1e-3) << "a tenth of the gap per step";
    EXPECT_EQ(Animation(), "idle_001");
    Step(200);
    // Easing alone would leave a tiny remainder of about 0.9^201 of the speed, so the exact
    // comparison with 0 proves a cut-off.
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed)), 0) << "snapped to rest";
}

TEST_F(MonsterMovement, TurningAndHoldingBothDirections)
{
    Hold("LEFT");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_facing)), -1);
    EXPECT_LT(Real(m_Monster, VAR(image_xscale)), 0);
    EXPECT_LT(Real(m_Monster, VAR(x)), kStartX);

    // LEFT is still held from above, so both directions are down now.
    Hold("RIGHT");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_facing)), -1) << "no turn with both held";
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), 0);
    // A released button brings the idle clip after one step, as the walking test shows; two held
    // buttons keep the walk state although the target speed is 0.
    EXPECT_EQ(Text(m_Monster, VAR(fsm_anim)), "WALK [EXE]");

    // A bite neither turns nor drives, but turning about still stops the drive.
    Hold("LEFT", false);
    // A bite just begun, as its entry leaves it.
    CInstance* other = m_Monster;
    MonsterEatEntry(m_Monster, other);
    // RIGHT is the one direction still held, against a monster facing left. The target was already
    // 0, so another value is planted to make the stop visible.
    Set(m_Monster, VAR(num_hspeed_target), -3);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_facing)), -1);
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), 0);
}

TEST_F(MonsterMovement, AStandingWallSendsTheMonsterBackButNotOneFlownOverOrFalling)
{
    CInstance* wall = Create(Object::obj_wall_001, kStartX + 40, kGround);
    Set(wall, VAR(fsm_state), "IDLE [EXE]");
    Set(m_Monster, VAR(num_hspeed), 5);
    Set(m_Monster, VAR(num_hspeed_target), 5);
    Hold("RIGHT");
    // y grows downwards, so this is lower than the wall's top edge. The last case below puts y
    // exactly on that edge, which already counts as flown over.
    Set(m_Monster, VAR(y), kGround + 1);
    Step();
    // RIGHT stays held and pulls the other way, so only the wall can have made the speed negative.
    EXPECT_LT(Real(m_Monster, VAR(num_hspeed)), 0) << "bounced";
    EXPECT_LT(Real(m_Monster, VAR(x)), kStartX);

    // Each case takes away one condition of the bounce: first the wall no longer stands while the
    // height still fits, then it stands but the monster is level with its top.
    for (const char* state : {"DIE [EXE]", "IDLE [EXE]"})
    {
        Set(wall, VAR(fsm_state), state);
        // The bounce has moved and reversed the monster, so place and speed are set anew.
        Set(m_Monster, VAR(x), kStartX);
        Set(m_Monster, VAR(num_hspeed), 5);
        Set(m_Monster, VAR(y), std::string(state) == "DIE [EXE]" ? kGround + 1 : Real(wall, VAR(bbox_top)));
        Step();
        EXPECT_GT(Real(m_Monster, VAR(num_hspeed)), 0) << state;
    }
}

TEST_F(MonsterMovement, TwoPressesOfTheFacingDirectionWithinTheWindowAskForADash)
{
    struct Case
    {
        int gap;
        bool dash;
    };
    // The gap is the number of steps from the one that reads the first press to the one that reads
    // the second. The first press sets the timer to 20: 19 steps on it is still running, 20 steps
    // on it has run out.
    for (const Case c : {Case{1, true}, Case{19, true}, Case{20, false}})
    {
        // A dash or an open window left over from the previous case would decide this one.
        Set(m_Monster, VAR(fsm_attack), "IDLE [EXE]");
        Set(m_Monster, VAR(timer_input_dash), 0);
        Set(m_Monster, VAR(y), kGround);
        Press("RIGHT");
        // Releasing before the step makes a tap: the next step still reads the press, but the
        // button is not held.
        Hold("RIGHT", false);
        Step(c.gap);
        Press("RIGHT");
        Step();
        Hold("RIGHT", false);
        EXPECT_EQ(StateHolds(Get(m_Monster, VAR(fsm_attack)), "DASH"), c.dash) << c.gap;
        if (!c.dash)
        {
            EXPECT_EQ(Real(m_Monster, VAR(timer_input_dash)), 20) << "the window opens again";
        }
    }

    // In the air, or while raging, no dash.
    Set(m_Monster, VAR(fsm_attack), "RAGE [EXE]");
    // With rage time left and the window open, it is the raging state that has to refuse the dash.
    Set(m_Monster, VAR(timer_rage), 50);
    Set(m_Monster, VAR(timer_input_dash), 5);
    Press("RIGHT");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
}

TEST_F(MonsterMovement, AJumpClimbsWhileHeldAtACostAndLandsWithAStomp)
{
    RecordScript(Script::scr_health_update, "scr_health_update");
    CInstance* target = Create(Object::obj_camera_target_001, kStartX, 700);
    // The target is found through the global id and is locked only if it follows this monster in
    // this state, so all three are set up.
    Set(target, VAR(my_target), m_Monster->m_ID);
    Set(target, VAR(fsm_state), "FOLLOW TARGET [EXE]");
    SetGlobal(VAR(ID_CAMERA_TARGET), target->m_ID);
    // A fixed launch speed makes the figures below come out: a fifth of 40 is 8.
    Set(m_Monster, VAR(num_jump_speed), 40);

    Press("ACTION1");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "JUMP [INI]");
    // The press only asks for the jump; the take-off, and with it the first cost, comes in the
    // next step.
    EXPECT_TRUE(Calls("scr_health_update").empty());
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "JUMP [EXE]");
    EXPECT_EQ(Real(m_Monster, VAR(first_jump)), 1);
    EXPECT_LT(Real(m_Monster, VAR(y)), kGround);
    EXPECT_EQ(Text(target, VAR(fsm_state)), "LOCK Y [EXE]");
    // The locked target settles at its own height of 700, not at the monster's.
    EXPECT_EQ(Real(target, VAR(target_y)), 700);
    EXPECT_EQ(Animation(), "jump_001");
    EXPECT_EQ(Calls("scr_health_update").size(), 1u) << "the climb costs from the take-off step on";

    // Releasing high above the ground cuts the rise to a fifth of the launch speed.
    Step(3);
    ASSERT_LT(Real(m_Monster, VAR(y)), kGround - Global(VAR(RULER_SMALL)));
    Hold("ACTION1", false);
    Step();
    // The cut speed of -8 has gravity added in the same step. It is a lower bound, which a rise
    // already slower than that meets as well.
    EXPECT_GE(Real(m_Monster, VAR(num_vspeed)), -8 + Global(VAR(GAMEPLAY_GRAVITY)) - 1e-9);
    const size_t costs = Calls("scr_health_update").size();

    int steps = 0;
    // The limit of 1000 ends the loop if the monster does not come down; the check for IDLE [INI]
    // then fails instead of the test hanging.
    while (!StateHolds(Get(m_Monster, VAR(fsm_action)), "IDLE") && steps++ < 1000)
    {
        // A flap resets the speed to about -1 and the next one waits until the fall passes 3
        // again, so the monster still sinks between flaps and lands.
        if (Real(m_Monster, VAR(num_vspeed)) > 3 && steps % 7 == 0)
        {
            Press("ACTION1");
            Hold("ACTION1", false);
            Step();
            EXPECT_EQ(Real(m_Monster, VAR(num_vspeed)), -1 + Global(VAR(GAMEPLAY_GRAVITY))) << "a weak flap";
        }
        else
            Step();
    }
    // The flaps are tapped, not held, and so add no cost either.
    EXPECT_EQ(Calls("scr_health_update").size(), costs) << "no cost once released";
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(y)), kGround);
    ASSERT_EQ(Calls("scr_attack_exe").size(), 1u);
    EXPECT_EQ(Calls("scr_attack_exe")[0].Text(6), "BEING HIT");
    EXPECT_EQ(Calls("show_debug_message").size(), 3u);
    // The landing only asks for the idle state; this step enters it and lets the camera target
    // follow again.
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]");
    EXPECT_EQ(Text(target, VAR(fsm_state)), "FOLLOW TARGET [EXE]");
}

TEST_F(MonsterMovement, TheStompGrowsWithTheFallAndStopsAtItsLimits)
{
    struct Case
    {
        double fall, impact, pitch, gain, shield, size;
    };
    // The columns hang together. Pitch is 1 - 0.0025 * impact and gain is 0.03 * impact up to 1:
    // an impact of 14 gives 0.965 and 0.42, one of 75 gives 0.8125 and a gain held at 1 instead of
    // 2.25. Size is 0.075 * fall but at least 1: a fall of 30 gives 2.25, one of 10 gives 1
    // instead of 0.75.
    for (const Case c : {Case{10, 1, 0.9975, 0.03, 1, 1}, Case{20, 4, 0.99, 0.12, 3, 1.5},
                         Case{30, 14, 0.965, 0.42, 9, 2.25}, Case{40, 33, 0.9175, 0.99, 20, 3},
                         Case{200, 75, 0.8125, 1, 20, 15}})
    {
        ClearLog();
        Set(m_Monster, VAR(num_attack), 1);
        Set(m_Monster, VAR(num_attack_mod), c.fall);
        // The landing is staged without a fall: an airborne state that already touches the ground,
        // with num_attack_mod as the fall to work from.
        Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
        Set(m_Monster, VAR(is_touching_ground), 1);
        Set(m_Monster, VAR(num_vspeed), 0);
        Step();
        EXPECT_EQ(Real(m_Monster, VAR(jumpsound_pitch_raw)), c.impact) << c.fall;
        EXPECT_NEAR(Real(m_Monster, VAR(jumpsound_pitch)), c.pitch, 1e-9) << c.fall;
        EXPECT_NEAR(Real(m_Monster, VAR(jumpsound_gain)), c.gain, 1e-9) << c.fall;
        ASSERT_EQ(Calls("scr_attack_exe").size(), 1u);
        const Recorded stomp = Calls("scr_attack_exe")[0];
        EXPECT_EQ(stomp.Real(5), c.impact);
        // Arguments 0 and 2 lie a stomp's width apart; at a fall of 30 that is 2 * 2.25 = 4.5
        // small rulers.
        EXPECT_NEAR(stomp.Real(2) - stomp.Real(0), 2 * Global(VAR(RULER_SMALL)) * c.size, 1e-9) << c.fall;
        ASSERT_EQ(Calls("scr_attack_magic_shield_exe").size(), 1u);
        // The shield gets a figure of its own, which stops at 20 while the impact still grows from
        // 33 to 75.
        EXPECT_EQ(Calls("scr_attack_magic_shield_exe")[0].Real(5), c.shield) << c.fall;
        EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "IDLE [INI]");
    }
}

TEST_F(MonsterMovement, ABiteOrALateFireBreathKeepsTheMonsterFromTurningAndNeitherDrivesIt)
{
    struct Case
    {
        const char* attack;
        double frame;
        bool turns;
        bool driven;
    };
    // In a fire breath the frame decides about turning: at 49 the monster still turns, at 50 it
    // does not. The drive is off at both.
    for (const Case c : {Case{"IDLE [EXE]", 0, true, true}, Case{"ATTACK FIRE [EXE]", 49, true, false},
                         Case{"ATTACK FIRE [EXE]", 50, false, false}, Case{"EAT [EXE]", 0, false, false}})
    {
        // An earlier case may have turned the monster left; facing right again makes LEFT a
        // request to turn.
        CallScript(Script::scr_face_exe, m_Monster, m_Monster, {1});
        Set(m_Monster, VAR(fsm_attack), c.attack);
        Set(m_Monster, VAR(has_attacked), 0);
        Set(m_Monster, VAR(has_hit), 0);
        // What the bite's entry sets, which the case skips.
        Set(m_Monster, VAR(is_playing_sfx_chew_001), 0);
        Set(m_Monster, VAR(image_index), c.frame);
        Set(m_Monster, VAR(num_hspeed), 0);
        // A drive replaces the 2 with -m_Speed and a stop replaces it with 0, so neither result
        // can be a leftover.
        Set(m_Monster, VAR(num_hspeed_target), 2);
        Set(m_Monster, VAR(timer_input_dash), 5);
        Hold("LEFT");
        Step();
        Hold("LEFT", false);
        EXPECT_EQ(Real(m_Monster, VAR(is_facing)), c.turns ? -1 : 1) << c.attack << " " << c.frame;
        EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), c.driven ? -m_Speed : 0) << c.attack << " " << c.frame;
        // The window closes even where the turn itself is refused, as in the bite.
        EXPECT_EQ(Real(m_Monster, VAR(timer_input_dash)), 0) << "turning about closes the window";
    }
}

TEST_F(MonsterMovement, TwoWallsMetAtOnceReverseTheSpeedTwice)
{
    // Both walls stand in the same place, so one step meets the two together.
    for (int i = 0; i < 2; ++i)
        Set(Create(Object::obj_wall_001, kStartX + 40, kGround), VAR(fsm_state), "IDLE [EXE]");
    Set(m_Monster, VAR(y), kGround + 1);
    Set(m_Monster, VAR(num_hspeed), 5);
    Set(m_Monster, VAR(num_hspeed_target), 5);
    Hold("RIGHT");
    Step();
    // The first reversal makes the speed negative and the second makes it positive again, where a
    // single wall would send the monster left.
    EXPECT_GT(Real(m_Monster, VAR(num_hspeed)), 0);
}

TEST_F(MonsterMovement, TheLaunchFollowsHealthAndThePowerUpAndTheFlapLiftsOnlyAFallingMonster)
{
    const double gravity = Global(VAR(GAMEPLAY_GRAVITY));
    const double small = Global(VAR(RULER_SMALL));
    const double tiny = Global(VAR(RULER_TINY));
    // The jump speed runs from 0.1 * tiny to 0.75 * tiny over ten levels, so level six is (0.1 +
    // 0.65 * 0.6) * tiny = 0.49 * tiny.
    const double levelSix = 0.1 * tiny + (0.75 - 0.1) * tiny * 0.6;
    // The flap cases at y = 500 must lie well below the band at the top of the room, where a flap
    // gives no lift.
    ASSERT_LT(small, 400);
    // Health 0 doubles the launch from 40 to 80. The power-up puts level six in place of the
    // monster's own jump speed, unless a rampage is on, which brings back the 40.
    struct Launch
    {
        double health;
        bool unlimited, rampaging;
        double vspeed;
    };
    // Gravity takes hold from the step after the take-off.
    for (const Launch c : {Launch{500, false, false, -40}, Launch{0, false, false, -80},
                           Launch{500, true, false, -levelSix}, Launch{500, true, true, -40}})
    {
        Set(m_Monster, VAR(y), kGround);
        Set(m_Monster, VAR(num_vspeed), 0);
        Set(m_Monster, VAR(num_jump_speed), 40);
        Set(m_Monster, VAR(num_health), c.health);
        Set(m_Monster, VAR(timer_unlimited_jump), c.unlimited ? 100 : 0);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging ? 1 : 0);
        Set(m_Monster, VAR(fsm_action), "JUMP [INI]");
        Step();
        EXPECT_NEAR(Real(m_Monster, VAR(num_vspeed)), c.vspeed, 1e-9)
            << c.health << " " << c.unlimited << " " << c.rampaging;
    }

    struct Flap
    {
        double y, vspeed;
        bool unlimited, rampaging;
        double after;
    };
    // A flap sets a falling monster to -1 or, with the power-up, to -20, half its jump speed of
    // 40. The power-up halves gravity even where it gives no strong lift: near the top the fall of
    // 6 stays, and in a rampage the flap is the weak one. A rising monster keeps its -2.
    for (const Flap c : {Flap{500, 6, false, false, -1 + gravity}, Flap{500, 6, true, false, -20 + 0.5 * gravity},
                         Flap{small * 0.5, 6, true, false, 6 + 0.5 * gravity},
                         Flap{500, 6, true, true, -1 + 0.5 * gravity}, Flap{500, -2, false, false, -2 + gravity}})
    {
        ClearLog();
        Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
        Set(m_Monster, VAR(fsm_attack), "IDLE [EXE]");
        Set(m_Monster, VAR(can_jump), 1);
        Set(m_Monster, VAR(num_health), 500);
        Set(m_Monster, VAR(num_jump_speed), 40);
        Set(m_Monster, VAR(y), c.y);
        Set(m_Monster, VAR(is_touching_ground), 0);
        Set(m_Monster, VAR(num_vspeed), c.vspeed);
        Set(m_Monster, VAR(timer_unlimited_jump), c.unlimited ? 100 : 0);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging ? 1 : 0);
        // Held on, so that the rise is not cut short and the step of the press costs nothing.
        Press("ACTION1");
        Step();
        Hold("ACTION1", false);
        EXPECT_NEAR(Real(m_Monster, VAR(num_vspeed)), c.after, 1e-9) << c.y << " " << c.vspeed << " " << c.unlimited;
        ASSERT_EQ(Calls("scr_audio_play").size(), 1u) << "the flap sounds in every case";
        EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_dash);
    }
}

TEST_F(MonsterMovement, AJumpOutOfADashEndsItAndTheCameraZoomsWithTheHeight)
{
    CInstance* camera = Create(Object::obj_camera, kStartX, kGround);
    Set(camera, VAR(has_spawned), 1);
    Set(camera, VAR(zoom_target), 2);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    Step();
    EXPECT_NEAR(Real(camera, VAR(zoom_target)), 1.975, 1e-9) << "on the ground 2.5 % of the way back to 1";

    // A dash in progress, with its window open, meets a take-off, so a single step has to end the
    // one and start the other.
    Set(m_Monster, VAR(fsm_attack), "DASH [EXE]");
    Set(m_Monster, VAR(is_dashing), 1);
    Set(m_Monster, VAR(timer_input_dash), 7);
    Set(m_Monster, VAR(fsm_action), "JUMP [INI]");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(first_jump)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(first_dash_jump)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(is_dashing)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(timer_input_dash)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [EXE]");

    // Airborne: no zoom within a small ruler of the ground, 1 + height / 1000 above it.
    const double small = Global(VAR(RULER_SMALL));
    struct Case
    {
        double height, zoom;
    };
    // A height of 500 gives the same 1.5 that is planted, so it is the case of 250, with 1 + 0.25,
    // that shows the zoom being worked out.
    for (const Case c : {Case{small * 0.5, 1.5}, Case{500, 1.5}, Case{250, 1.25}})
    {
        Set(camera, VAR(zoom_target), 1.5);
        Set(m_Monster, VAR(zoom_target), 1.5);
        Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
        Set(m_Monster, VAR(y), kGround - c.height);
        Set(m_Monster, VAR(num_vspeed), -1);
        Set(m_Monster, VAR(is_touching_ground), 0);
        Step();
        EXPECT_NEAR(Real(camera, VAR(zoom_target)), c.zoom, 1e-9) << c.height;
        EXPECT_NEAR(Real(m_Monster, VAR(zoom_target)), c.zoom, 1e-9) << c.height;
    }
}

TEST_F(MonsterMovement, TheCameraTargetHoldsItsHeightWhileRisingAndGlidesBackOnceWhileFalling)
{
    CInstance* target = Create(Object::obj_camera_target_001, kStartX, 700);
    SetGlobal(VAR(ID_CAMERA_TARGET), target->m_ID);
    struct Case
    {
        double follows;   // 0: the monster, else another instance
        const char* state;
        double vspeed;
        bool running;     // a tween of the target is already running
        const char* stateAfter;
        double targetY;   // where the target is told to settle
        bool glide;       // a new 100-step glide starts
    };
    // A target that follows the monster is locked at its own 700, rising or falling; a glide is
    // added only in the fall and only if none is running. A target in another state, or following
    // another instance, keeps its state, and its target_y ends at kGround.
    for (const Case c :
         {Case{0, "FOLLOW TARGET [EXE]", -5, false, "LOCK Y [EXE]", 700, false},
          Case{0, "FOLLOW TARGET [EXE]", 5, false, "LOCK Y [EXE]", 700, true},
          Case{0, "FOLLOW TARGET [EXE]", 5, true, "LOCK Y [EXE]", 700, false},
          Case{0, "MOVE TO TARGET [EXE]", -5, false, "MOVE TO TARGET [EXE]", kGround, false},
          Case{12345, "FOLLOW TARGET [EXE]", -5, false, "FOLLOW TARGET [EXE]", kGround, false}})
    {
        ClearLog();
        RecordScript(Script::TweenExists, "TweenExists", c.running ? 1 : 0);
        // Finding the 42 in tween_move_y further down shows that the result of this call was kept.
        RecordScript(Script::TweenFire, "TweenFire", 42);
        Set(target, VAR(my_target), c.follows == 0 ? m_Monster->m_ID : c.follows);
        Set(target, VAR(fsm_state), c.state);
        Set(target, VAR(y), 700);
        // 650 differs from the target's own 700, so a target_y left untouched would be noticed.
        Set(target, VAR(target_y), 650);
        Set(m_Monster, VAR(y), kGround);
        Set(m_Monster, VAR(num_vspeed), 0);
        Set(m_Monster, VAR(fsm_action), "JUMP [INI]");
        Step();
        // The take-off step rises; then one more airborne step at the case's speed.
        Set(m_Monster, VAR(y), 500);
        Set(m_Monster, VAR(num_vspeed), c.vspeed);
        Set(m_Monster, VAR(is_touching_ground), 0);
        Step();
        EXPECT_EQ(Text(target, VAR(fsm_state)), c.stateAfter) << c.state << " " << c.vspeed;
        EXPECT_EQ(Real(target, VAR(target_y)), c.targetY) << c.state << " " << c.vspeed;
        EXPECT_EQ(Real(target, VAR(y)), 700) << "the target itself is moved only by its glide";
        const std::vector<Recorded> glides = Calls("TweenFire");
        ASSERT_EQ(glides.size(), c.glide ? 1u : 0u) << c.state << " " << c.vspeed << " " << c.running;
        if (c.glide)
        {
            EXPECT_EQ(glides[0].Real(0), target->m_ID);
            EXPECT_EQ(glides[0].Real(1), Script::y__);
            EXPECT_EQ(glides[0].Real(3), Script::EaseInOutSine);
            EXPECT_EQ(glides[0].Real(4), 700);
            EXPECT_EQ(glides[0].Real(5), 700);
            EXPECT_EQ(glides[0].Real(6), 100);
            EXPECT_EQ(Real(target, VAR(tween_move_y)), 42);
        }
    }
}
