// Walking, turning and the wall bounce; the double tap for a dash; the jump with its flaps, climb cost and
// early release; the landing stomp.
#include "tests/GameMonster/MonsterWorld.h"

#include "game/entities/EntityKinds.h"
#include "game/monster/Monster.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

class MonsterMovement : public MonsterWorld
{
protected:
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
    ASSERT_GT(m_Speed, 0);
    Hold("RIGHT");
    Step();
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed)), 0.1 * m_Speed, 1e-9);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_anim)), "WALK [EXE]");
    EXPECT_EQ(Animation(), "walk_001");
    Step(99);
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed)), m_Speed, 1e-3);
    const double walked = Real(m_Monster, VAR(x)) - kStartX;
    EXPECT_GT(walked, 50 * m_Speed);

    Hold("RIGHT", false);
    Step();
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed)), 0.9 * m_Speed, 1e-3) << "a tenth of the gap per step";
    EXPECT_EQ(Animation(), "idle_001");
    Step(200);
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed)), 0) << "snapped to rest";
}

TEST_F(MonsterMovement, TurningAndHoldingBothDirections)
{
    Hold("LEFT");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_facing)), -1);
    EXPECT_LT(Real(m_Monster, VAR(image_xscale)), 0);
    EXPECT_LT(Real(m_Monster, VAR(x)), kStartX);

    Hold("RIGHT");
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_facing)), -1) << "no turn with both held";
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_anim)), "WALK [EXE]");

    // A bite neither turns nor drives, but turning about still stops the drive.
    Hold("LEFT", false);
    // A bite just begun, as its entry leaves it.
    CInstance* other = m_Monster;
    MonsterEatEntry(m_Monster, other);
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
    Set(m_Monster, VAR(y), kGround + 1);
    Step();
    EXPECT_LT(Real(m_Monster, VAR(num_hspeed)), 0) << "bounced";
    EXPECT_LT(Real(m_Monster, VAR(x)), kStartX);

    for (const char* state : {"DIE [EXE]", "IDLE [EXE]"})
    {
        Set(wall, VAR(fsm_state), state);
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
    for (const Case c : {Case{1, true}, Case{19, true}, Case{20, false}})
    {
        Set(m_Monster, VAR(fsm_attack), "IDLE [EXE]");
        Set(m_Monster, VAR(timer_input_dash), 0);
        Set(m_Monster, VAR(y), kGround);
        Press("RIGHT");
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
    Set(target, VAR(my_target), m_Monster->m_ID);
    Set(target, VAR(fsm_state), "FOLLOW TARGET [EXE]");
    SetGlobal(VAR(ID_CAMERA_TARGET), target->m_ID);
    Set(m_Monster, VAR(num_jump_speed), 40);

    Press("ACTION1");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "JUMP [INI]");
    EXPECT_TRUE(Calls("scr_health_update").empty());
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "JUMP [EXE]");
    EXPECT_EQ(Real(m_Monster, VAR(first_jump)), 1);
    EXPECT_LT(Real(m_Monster, VAR(y)), kGround);
    EXPECT_EQ(Text(target, VAR(fsm_state)), "LOCK Y [EXE]");
    EXPECT_EQ(Real(target, VAR(target_y)), 700);
    EXPECT_EQ(Animation(), "jump_001");
    EXPECT_EQ(Calls("scr_health_update").size(), 1u) << "the climb costs from the take-off step on";

    // Releasing high above the ground cuts the rise to a fifth of the launch speed.
    Step(3);
    ASSERT_LT(Real(m_Monster, VAR(y)), kGround - Global(VAR(RULER_SMALL)));
    Hold("ACTION1", false);
    Step();
    EXPECT_GE(Real(m_Monster, VAR(num_vspeed)), -8 + Global(VAR(GAMEPLAY_GRAVITY)) - 1e-9);
    const size_t costs = Calls("scr_health_update").size();

    int steps = 0;
    while (!StateHolds(Get(m_Monster, VAR(fsm_action)), "IDLE") && steps++ < 1000)
    {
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
    EXPECT_EQ(Calls("scr_health_update").size(), costs) << "no cost once released";
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(y)), kGround);
    ASSERT_EQ(Calls("scr_attack_exe").size(), 1u);
    EXPECT_EQ(Calls("scr_attack_exe")[0].Text(6), "BEING HIT");
    EXPECT_EQ(Calls("show_debug_message").size(), 3u);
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
    for (const Case c : {Case{10, 1, 0.9975, 0.03, 1, 1}, Case{20, 4, 0.99, 0.12, 3, 1.5},
                         Case{30, 14, 0.965, 0.42, 9, 2.25}, Case{40, 33, 0.9175, 0.99, 20, 3},
                         Case{200, 75, 0.8125, 1, 20, 15}})
    {
        ClearLog();
        Set(m_Monster, VAR(num_attack), 1);
        Set(m_Monster, VAR(num_attack_mod), c.fall);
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
        EXPECT_NEAR(stomp.Real(2) - stomp.Real(0), 2 * Global(VAR(RULER_SMALL)) * c.size, 1e-9) << c.fall;
        ASSERT_EQ(Calls("scr_attack_magic_shield_exe").size(), 1u);
        EXPECT_EQ(Calls("scr_attack_magic_shield_exe")[0].Real(5), c.shield) << c.fall;
        EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "IDLE [INI]");
    }
}
