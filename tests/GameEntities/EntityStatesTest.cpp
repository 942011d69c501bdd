// The states every entity shares: thrown by a hit and landing, dying and fading, walking, attacking, and
// being eaten with the monster's reward.
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Game;

// The attack component as far as these states need it: every attack hits.
static RValue* AttackHits(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    // Sets the flag on the attacker, which is self here; the target is not touched, so what
    // happens to it in the tests comes from the attack state.
    Set(self, VAR(is_hitting), 1);
    return result;
}

// Runs single state scripts on hand-prepared entities and checks the variables, the next state's
// name and the calls they make. The scripts named in SetUp are recorded and so have no effect: a
// tween moves nothing and a health update changes no health. The monster is created without its
// spawn step, which is why the variables the states read from it are set by hand.
class EntityStates : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        RecordScript(Script::TweenFire, "TweenFire");
        RecordScript(Script::scr_combo_exe, "scr_combo_exe");
        RecordScript(Script::scr_health_update, "scr_health_update");
        Record(BUILTIN(show_message), "show_message");
        m_Monster = Create(Object::obj_monster_001, 0, 0);
        // The states find the monster through this id, so it has to be set before any of them
        // runs.
        SetGlobal(VAR(ID_PLAYER), m_Monster->m_ID);
        Set(m_Monster, VAR(is_rampaging), 0);
        // Any other test that wants a raging monster overwrites this; NONE means that no attack is
        // under way.
        Set(m_Monster, VAR(fsm_attack), "NONE");
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
    }
    // An entity of the kind with a 52 pixel high sprite and its components reset.
    CInstance* Entity(int32_t object)
    {
        // Starts at y = 100, the height from which the lift in the eating test is measured.
        CInstance* entity = Create(object, 0, 100);
        // The components are reset first; the values below would otherwise be at risk of being
        // overwritten.
        Run(entity, Script::scr_components_init);
        Set(entity, VAR(sprite_index), SpriteIndex("spr_egg_001"));
        Set(entity, VAR(num_health), 10);
        Set(entity, VAR(num_damage_taken), 0);
        Set(entity, VAR(is_taking_physical), 0);
        Set(entity, VAR(is_taking_fire), 0);
        return entity;
    }
    CInstance* m_Monster = nullptr;
};

TEST_F(EntityStates, AHitThrowsTheEntityUpWithinItsBounds)
{
    // The throw varies from one hit to the next, so it is repeated and checked against bounds
    // instead of exact values.
    for (int round = 0; round < 20; ++round)
    {
        CInstance* peasant = Entity(Object::obj_peasant_001);
        // Health below zero goes in to show that the state brings it up to exactly 0.
        Set(peasant, VAR(num_health), -3);
        Set(peasant, VAR(num_damage_taken), 15);
        Set(peasant, VAR(is_taking_fire), 1);
        Run(peasant, Script::scr_state_being_hit_ini);
        EXPECT_EQ(Real(peasant, VAR(num_health)), 0);
        EXPECT_EQ(Real(peasant, VAR(num_damage_taken_mod)), 2);
        EXPECT_DOUBLE_EQ(Real(peasant, VAR(fml)), 1.3);
        const double speed = Real(peasant, VAR(num_vspeed));
        // Negative speed is upwards, so the throw is at least 1.3 and at most 12 up.
        EXPECT_LE(speed, -1.3);
        EXPECT_GE(speed, -12);
        EXPECT_LE(std::fabs(Real(peasant, VAR(num_hspeed))), 76.8 * 0.01);
        EXPECT_EQ(Real(peasant, VAR(is_invincible)), 1);
        EXPECT_EQ(Real(peasant, VAR(is_burning)), 1);
        EXPECT_EQ(Real(peasant, VAR(is_smoking)), 1);
        // The fire flag is used up by the hit: it turns on burning and smoking and is cleared.
        EXPECT_EQ(Real(peasant, VAR(is_taking_fire)), 0);
        EXPECT_EQ(Text(peasant, VAR(fsm_state)), "BEING HIT [EXE]");
        EXPECT_EQ(Text(peasant, VAR(fsm_anim)), "BEING HIT [INI]");
        EXPECT_EQ(Real(peasant, VAR(timer_state_being_hit_abort)), 100);
        EXPECT_EQ(Real(peasant, VAR(num_gravity_mod)), 1);
    }
    // One call per round, 20 in all.
    EXPECT_EQ(Calls("scr_combo_exe").size(), 20u) << "every hit counts for the combo";
}

TEST_F(EntityStates, ARagingMonsterThrowsTheCommonFolkHigherButNotTheRoyals)
{
    Set(m_Monster, VAR(fsm_attack), "RAGE ATTACK [EXE]");
    for (int round = 0; round < 20; ++round)
    {
        CInstance* knight = Entity(Object::obj_knight_001);
        Run(knight, Script::scr_state_being_hit_ini);
        // The state stores -9999 in place of a real sideways speed, as a mark for a fling.
        EXPECT_EQ(Real(knight, VAR(num_hspeed)), -9999) << "marked to be flung";
        const double gravity = Real(knight, VAR(num_gravity_mod));
        EXPECT_TRUE(gravity >= 0.4 && gravity <= 0.6) << gravity;
        const double speed = -Real(knight, VAR(num_vspeed));
        // The bounds come to 1.521 and 15.6, so a raging throw may pass the ordinary limit of 12.
        // The 1e-9 allows for floating-point rounding at the edges.
        EXPECT_TRUE(speed >= 1.3 * 1.8 * 0.65 - 1e-9 && speed <= 12 * 2 * 0.65 + 1e-9) << speed;

        // Same monster, same rage: the princess keeps normal gravity and the ordinary limit of 12.
        CInstance* princess = Entity(Object::obj_princess_001);
        Run(princess, Script::scr_state_being_hit_ini);
        EXPECT_EQ(Real(princess, VAR(num_gravity_mod)), 1);
        EXPECT_LE(-Real(princess, VAR(num_vspeed)), 12);
        EXPECT_NE(Real(princess, VAR(num_hspeed)), -9999);
    }
    // The rage is ended before the rampage begins, so the archer shows the effect of the rampage
    // alone.
    Set(m_Monster, VAR(fsm_attack), "NONE");
    Set(m_Monster, VAR(is_rampaging), 1);
    CInstance* archer = Entity(Object::obj_archer_001);
    Run(archer, Script::scr_state_being_hit_ini);
    EXPECT_NE(Real(archer, VAR(num_hspeed)), -9999) << "a rampage throws higher but does not fling";
    EXPECT_LT(Real(archer, VAR(num_gravity_mod)), 1);
}

TEST_F(EntityStates, LandingEndsTheHitAndAStuckFlightIsForcedDownAndReported)
{
    CInstance* peasant = Entity(Object::obj_peasant_001);
    Set(peasant, VAR(is_invincible), 1);
    Set(peasant, VAR(num_gravity_mod), 0.5);
    Set(peasant, VAR(timer_state_being_hit_abort), 100);
    // In the air the state does two things a step: it raises the reduced gravity, here from 0.5 to
    // 0.525, and counts the abort timer down.
    Set(peasant, VAR(is_touching_ground), 0);
    Set(peasant, VAR(num_vspeed), -3);
    Run(peasant, Script::scr_state_being_hit_exe);
    EXPECT_DOUBLE_EQ(Real(peasant, VAR(num_gravity_mod)), 0.525);
    EXPECT_EQ(Real(peasant, VAR(timer_state_being_hit_abort)), 99);
    // On the ground with no vertical speed the flight is over; invincibility ends and gravity goes
    // back to 1.
    Set(peasant, VAR(is_touching_ground), 1);
    Set(peasant, VAR(num_vspeed), 0);
    Run(peasant, Script::scr_state_being_hit_exe);
    EXPECT_EQ(Real(peasant, VAR(is_invincible)), 0) << "alive: the object chooses its next state";
    EXPECT_EQ(Real(peasant, VAR(num_gravity_mod)), 1);
    EXPECT_EQ(Text(peasant, VAR(fsm_state)), "NONE");

    // The same landing with no health left leads to dying instead of NONE.
    Set(peasant, VAR(num_health), 0);
    Run(peasant, Script::scr_state_being_hit_exe);
    EXPECT_EQ(Text(peasant, VAR(fsm_state)), "DIE [INI]") << "health exactly 0 dies";

    CInstance* stuck = Entity(Object::obj_knight_001);
    Set(stuck, VAR(timer_state_being_hit_abort), 100);
    Set(stuck, VAR(is_touching_ground), 0);
    Set(stuck, VAR(is_invincible), 1);
    // A hundred steps take the timer from 100 to 0 without a message. The next step finds it at 0
    // and ends the flight although the ground was not touched.
    for (int step = 0; step < 100; ++step)
        Run(stuck, Script::scr_state_being_hit_exe);
    EXPECT_TRUE(Calls("show_message").empty());
    EXPECT_EQ(Real(stuck, VAR(is_invincible)), 1);
    Run(stuck, Script::scr_state_being_hit_exe);
    ASSERT_EQ(Calls("show_message").size(), 1u) << "on the 101st step";
    EXPECT_EQ(Calls("show_message")[0].Text(0), "FIX THIS - obj_knight_001 HAD TO ABORT BEING HIT!");
    EXPECT_EQ(Real(stuck, VAR(is_invincible)), 0);
    // The debug output gets the same text without its opening words.
    EXPECT_NE(std::find(g_Fake.debugLines.begin(), g_Fake.debugLines.end(), "obj_knight_001 HAD TO ABORT BEING HIT!"),
              g_Fake.debugLines.end());
}

TEST_F(EntityStates, BeingEatenFeedsTheMonsterAQuarterOfTheReward)
{
    Set(m_Monster, VAR(has_health), 1);
    Set(m_Monster, VAR(num_hp), 3);
    Set(m_Monster, VAR(num_hp_max), 9);
    Set(m_Monster, VAR(num_health), 500);
    Set(m_Monster, VAR(num_health_max), 600);
    // The two timer values leave room for the reward: 100 + 26 = 126 stays well under 1000.
    Set(m_Monster, VAR(timer_max), 100);
    Set(m_Monster, VAR(timer_max_init), 1000);
    Run(m_Monster, Script::scr_level_init, {1, 0, 10});
    // The score raises the monster's health maximum; 10000 would give 40500, so the limit of 1000
    // applies.
    SetGlobal(VAR(GAMEPLAY_SCORE), 10000);

    CInstance* cow = Entity(Object::obj_misc_001);
    Set(cow, VAR(can_reward_health), 1);
    Set(cow, VAR(num_reward_health), 102);
    Set(cow, VAR(timer_eat), 2);
    Set(cow, VAR(fsm_state), "EAT [INI]");
    // Two runs take timer_eat from 2 to 0 and already switch the cow's AI off, but the reward
    // waits for the third.
    Run(cow, Script::scr_state_eat_ini);
    Run(cow, Script::scr_state_eat_ini);
    EXPECT_EQ(Real(cow, VAR(timer_eat)), 0);
    EXPECT_EQ(Real(cow, VAR(ai_active)), 0);
    EXPECT_EQ(Real(cow, VAR(is_pissed)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 500) << "not yet";

    Run(cow, Script::scr_state_eat_ini);
    // The hit points are filled from 3 to the maximum of 9, whatever the size of the health
    // reward.
    EXPECT_EQ(Real(m_Monster, VAR(num_hp)), 9);
    EXPECT_EQ(Real(m_Monster, VAR(num_health_max)), 1000) << "floor(10000 * 4 / 100) * 100 + 500, at most 1000";
    // A quarter of 102 is 25.5, rounded to 26, which is added to both the health (500 to 526) and
    // timer_max (100 to 126).
    EXPECT_EQ(Real(m_Monster, VAR(num_health_mod)), 26) << "round(102 / 4)";
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 526);
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 126);
    // The level follows the new health: 5.26 rounded up is 6.
    EXPECT_EQ(Real(m_Monster, VAR(num_level)), 6) << "ceil(0.0001 * 100 * 526)";
    EXPECT_EQ(Text(cow, VAR(fsm_state)), "DIE [INI]");
    EXPECT_EQ(Text(cow, VAR(fsm_anim)), "EAT [INI]");
    EXPECT_EQ(Real(cow, VAR(does_vanish)), 1);
    // Vanishing starts two tweens, the lift first. Arguments 4 and 5 are the start and end values:
    // y goes from 100 to 23.2 and alpha from 1 to 0, both with 10 as argument 6.
    ASSERT_EQ(Calls("TweenFire").size(), 2u);
    const Recorded lift = Calls("TweenFire")[0];
    EXPECT_EQ(lift.Real(1), Script::y__);
    EXPECT_EQ(lift.Real(3), Script::EaseLinear);
    EXPECT_EQ(lift.Real(4), 100);
    EXPECT_DOUBLE_EQ(lift.Real(5), 100 - 76.8);
    EXPECT_EQ(lift.Real(6), 10);
    const Recorded fade = Calls("TweenFire")[1];
    EXPECT_EQ(fade.Real(0), cow->m_ID);
    EXPECT_EQ(fade.Real(1), Script::image_alpha__);
    EXPECT_EQ(fade.Real(3), Script::EaseOutSine);
    EXPECT_EQ(fade.Real(4), 1);
    EXPECT_EQ(fade.Real(5), 0);
    EXPECT_EQ(fade.Real(6), 10);
    EXPECT_EQ(Calls("scr_combo_exe").size(), 1u);
}

TEST_F(EntityStates, FeedingIsCappedAndNeedsTheEatState)
{
    Set(m_Monster, VAR(has_health), 1);
    Set(m_Monster, VAR(num_health), 990);
    Set(m_Monster, VAR(num_health_max), 1200);
    Set(m_Monster, VAR(timer_max), 10);
    Set(m_Monster, VAR(timer_max_init), 400);
    CInstance* cow = Entity(Object::obj_misc_001);
    Set(cow, VAR(can_reward_health), 1);
    Set(cow, VAR(num_reward_health), 1000);
    Set(cow, VAR(fsm_state), "IDLE [EXE]");
    // The argument 0 asks for a death without vanishing, so no tween is fired. The state name the
    // script finds on entry decides about the reward.
    Run(cow, Script::scr_state_die_ini, {0});
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 990) << "not being eaten: no reward";
    EXPECT_EQ(Text(cow, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_TRUE(Calls("TweenFire").empty()) << "no fade without vanishing";

    // Dying has moved the state on to DIE [EXE], so the eating state is set again before each
    // further run.
    Set(cow, VAR(fsm_state), "EAT [INI]");
    Run(cow, Script::scr_state_die_ini, {0});
    EXPECT_EQ(Real(m_Monster, VAR(num_health_max)), 1200) << "a maximum of 1000 or more stays";
    // A quarter of 1000 would make 990 + 250 = 1240; the health stops one below the maximum
    // instead.
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 1199);
    // The timer also ends one below its own limit of 400, although 10 + 250 would be just 260.
    EXPECT_EQ(Real(m_Monster, VAR(timer_max)), 399);

    Set(m_Monster, VAR(is_rampaging), 1);
    Set(cow, VAR(fsm_state), "EAT [INI]");
    Run(cow, Script::scr_state_die_ini, {0});
    // The health update is recorded, so the call is seen with the full 1000 but the monster's
    // health stays at 1199.
    ASSERT_EQ(Calls("scr_health_update").size(), 1u) << "a rampaging monster takes the whole reward";
    EXPECT_EQ(Calls("scr_health_update")[0].Real(0), 1000);
    EXPECT_EQ(Calls("scr_health_update")[0].self, m_Monster->m_ID);

    // Without the reward flag neither way of feeding runs: the count of updates stays at 1 and the
    // health is unchanged.
    Set(cow, VAR(can_reward_health), 0);
    Set(m_Monster, VAR(is_rampaging), 0);
    Set(cow, VAR(fsm_state), "EAT [INI]");
    Run(cow, Script::scr_state_die_ini, {0});
    EXPECT_EQ(Calls("scr_health_update").size(), 1u);
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 1199);
}

TEST_F(EntityStates, ADyingEntityGoesWhenFadedAndAWalkerIdlesWhenItsTimerEnds)
{
    CInstance* peasant = Entity(Object::obj_peasant_001);
    // The state waits for alpha to reach 0. It answers 0 while the entity is still fading and 1 on
    // the step that removes it.
    Set(peasant, VAR(image_alpha), 0.1);
    EXPECT_EQ(Run(peasant, Script::scr_state_die_exe).Real(), 0);
    EXPECT_TRUE(Alive(peasant));
    Set(peasant, VAR(image_alpha), 0);
    EXPECT_EQ(Run(peasant, Script::scr_state_die_exe).Real(), 1);
    EXPECT_FALSE(Alive(peasant));

    // The room is made wide enough that its edges do not come into play on a walk of 6 pixels.
    SetGlobal(VAR(ROOM_LEFT), -1000);
    SetGlobal(VAR(ROOM_RIGHT), 1000);
    CInstance* walker = Entity(Object::obj_peasant_001);
    Run(walker, Script::scr_move_init, {1, 3, 3, 0, 0, 0});
    // Facing -1 at speed 3 gives two steps of -3, so x ends at -6; the timer of 2 is then used up
    // and the third run changes state without moving.
    Set(walker, VAR(is_facing), -1);
    Set(walker, VAR(timer_ai), 2);
    Set(walker, VAR(fsm_state), "WALK [EXE]");
    Run(walker, Script::scr_state_walk_exe);
    Run(walker, Script::scr_state_walk_exe);
    EXPECT_EQ(Real(walker, VAR(x)), -6);
    EXPECT_EQ(Text(walker, VAR(fsm_state)), "WALK [EXE]");
    Run(walker, Script::scr_state_walk_exe);
    EXPECT_EQ(Real(walker, VAR(x)), -6) << "no move on the step that idles";
    EXPECT_EQ(Text(walker, VAR(fsm_state)), "IDLE [INI]");
}

TEST_F(EntityStates, AnAttackThatHitsTheMonsterShakesReddensAndZoomsTheCamera)
{
    StandIn(Script::scr_attack_exe, AttackHits);
    RecordScript(Script::scr_shake_exe, "scr_shake_exe");
    RecordScript(Script::scr_flash_exe, "scr_flash_exe");
    // Any instance can play the camera here, since the attack state reaches it through ID_CAMERA
    // and the test sets the zoom itself.
    CInstance* camera = Create(Object::obj_graphics_scale);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    Set(camera, VAR(zoom_target), 0.612);
    Set(m_Monster, VAR(num_hspeed), 8);
    Set(m_Monster, VAR(num_health), 0);
    Set(m_Monster, VAR(timer_is_being_hit), 1);

    CInstance* arrow = Entity(Object::obj_arrow_001);
    Set(arrow, VAR(my_target), m_Monster->m_ID);
    Set(arrow, VAR(num_attack), 7);
    Set(arrow, VAR(is_hitting), 0);
    // The hit slows the monster from 8 to 6 and lifts its being-hit timer from 1 to 8.
    EXPECT_EQ(Run(arrow, Script::scr_state_attack_exe).Real(), 1);
    EXPECT_EQ(Text(arrow, VAR(my_which_state)), "NONE");
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed)), 6);
    EXPECT_EQ(Real(m_Monster, VAR(timer_is_being_hit)), 8);
    EXPECT_EQ(Real(camera, VAR(zoom_target)), 0.6) << "0.612 * 0.98 is clamped to 0.6";
    const std::vector<Recorded> shakes = Calls("scr_shake_exe");
    ASSERT_EQ(shakes.size(), 2u) << "a second shake once the zoom is at its limit";
    // The strength is divided by the zoom as it was before the hit, 0.612, not by the clamped 0.6.
    EXPECT_DOUBLE_EQ(shakes[0].Real(0), 1 / 0.612 * 76.8 * 0.05);
    EXPECT_EQ(shakes[0].Real(1), 40);
    // The shake runs on the camera, not on the arrow that caused it.
    EXPECT_EQ(shakes[0].self, camera->m_ID);
    ASSERT_EQ(Calls("scr_flash_exe").size(), 1u);
    EXPECT_EQ(Calls("scr_flash_exe")[0].Text(0), "DAMAGE");
    EXPECT_EQ(Calls("scr_flash_exe")[0].Real(1), 0.2);
    EXPECT_EQ(Calls("scr_flash_exe")[0].Real(2), -4);

    // is_hitting is still 1 from the first run, so this run answers 1 again but has no further
    // effect.
    ClearLog();
    EXPECT_EQ(Run(arrow, Script::scr_state_attack_exe).Real(), 1) << "one hit only";
    EXPECT_TRUE(Log().empty());

    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    // The flag is cleared so that the attack lands afresh; the rampage alone then accounts for the
    // answer 0 and the missing shake.
    Set(arrow, VAR(is_hitting), 0);
    EXPECT_EQ(Run(arrow, Script::scr_state_attack_exe).Real(), 0) << "a rampaging monster shrugs it off";
    EXPECT_TRUE(Calls("scr_shake_exe").empty());
}

TEST_F(EntityStates, AnAttackOnAnEggShakesLightly)
{
    StandIn(Script::scr_attack_exe, AttackHits);
    RecordScript(Script::scr_shake_exe, "scr_shake_exe");
    RecordScript(Script::scr_flash_exe, "scr_flash_exe");
    CInstance* camera = Create(Object::obj_graphics_scale);
    SetGlobal(VAR(ID_CAMERA), camera->m_ID);
    // A zoom of 1 keeps the zoom out of the strength, so the expected value is the bare 76.8 *
    // 0.025 = 1.92.
    Set(camera, VAR(zoom_target), 1);
    // An egg has to exist, because the knight's target is given as an object and not as the id of
    // one instance.
    Create(Object::obj_egg_001);
    CInstance* knight = Entity(Object::obj_knight_001);
    // The attack component as the knight's spawn sets it up, aimed at the eggs.
    Run(knight, Script::scr_attack_init, {1, 10, Object::obj_egg_001});
    Run(knight, Script::scr_state_attack_exe);
    EXPECT_EQ(Text(knight, VAR(my_which_state)), "BEING HIT");
    // One shake at half the factor used for the monster, 0.025 against 0.05, and a flash of 0.1
    // against 0.2.
    ASSERT_EQ(Calls("scr_shake_exe").size(), 1u);
    EXPECT_DOUBLE_EQ(Calls("scr_shake_exe")[0].Real(0), 76.8 * 0.025);
    EXPECT_EQ(Calls("scr_flash_exe")[0].Real(1), 0.1);

    // An id that belongs to no instance; the state has to cope with it and report NONE. is_hitting
    // is cleared first, or the run would count as the hit already made.
    Set(knight, VAR(my_target), 123456789);
    Set(knight, VAR(is_hitting), 0);
    Run(knight, Script::scr_state_attack_exe);
    EXPECT_EQ(Text(knight, VAR(my_which_state)), "NONE") << "a target that is gone";
}
