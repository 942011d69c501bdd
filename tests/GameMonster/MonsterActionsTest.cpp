// The action machine with the attacks landing on real entities: which button starts what, the dash with
// its cost and its ramming, the bite that swallows what stands in front, the fire breath's fireball, and
// the rage's shock wave.
#include "tests/GameMonster/MonsterWorld.h"

#include "game/entities/EntityKinds.h"
#include "tests/Game/GameWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace Game;

// Drives the monster with scripted buttons, one counted Step at a time, and checks the state
// texts, the numbers and the victims that result. The attack lives in fsm_attack, beside fsm_state
// and fsm_action; a text ending in [INI] is a state about to be entered, one ending in [EXE] a
// state that is running. A bite or a breath pressed from idle shows [INI] after one Step and [EXE]
// after two, while a pressed dash or rage is already at [EXE] after one. Tests often write states
// and image_index directly instead of waiting for them, so the number of Steps between a write and
// a check matters.
class MonsterActions : public MonsterWorld
{
protected:
    void SetUp() override
    {
        // Cleared before the base set-up runs, so it is already off for whatever that set-up does.
        m_RecordAttacks = false;
        MonsterWorld::SetUp();
        // A fatal assertion in the base only leaves the base's own function, so without this check
        // the lines below would go on in a half-built world.
        if (HasFatalFailure()) return;
        // The tests compare exact health, such as a rammed knight left at 5, so both modifiers are
        // held at a known value.
        SetGlobal(VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1);
        SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1);
        m_Camera = Create(Object::obj_camera, kStartX, kGround);
        Set(m_Camera, VAR(zoom_target), 1);
        // The camera is registered before the first Step below, with a zoom that is already a
        // number, because the monster's eases do arithmetic on it.
        SetGlobal(VAR(ID_CAMERA), m_Camera->m_ID);
        Step();
        m_Small = Global(VAR(RULER_SMALL));
        m_Tiny = Global(VAR(RULER_TINY));
    }
    // Runs Steps until the action state holds the word, at most `limit` of them; the Steps run.
    int StepUntil(const char* word, int limit = 400)
    {
        int steps = 0;
        while (!StateHolds(Get(m_Monster, VAR(fsm_attack)), word) && steps < limit)
        {
            Step();
            ++steps;
        }
        return steps;
    }
    // The frame at which the current animation is done.
    void EndAnimation() { Set(m_Monster, VAR(image_index), Real(m_Monster, VAR(image_number))); }

    // Made in SetUp; the rage test reads its zoom_target and the zoom test overwrites it.
    CInstance* m_Camera = nullptr;
    // The two rulers are the tests' units of distance, read once after the set-up's Step.
    double m_Small = 0;
    double m_Tiny = 0;
};

// Each case writes position, speed and all the states anew and then runs a single Step, so no case
// depends on how the one before it ended.
TEST_F(MonsterActions, TheIdleStateStartsABiteNearTheGroundAndFireAnywhere)
{
    struct Case
    {
        const char* what;
        double height, vspeed;
        const char* action;
        // Two slots, padded with nullptr when a case presses one button.
        const char* pressed[2];
        const char* attack;
        const char* expected;
    };
    const double tiny = m_Tiny;
    // Heights are in tiny rulers and a negative speed rises. At half a ruler the bite starts when
    // falling at 3 but not when rising at -3, and at two rulers it does not start even when
    // falling, so both height and direction count. Fire starts at three rulers, and beats the bite
    // when both are pressed.
    for (const Case& c : {
             Case{"bite on the ground", 0, 0, "IDLE [EXE]", {"ACTION3", nullptr}, "IDLE [EXE]", "EAT [INI]"},
             Case{"fire wins", 0, 0, "IDLE [EXE]", {"ACTION3", "ACTION2"}, "IDLE [EXE]", "ATTACK FIRE [INI]"},
             Case{"too high", 2 * tiny, 1, "JUMP [EXE]", {"ACTION3", nullptr}, "IDLE [EXE]", "IDLE [EXE]"},
             Case{"rising", 0.5 * tiny, -3, "JUMP [EXE]", {"ACTION3", nullptr}, "IDLE [EXE]", "IDLE [EXE]"},
             Case{"falling close", 0.5 * tiny, 3, "JUMP [EXE]", {"ACTION3", nullptr}, "IDLE [EXE]", "EAT [INI]"},
             Case{"fire in the air", 3 * tiny, 3, "JUMP [EXE]", {"ACTION2", nullptr}, "IDLE [EXE]",
                  "ATTACK FIRE [INI]"},
             Case{"no action state", 0, 0, "IDLE [EXE]", {"ACTION3", "ACTION2"}, "NONE", "NONE"},
         })
    {
        // y grows downwards, so height above the ground is subtracted.
        Set(m_Monster, VAR(y), kGround - c.height);
        Set(m_Monster, VAR(num_vspeed), c.vspeed);
        Set(m_Monster, VAR(is_touching_ground), c.height == 0 ? 1 : 0);
        Set(m_Monster, VAR(fsm_action), c.action);
        Set(m_Monster, VAR(fsm_attack), c.attack);
        for (const char* button : c.pressed)
            if (button != nullptr) Press(button);
        Step();
        ReleaseAll();
        EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), c.expected) << c.what;
    }
}

// Follows one first bite through its frames: the catch as it enters [EXE], the chew past 200, the
// swallow by 601, and the end only when the animation is done.
TEST_F(MonsterActions, ABiteSwallowsTheVillagerInFrontAndPlaysItsWholeAnimationTheFirstTime)
{
    SetGlobal(VAR(GAMEPLAY_FIRST_EAT), 2);
    CInstance* front = Victim(Object::obj_peasant_001, kStartX + 0.6 * m_Small, kGround);
    CInstance* behind = Victim(Object::obj_peasant_001, kStartX - 0.6 * m_Small, kGround);
    // The knight stands nearer than the villager, 0.5 against 0.6 of a small ruler, so distance
    // cannot be what spares him.
    CInstance* knight = Victim(Object::obj_knight_001, kStartX + 0.5 * m_Small, kGround, false);
    Press("ACTION3");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "EAT [INI]");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "EAT [EXE]");
    EXPECT_EQ(Animation(), "eat_001");
    // The catch falls in the same Step that turns the bite from [INI] to [EXE]; no frame of the
    // animation has to be reached first.
    EXPECT_EQ(Text(front, VAR(fsm_state)), "EAT [INI]");
    EXPECT_EQ(Real(front, VAR(num_health)), 0);
    EXPECT_EQ(Text(behind, VAR(fsm_state)), "IDLE [EXE]");
    EXPECT_EQ(Text(knight, VAR(fsm_state)), "IDLE [EXE]") << "a knight cannot be eaten";
    EXPECT_EQ(Real(m_Monster, VAR(has_hit)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(num_can_eat)), 4);
    EXPECT_EQ(Real(m_Monster, VAR(first_eat)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(is_playing_sfx_chew_001)), 0) << "the chew waits for frame 200";

    // Empties the log, so the one audio call counted below can only come from the chew.
    ClearLog();
    Set(m_Monster, VAR(image_index), 201);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_playing_sfx_chew_001)), 1);
    // The volume of a chew after a catch is checked as a range; a miss writes a fixed 0.25 to the
    // same slot.
    const double volume = GetGlobalAt(VAR(ARRAY_SFX), 2, 1).Real();
    EXPECT_GE(volume, 0.15);
    EXPECT_LE(volume, 0.75);
    ASSERT_EQ(Calls("scr_audio_play").size(), 1u);
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_chew_001);

    // The first bite cannot be cut short by moving.
    Set(m_Monster, VAR(image_index), 350);
    Hold("ACTION3");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "EAT [EXE]");
    EXPECT_EQ(Real(m_Monster, VAR(is_playing_sfx_swallow_001)), 0);
    Set(m_Monster, VAR(image_index), 601);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_playing_sfx_swallow_001)), 1);
    // Only now is the first bite recorded as done, and the global that began at 2 falls to 0.
    EndAnimation();
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(first_eat_done)), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_FIRST_EAT)), 0);
}

// The bite starts half a tiny ruler up while falling, so the landing and its stomp happen during
// the bite. Both touch enemies, but has_hit must answer for the jaws alone, since a hit decides
// whether the bite ends early as a miss.
TEST_F(MonsterActions, ABiteThatLandsWithAStompCatchesOnlyWhatItsJawsTake)
{
    CInstance* behind = Victim(Object::obj_knight_001, kStartX - 0.6 * m_Small, kGround, false);
    Set(m_Monster, VAR(y), kGround - 0.5 * m_Tiny);
    Set(m_Monster, VAR(num_vspeed), 3);
    Set(m_Monster, VAR(is_touching_ground), 0);
    Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
    Press("ACTION3");
    Step();
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "EAT [INI]");
    Step(10);
    // These two assertions are preconditions: without a landing and a stomp that hit, a has_hit of
    // 0 would prove nothing.
    ASSERT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [EXE]") << "landed";
    ASSERT_EQ(Text(behind, VAR(fsm_state)), "BEING HIT [INI]") << "the stomp hit the knight behind";
    EXPECT_EQ(Real(m_Monster, VAR(has_hit)), 0) << "nothing in the jaws";
}

// Runs three bites in a row: a first bite that misses, a later one that catches, and a later one
// that misses. A miss ends past frame 200 whether or not it is the first, and a later catch can
// end past 300.
TEST_F(MonsterActions, AMissedFirstBiteDoesNotCountAndLaterBitesEndEarly)
{
    // Marks the coming bite as a first one by hand; the miss has to take the mark back, so that
    // the next bite can still be the first.
    Set(m_Monster, VAR(first_eat), 1);
    Press("ACTION3");
    Step(2);
    EXPECT_EQ(Real(m_Monster, VAR(is_playing_sfx_chew_001)), 1) << "a miss chews quietly at once";
    EXPECT_EQ(GetGlobalAt(VAR(ARRAY_SFX), 2, 1).Real(), 0.25);
    Set(m_Monster, VAR(image_index), 200);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "EAT [EXE]") << "frame 200 is not past 200";
    Set(m_Monster, VAR(image_index), 201);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(first_eat)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(first_eat_done)), 0);

    // After a first bite: a catch ends past frame 300 while a move key is held, with the swallow.
    Set(m_Monster, VAR(first_eat_done), 1);
    // Takes the machine from IDLE [INI] to its running idle state, where the next press is read.
    Step();
    CInstance* front = Victim(Object::obj_peasant_001, kStartX + 0.6 * m_Small, kGround);
    Press("ACTION3");
    Step(2);
    ReleaseAll();
    ASSERT_EQ(Text(front, VAR(fsm_state)), "EAT [INI]");
    // The bite already has its catch, so it goes on without the villager: at 301 it still runs,
    // where a miss would have ended. With him gone the third bite finds nobody in front.
    Call(BUILTIN(instance_destroy), front, front);
    Set(m_Monster, VAR(image_index), 301);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "EAT [EXE]") << "no move key";
    Hold("RIGHT");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    // Frame 601 was not reached, so a catch that is cut short has to play its swallow as it ends.
    EXPECT_EQ(Real(m_Monster, VAR(is_playing_sfx_swallow_001)), 1);
    Hold("RIGHT", false);

    // ... and a miss ends as soon as it passes frame 200.
    Step();
    Press("ACTION3");
    Step(2);
    ReleaseAll();
    Set(m_Monster, VAR(image_index), 201);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(first_eat_done)), 1);
}

// Fire takes over a running bite: one Step leaves the bite for [INI], and the next enters the
// breath and changes the animation.
TEST_F(MonsterActions, FireDuringABiteStartsTheBreathInTheNextStep)
{
    Press("ACTION3");
    Step(2);
    Press("ACTION2");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "ATTACK FIRE [INI]");
    // Nobody stood in front, yet the interrupted bite leaves first_eat_done at 1, unlike a missed
    // first bite that runs out, which leaves 0.
    EXPECT_EQ(Real(m_Monster, VAR(first_eat_done)), 1);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "ATTACK FIRE [EXE]");
    EXPECT_EQ(Animation(), "attack_fire_001");
}

// The breath stops the monster and blocks jumping on entry, spits at frame 120, then takes its
// price and allows jumping again in that same Step.
TEST_F(MonsterActions, TheFireBreathSpitsOneFireballAfterItsWindUpAndPaysForIt)
{
    Set(m_Monster, VAR(num_health), 100);
    Set(m_Monster, VAR(num_level), 1);
    Set(m_Monster, VAR(num_hspeed_target), 3);
    // The direction is held while the breath begins, so the target speed of 0 below comes from the
    // breath and not from a released key.
    Hold("RIGHT");
    Press("ACTION2");
    Step(2);
    Hold("RIGHT", false);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "ATTACK FIRE [EXE]");
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), 0) << "on the ground the monster stops";
    EXPECT_EQ(Real(m_Monster, VAR(can_jump)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(first_attack)), 1);
    EXPECT_EQ(Global(VAR(ACHIEVEMENT_RAIN)), 0);
    Set(m_Monster, VAR(image_index), 119.5);
    Step();
    EXPECT_EQ(Count(Object::obj_fx_fire_001), 0);

    Set(m_Monster, VAR(image_index), 120);
    // The fireball's place is measured from the x noted before the Step, so the leftover speed is
    // cleared to keep the monster from sliding off it.
    Set(m_Monster, VAR(num_hspeed), 0);
    const double x = Real(m_Monster, VAR(x));
    Step();
    ASSERT_EQ(Count(Object::obj_fx_fire_001), 1);
    const Value id = Get(m_Monster, VAR(my_fx_fire));
    EXPECT_NEAR(GetOn(id, VAR(direction)).Real(), 310, 1e-9) << "60 degrees below the horizontal, ahead";
    EXPECT_NEAR(GetOn(id, VAR(image_angle)).Real(), 310, 1e-9);
    // The size is 0.4 times a factor that grows with the level: 2.4 at level 1 gives 0.96, and
    // level 2 uses 3.1 in the power-up test.
    EXPECT_NEAR(GetOn(id, VAR(image_xscale)).Real(), 0.96, 1e-6) << "level 1: 0.4 x 2.4";
    EXPECT_EQ(GetOn(id, VAR(num_attack)).Real(), 2);
    EXPECT_NEAR(GetOn(id, VAR(speed)).Real(), 0.25 * m_Tiny, 1e-5) << "the slowest on the ground";
    EXPECT_NEAR(GetOn(id, VAR(pause_speed)).Real(), 0.25 * m_Tiny, 1e-5);
    EXPECT_EQ(GetOn(id, VAR(my_parent)).Real(), m_Monster->m_ID);
    EXPECT_EQ(GetOn(id, VAR(is_facing)).Real(), 1);
    EXPECT_NEAR(GetOn(id, VAR(x)).Real(), x + 1.15 * m_Small, 1e-3);
    // Levels 0 and 1 each cost half of 50, so 25 + 25 = 50 is taken from 100.
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 50) << "half of 50 for each level from 0 to 1";
    EXPECT_EQ(Real(m_Monster, VAR(can_jump)), 1);

    // Frame 130 is past the wind-up too, so the frame alone would allow another shot in each later
    // Step. has_attacked reads 0 again once the breath is over, leaving the next breath free to
    // spit.
    Set(m_Monster, VAR(image_index), 130);
    Step();
    EXPECT_EQ(Count(Object::obj_fx_fire_001), 1) << "one fireball per breath";
    EndAnimation();
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(has_attacked)), 0);
}

// The same breath high above the ground: the monster keeps its target speed, the entry is counted
// towards an achievement, and the fireball is faster and steeper.
TEST_F(MonsterActions, InTheAirTheBreathDriftsCountsTheRainAndAimsSteeper)
{
    SetGlobal(VAR(ACHIEVEMENT_RAIN), 3);
    RecordScript(Script::scr_achievement_get, "scr_achievement_get", 0);
    RecordScript(Script::scr_achievement_set, "scr_achievement_set");
    Set(m_Monster, VAR(is_rampaging), 1);
    Set(m_Monster, VAR(num_health), 500);
    Set(m_Monster, VAR(num_level), 4);
    // High enough that the monster is still in flight for all the Steps of this test.
    Set(m_Monster, VAR(y), kGround - 400);
    Set(m_Monster, VAR(is_touching_ground), 0);
    Set(m_Monster, VAR(fsm_action), "JUMP [EXE]");
    Set(m_Monster, VAR(num_vspeed), 0);
    Set(m_Monster, VAR(num_hspeed_target), 3);
    Set(m_Monster, VAR(fsm_attack), "ATTACK FIRE [INI]");
    Hold("RIGHT");
    Step();
    Hold("RIGHT", false);
    // The count rises from 3 to 4 as the breath is entered, before any fireball exists. On the
    // ground it stays at 0.
    EXPECT_EQ(Global(VAR(ACHIEVEMENT_RAIN)), 4);
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), 3) << "drifting on";
    Set(m_Monster, VAR(image_index), 120);
    Step();
    const Value id = Get(m_Monster, VAR(my_fx_fire));
    // Directions turn counter-clockwise with 270 straight down, so 300 is steeper than the 310
    // expected on the ground.
    EXPECT_NEAR(GetOn(id, VAR(direction)).Real(), 300, 1e-9);
    EXPECT_EQ(GetOn(id, VAR(num_attack)).Real(), 5);
    EXPECT_NEAR(GetOn(id, VAR(speed)).Real(), 1.25 * m_Tiny, 1e-4);
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 500) << "free while rampaging";

    // The fifteenth breath of one flight unlocks the rain of fire.
    SetGlobal(VAR(ACHIEVEMENT_RAIN), 14);
    Set(m_Monster, VAR(fsm_attack), "ATTACK FIRE [INI]");
    // Entering the breath is enough to count it, so one Step takes 14 to 15. The breath counted as
    // 4 earlier made no call, which is why the log holds exactly one.
    Step();
    ASSERT_EQ(Calls("scr_achievement_set").size(), 1u);
    EXPECT_EQ(Calls("scr_achievement_set")[0].Real(0), 8);
}

// The power-up lifts the attack to 5 at no cost, while the size still follows the real level, and
// num_level must read 2 again after the shot.
TEST_F(MonsterActions, TheUnlimitedFirePowerUpBreathesAtLevelSixForFreeAndKeepsTheLevel)
{
    Set(m_Monster, VAR(num_health), 150);
    Set(m_Monster, VAR(num_level), 2);
    Set(m_Monster, VAR(timer_unlimited_attack_fire), 50);
    Press("ACTION2");
    Step(2);
    // The breath's entry is dropped from the log, so the first sound left is the one played with
    // the fireball.
    ClearLog();
    Set(m_Monster, VAR(image_index), 125);
    Step();
    const Value id = Get(m_Monster, VAR(my_fx_fire));
    EXPECT_EQ(GetOn(id, VAR(num_attack)).Real(), 5);
    // Level 2 gives 0.4 x 3.1 = 1.24.
    EXPECT_NEAR(GetOn(id, VAR(image_xscale)).Real(), 0.4 * 3.1, 1e-6) << "sized by the monster's own level";
    EXPECT_EQ(Real(m_Monster, VAR(num_level)), 2);
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 150);
    ASSERT_FALSE(Calls("scr_audio_play").empty());
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_fireball_001);
}

// Two taps in the same direction start the dash, and it lasts only while the direction is held.
// The second tap's Step already sets the speed, takes the cost and rams the knight.
TEST_F(MonsterActions, ADashRushesInTheHeldDirectionRamsWhatIsAheadAndEndsOnRelease)
{
    CInstance* knight = Victim(Object::obj_knight_001, kStartX + 30 + 0.6 * m_Small, kGround, false);
    Set(m_Monster, VAR(num_health), 100);
    Press("RIGHT");
    Hold("RIGHT", false);
    Step();
    // The second press asks for the dash before the action machine runs, which enters it at once.
    Press("RIGHT");
    Step();
    const double before = 100;
    // The dash runs at four times the minimum walking speed.
    const double rush = Real(m_Monster, VAR(move_speed_x_min)) * 4;
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "DASH [EXE]");
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed_target)), rush, 1e-9);
    EXPECT_EQ(Real(m_Monster, VAR(is_dashing)), 1);
    EXPECT_EQ(Animation(), "dash_001");
    EXPECT_LT(Real(m_Monster, VAR(num_health)), before) << "every dash step is paid";
    EXPECT_EQ(Text(knight, VAR(fsm_state)), "BEING HIT [INI]");
    EXPECT_EQ(Real(knight, VAR(num_health)), 5);

    Hold("RIGHT", false);
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(is_dashing)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), 0);
}

// The breath blocks jumping until its fireball leaves. A dash that cuts in before frame 120 means
// that moment never comes, so the dash itself has to allow jumping again, or the monster would
// stay unable to jump.
TEST_F(MonsterActions, ADashThatCutsAFireBreathsWindUpShortCanBeJumpedOutOf)
{
    Set(m_Monster, VAR(num_health), 500);
    Press("ACTION2");
    Step(2);
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "ATTACK FIRE [EXE]");
    ASSERT_EQ(Real(m_Monster, VAR(can_jump)), 0) << "no jump in the wind-up";
    Press("RIGHT");
    Hold("RIGHT", false);
    Step();
    Press("RIGHT");
    Step();
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "DASH [EXE]");
    // The direction stays held, since letting go would end the dash before the jump could come out
    // of it.
    Hold("RIGHT");
    Press("ACTION1");
    Step();
    Hold("RIGHT");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "JUMP [EXE]");
    EXPECT_EQ(Real(m_Monster, VAR(first_dash_jump)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(has_attacked)), 0) << "no fireball left";
}

// is_dashing is what makes the monster ram, so a game over has to clear it although the dash never
// reaches its normal end.
TEST_F(MonsterActions, AGameOverInTheMiddleOfADashEndsItsRamming)
{
    Run(m_Camera, Script::scr_shake_init, {1});
    // Enough health that the cost cannot end the dash within the five Steps.
    Set(m_Monster, VAR(num_health), 500);
    Set(m_Monster, VAR(fsm_attack), "DASH [INI]");
    Hold("RIGHT");
    Step(5);
    ASSERT_EQ(Real(m_Monster, VAR(is_dashing)), 1);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_dashing)), 0);
    // Frozen and hidden, the monster no longer hits what comes up in front of it.
    CInstance* knight = Victim(Object::obj_knight_001, Real(m_Monster, VAR(x)) + 0.6 * m_Small, kGround, false);
    for (const double ending : {0, 1})
    {
        SetGlobal(VAR(GAMEPLAY_ENDING), ending);
        Step(3);
        EXPECT_EQ(Text(knight, VAR(fsm_state)), "IDLE [EXE]") << ending;
        EXPECT_EQ(Real(knight, VAR(num_health)), 10) << ending;
    }
}

// Covers how a dash is paid for: by health until it reaches 0, by a short allowance when there is
// none to begin with, or by nothing at all under a rampage or the power-up.
TEST_F(MonsterActions, ADashCostsUntilTheHealthIsGoneAndAnEmptyMonsterGetsTenFreeSteps)
{
    struct Case
    {
        double health;
        int steps;
    };
    // With 0 health the dash lasts ten Steps. With 2 the first Step uses up the health and ends
    // the dash, so running dry on the way does not earn the ten free ones. Health stops at 0
    // rather than going negative.
    for (const Case c : {Case{0, 10}, Case{2, 1}})
    {
        Set(m_Monster, VAR(x), kStartX);
        Set(m_Monster, VAR(num_level), 0);
        Set(m_Monster, VAR(num_health), c.health);
        Set(m_Monster, VAR(fsm_attack), "DASH [INI]");
        Hold("RIGHT");
        const int steps = StepUntil("IDLE");
        EXPECT_EQ(steps, c.steps) << c.health;
        EXPECT_EQ(Real(m_Monster, VAR(num_health)), 0) << c.health;
        Hold("RIGHT", false);
        // Lets the monster come to rest before the next case puts it back at the start.
        Step(30);
    }

    // The rampage and the unlimited-dash power-up pay for everything.
    for (const VariableSlotRecord* cover : {&VAR(is_rampaging), &VAR(timer_unlimited_dash)})
    {
        Set(m_Monster, VAR(x), kStartX);
        Set(m_Monster, VAR(num_health), 50);
        Set(m_Monster, *cover, 100);
        Set(m_Monster, VAR(fsm_attack), "DASH [INI]");
        Hold("RIGHT");
        // Twenty Steps are twice an empty monster's allowance, and a paid dash would have lowered
        // the 50 by then.
        Step(20);
        EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "DASH [EXE]");
        EXPECT_EQ(Real(m_Monster, VAR(num_health)), 50);
        Set(m_Monster, *cover, 0);
        Hold("RIGHT", false);
        Step(30);
    }
}

// Turning about must end the dash rather than carry it on the other way, and neither the turn nor
// the walk back may cost health.
TEST_F(MonsterActions, HoldingTheOtherDirectionEndsADashAndTheMonsterWalksBackUnpaid)
{
    Set(m_Monster, VAR(num_health), 500);
    Set(m_Monster, VAR(fsm_attack), "DASH [INI]");
    Hold("RIGHT");
    Step();
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "DASH [EXE]");

    Hold("RIGHT", false);
    Hold("LEFT");
    // Read after the first dash Step, so that Step's price is already in the baseline and later
    // changes stand out.
    const double health = Real(m_Monster, VAR(num_health));
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(is_facing)), -1) << "the monster turns about";
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(is_dashing)), 0);
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), health) << "the step that ends the dash costs nothing";
    Step(40);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [EXE]");
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), health) << "walking back is free";
    // The target is the plain walking speed to the left, so nothing of the dash's fourfold speed
    // is left.
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed_target)), -Real(m_Monster, VAR(move_speed_x)), 1e-9);
    EXPECT_EQ(Animation(), "walk_001");
}

// Two ways out of a dash besides release and cost: a wall ahead, which ends it in its first Step
// before anything is paid, and the attack buttons, which replace it with another attack.
TEST_F(MonsterActions, AStandingWallEndsADashAtOnceAndButtonsCutItIntoABiteOrABreath)
{
    CInstance* wall = Create(Object::obj_wall_001, kStartX + 20, kGround);
    // In GameMaker an instance's collision shape comes from its sprite unless it has a mask of its
    // own.
    wall->SetSpriteIndex(Sprite::spr_debris_wood_25);
    Set(wall, VAR(fsm_state), "IDLE [EXE]");
    Set(m_Monster, VAR(num_health), 100);
    Set(m_Monster, VAR(fsm_attack), "DASH [INI]");
    Hold("RIGHT");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 100) << "no cost";
    Hold("RIGHT", false);
    // Removed so that the dashes below are cut by the buttons and not by the wall.
    Call(BUILTIN(instance_destroy), wall, wall);
    Step();

    struct Case
    {
        const char* pressed[2];
        const char* expected;
    };
    // Fire beats the bite here as it does from idle. The dash gets one Step to run first, so the
    // buttons meet it at [EXE].
    for (const Case& c : {Case{{"ACTION3", nullptr}, "EAT [INI]"}, Case{{"ACTION3", "ACTION2"}, "ATTACK FIRE [INI]"}})
    {
        Set(m_Monster, VAR(fsm_attack), "DASH [INI]");
        Hold("RIGHT");
        Step();
        for (const char* button : c.pressed)
            if (button != nullptr) Press(button);
        Step();
        EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), c.expected);
        EXPECT_EQ(Real(m_Monster, VAR(num_hspeed_target)), 0);
        ReleaseAll();
        // Set back by hand, since the attack just started would otherwise still be running when
        // the next case begins.
        Set(m_Monster, VAR(fsm_attack), "IDLE [INI]");
        Step(30);
    }
}

// Follows the rage by its timer: 99 after the first Step, 80 after 19 more, 61 after another 19,
// then 0 after 61. The wave begins at 79, and the rage ends in the Step after 0.
TEST_F(MonsterActions, TheRageSendsAWideningShockWaveThenGivesBackTheControls)
{
    CInstance* near = Victim(Object::obj_knight_001, kStartX + 0.5 * Global(VAR(RULER_MEDIUM)), kGround, false);
    CInstance* far = Victim(Object::obj_knight_001, kStartX + 2 * Global(VAR(RULER_MEDIUM)), kGround, false);
    ClearLog();
    Press("ACTION4");
    Step();
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
    // The other two machines are parked at NONE for the whole rage, which is why the buttons
    // pressed below start nothing.
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "NONE");
    EXPECT_EQ(Real(m_Monster, VAR(is_invincible)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(first_rage)), 1);
    EXPECT_EQ(Real(m_Monster, VAR(timer_rage)), 99);
    EXPECT_EQ(Animation(), "rage_001");
    // Nothing else starts while raging.
    Press("ACTION1");
    Press("ACTION2");
    Hold("RIGHT");
    Step(19);
    EXPECT_EQ(Real(m_Monster, VAR(timer_rage)), 80);
    EXPECT_EQ(Real(m_Monster, VAR(x)), kStartX);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
    EXPECT_EQ(Text(near, VAR(fsm_state)), "IDLE [EXE]") << "no wave before 79";
    ReleaseAll();
    Step(19);
    EXPECT_EQ(Text(near, VAR(fsm_state)), "BEING HIT [INI]");
    EXPECT_EQ(Text(far, VAR(fsm_state)), "IDLE [EXE]") << "the wave stops at one medium ruler";
    // From 79 down to 61 the wave widens 19 times, each time closing a fifth of the gap between
    // its width and one medium ruler. It starts at a tenth of a tiny ruler, and 0.8 to the power
    // of 19 is about 0.014, so some 1.4 percent of the gap remains.
    EXPECT_NEAR(Real(m_Monster, VAR(attack_width)),
                Global(VAR(RULER_MEDIUM)) - (Global(VAR(RULER_MEDIUM)) - 0.1 * m_Tiny) * std::pow(0.8, 19), 1e-6);
    EXPECT_NEAR(Real(m_Camera, VAR(zoom_target)), 0.75, 1e-6);
    // The wave lasts many Steps, but its smash may sound only once, so the calls are counted by
    // sound.
    int smashes = 0;
    for (const Recorded& call : Calls("scr_audio_play"))
        smashes += call.Real(0) == Sound::sfx_smash_001 ? 1 : 0;
    EXPECT_EQ(smashes, 1);

    Step(61);
    EXPECT_EQ(Real(m_Monster, VAR(timer_rage)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
    Step();
    // All three machines have to be set going again; one left at NONE would keep ignoring the
    // player.
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "IDLE [INI]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_action)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Monster, VAR(is_invincible)), 0);
}

TEST_F(MonsterActions, ARagePressedAtTheEndOfTheIdleLoopRunsUntilItsOwnAnimationEnds)
{
    Step();
    ASSERT_EQ(Animation(), "idle_001");
    // The idle loop is about to wrap when the rage starts; that is not the end of the rage's animation.
    EndAnimation();
    Press("ACTION4");
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Real(m_Monster, VAR(is_invincible)), 1);
    EXPECT_EQ(Animation(), "rage_001");
    // A rage that had taken the finished idle loop for its own end would be over by now; instead
    // its timer runs on.
    Step();
    EXPECT_EQ(Real(m_Monster, VAR(timer_rage)), 98);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
    // The timer is still near 98, so only the finished animation can end the rage here.
    EndAnimation();
    Step();
    EXPECT_EQ(Text(m_Monster, VAR(fsm_attack)), "IDLE [INI]") << "the rage's own animation ends it";
    EXPECT_EQ(Real(m_Monster, VAR(is_invincible)), 0);
}

// A landing on a priestess's bubble hurts it and stops the monster where it stands, leaving it no motion of the
// runner's own to creep on with.
TEST_F(MonsterActions, AStompOnAShieldBubbleLeavesTheMonsterNoDrift)
{
    CInstance* shield = ShieldUnderALanding(m_Monster);
    Step();
    ASSERT_EQ(Real(shield, VAR(num_health)), 17) << "the stomp reached the bubble";
    // speed is GameMaker's built-in motion, which the runner applies by itself each step, apart
    // from the monster's num_hspeed. Anything left in it would keep the monster moving while its
    // states say idle.
    EXPECT_EQ(Real(m_Monster, VAR(speed)), 0);
    EXPECT_EQ(Text(m_Monster, VAR(fsm_state)), "IDLE [INI]");
}

// The stage ends while the monster rages: the end makes it untouchable, and the rage running out leaves it so.
TEST_F(MonsterActions, ARageEndingAfterTheStagesEndLeavesTheMonsterUntouchable)
{
    Press("ACTION4");
    Step();
    ASSERT_EQ(Text(m_Monster, VAR(fsm_attack)), "RAGE [EXE]");
    Create(Object::obj_ENDGAME);
    // The rage had set this flag already, so the check here cannot tell who holds it. The one at
    // the end can, because a rage normally clears it when it finishes.
    ASSERT_EQ(Real(m_Monster, VAR(is_invincible)), 1);
    int steps = 0;
    // The bound of 200 is about twice the length of a rage, and stops the test from hanging if the
    // state never ends.
    while (Text(m_Monster, VAR(fsm_attack)) == "RAGE [EXE]" && steps < 200)
    {
        Step();
        ++steps;
    }
    ASSERT_LT(steps, 200);
    Step(5);
    EXPECT_EQ(Real(m_Monster, VAR(is_invincible)), 1);
}

// The width follows num_critical: 1 gives three medium rulers, 2 gives two, and 3, 4 and 0 give
// one.
TEST_F(MonsterActions, ACriticalMonsterRagesWider)
{
    const double medium = Global(VAR(RULER_MEDIUM));
    for (const auto& [critical, target] : {std::pair{1.0, 3 * medium}, std::pair{2.0, 2 * medium},
                                           std::pair{3.0, medium}, std::pair{4.0, medium}, std::pair{0.0, medium}})
    {
        Set(m_Monster, VAR(num_critical), critical);
        Set(m_Monster, VAR(fsm_attack), "RAGE [INI]");
        Step();
        EXPECT_EQ(Real(m_Monster, VAR(attack_width_target)), target) << critical;
        // The rage leaves 4 behind, a value with the plain width, so a wider rage is spent by
        // using it. Each case therefore writes its own value first.
        EXPECT_EQ(Real(m_Monster, VAR(num_critical)), 4);
        Set(m_Monster, VAR(fsm_attack), "IDLE [INI]");
        Step();
    }
}

// The zoom eases standing, dashing and raging are the language's arithmetic on the camera's zoom: a text there is
// its runtime error, and the zoom is left as it was.
TEST_F(MonsterActions, ACameraZoomThatHoldsATextStopsTheZoomEasesWithTheLanguagesError)
{
    // The animation check is answered with 0, so no state ends as finished before its zoom ease
    // has run.
    RecordScript(Script::scr_is_animation_done, "scr_is_animation_done", 0);
    // Nothing to start: the idle monster eases the zoom on its own.
    const auto standing = [&] {};
    // Enters the running dash directly, with the direction held because a dash without it ends at
    // once.
    const auto dashing = [&]
    {
        Hold("RIGHT");
        Set(m_Monster, VAR(num_hspeed_target), 10);
        Set(m_Monster, VAR(fsm_attack), "DASH [EXE]");
    };
    const auto raging = [&] { Set(m_Monster, VAR(fsm_attack), "RAGE [INI]"); };
    const struct
    {
        const char* what;
        // Each lambda has a type of its own; std::function lets all three share one array.
        std::function<void()> start;
    } cases[] = {{"standing", standing}, {"dashing", dashing}, {"raging", raging}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CaughtErrors caught;
        Set(m_Camera, VAR(zoom_target), "wide");
        Set(m_Camera, VAR(has_spawned), 1);
        c.start();
        Step();
        EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
        EXPECT_EQ(Text(m_Camera, VAR(zoom_target)), "wide") << "the zoom is left as it was";
        ReleaseAll();
        // The zoom becomes a number again before the closing Step, which would otherwise run its
        // ease on the text once more. All three states are rewritten because a rage parks two of
        // them at NONE.
        Set(m_Camera, VAR(zoom_target), 1);
        Set(m_Monster, VAR(fsm_state), "WALK [EXE]");
        Set(m_Monster, VAR(fsm_action), "IDLE [INI]");
        Set(m_Monster, VAR(fsm_attack), "IDLE [INI]");
        Step();
    }
}
