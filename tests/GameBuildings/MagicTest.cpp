// The spell-casters' missiles as the player meets them: rising from the caster, chasing the monster,
// freezing it on a direct hit, bursting on the ground, giving up the chase, and waiting out the pause.
#include "tests/Game/GameWorld.h"
#include "tests/GameBuildings/FakeHit.h"
#include "tests/fixtures/ErrorReport.h"

#include <cmath>

using namespace Game;

class MagicTest : public BuildingsWorld
{
protected:
    void SetUp() override
    {
        BuildingsWorld::SetUp();
        // The tally and the switches are static and outlive a test, so a canHit left false by one
        // test would spoil the next.
        FakeHit::Reset();
        StandIn(Script::scr_state_attack_exe, FakeHit::StateAttack);
        RecordScript(Script::scr_audio_play, "scr_audio_play", 5);
        SetGlobal(VAR(SPEED_MOD), 1);
        // Pins the scale the expected numbers are built on: a missile rises at a tenth of it, 7.68
        // a step.
        SetGlobal(VAR(RULER_TINY), 76.8);
    }
    // Just above where a missile cast at kGround - 100 ends its straight rise: hit on its first chase step.
    static constexpr double kAboveTheRise = kGround - 100 - 25 * 7.68 - 10;

    // What the wizard does: the spell at its own position, aimed at its own target.
    CInstance* Cast(int32_t object, double x, double y, CInstance* target)
    {
        CInstance* missile = Create(object, x, y);
        // The target is stored by instance id. Without one, my_target stays as creation left it.
        if (target != nullptr) Set(missile, VAR(my_target), target->m_ID);
        return missile;
    }
    // The missile's Step, then the built-in motion the runner applies after it.
    void Fly(CInstance* missile, int count = 1)
    {
        for (int i = 0; i < count && Alive(missile); ++i)
        {
            Step(missile);
            // The step may have destroyed the missile, so its speed must not be read afterwards.
            if (!Alive(missile)) return;
            Set(missile, VAR(x), Real(missile, VAR(x)) + Real(missile, VAR(hspeed)));
            Set(missile, VAR(y), Real(missile, VAR(y)) + Real(missile, VAR(vspeed)));
        }
    }
    // Flies until the missile bursts; the steps taken.
    int FlyToBurst(CInstance* missile, int limit = 400)
    {
        int steps = 0;
        // The state is tested before flying, so a missile that has already burst gives 0. The
        // caller can also get back a dead missile, or one still flying when the limit is reached.
        while (steps < limit && Alive(missile) && !StateIs(Get(missile, VAR(fsm_state)), "HIT GROUND [EXE]"))
        {
            Fly(missile);
            ++steps;
        }
        return steps;
    }
    CInstance* FrozenMonster(double x, double y)
    {
        CInstance* monster = Monster(x, y);
        // Starts the freeze counters at 0, so the values read after a hit come from that hit.
        for (const VariableSlotRecord* v : {&VAR(timer_is_frozen), &VAR(num_times_frozen), &VAR(do_freeze)})
            Set(monster, *v, 0);
        // These speeds are all different from 0, so that a freeze which zeroes them can be seen.
        Set(monster, VAR(num_hspeed), 7);
        Set(monster, VAR(num_vspeed), -3);
        Set(monster, VAR(image_speed_default), 0.5);
        return monster;
    }
};

TEST_F(MagicTest, AnIceMissileRisesStraightForTwentyFiveStepsThenTurnsToItsTarget)
{
    CInstance* monster = FrozenMonster(400, kGround);
    CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround - 100, monster);
    Fly(missile, 25);
    EXPECT_EQ(Text(missile, VAR(fsm_state)), "SEEK TARGET [EXE]");
    EXPECT_EQ(Real(missile, VAR(direction)), 90);
    EXPECT_NEAR(Real(missile, VAR(x)), 0, 1e-3);
    // Y grows downwards: 25 steps of 7.68 carry the missile 192 up from its start.
    EXPECT_NEAR(Real(missile, VAR(y)), kGround - 100 - 25 * 7.68, 1e-2);
    EXPECT_EQ(Real(missile, VAR(visible)), 1);
    ASSERT_FALSE(Calls("scr_audio_play").empty());
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_wizard) << "the cast sound";
    Fly(missile);
    // Angles run counter-clockwise from the right, with 90 straight up, so less than 90 leans to
    // the right.
    EXPECT_LT(Real(missile, VAR(direction)), 90) << "the chase starts on the 26th step, towards the right";
    // A chase step multiplies the speed by 1.05, from 7.68 to 8.064, and the curve by 1.1,
    // starting from 1.
    EXPECT_NEAR(Real(missile, VAR(speed)), 7.68 * 1.05, 1e-4);
    EXPECT_NEAR(Real(missile, VAR(seek_curve)), 1.1, 1e-9);
    // The one call comes from the 26th step. The monster is some 400 away, far outside the reach
    // of 30, so it misses.
    EXPECT_EQ(FakeHit::calls, 1) << "no hit is tried before the chase";
}

TEST_F(MagicTest, ADirectIceHitFreezesTheMonsterAndTheMissileFadesAway)
{
    // The missile ends its rise 292 above the ground line and the monster stands at 302. The gap
    // of 10 is within the vertical reach of 60, so the first chase step hits.
    CInstance* monster = FrozenMonster(0, kAboveTheRise);
    CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround - 100, monster);
    FlyToBurst(missile);
    ASSERT_TRUE(Alive(missile));
    EXPECT_EQ(FakeHit::damage, 10);
    EXPECT_EQ(Real(monster, VAR(timer_is_frozen)), 25);
    EXPECT_EQ(Real(monster, VAR(num_times_frozen)), 1);
    EXPECT_EQ(Real(monster, VAR(num_hspeed)), 0);
    EXPECT_EQ(Real(monster, VAR(num_vspeed)), 0);
    EXPECT_EQ(Real(monster, VAR(image_speed_default)), 0);
    // The animation speed is saved before it is set to 0; the thaw needs it to restore the
    // monster.
    EXPECT_EQ(Real(monster, VAR(frozen_image_speed_default)), 0.5);
    EXPECT_EQ(Real(monster, VAR(can_anim_change)), 0);
    // The missile is hidden but kept alive and nearly still while timer_part runs down from 100.
    EXPECT_EQ(Real(missile, VAR(visible)), 0);
    EXPECT_NEAR(Real(missile, VAR(speed)), 0.1, 1e-6);
    EXPECT_EQ(Real(missile, VAR(timer_part)), 100);
    // After 100 steps it must still be there; only the next one removes it.
    Step(missile, 100);
    EXPECT_TRUE(Alive(missile));
    EXPECT_EQ(Real(missile, VAR(visible)), 0);
    Step(missile);
    EXPECT_FALSE(Alive(missile)) << "gone 101 steps after the burst";
    // The burst missile has gone on stepping for 101 steps without its hit being added a second
    // time.
    EXPECT_EQ(FakeHit::damage, 10);
}

TEST_F(MagicTest, AnIceFreezeWearsOffOnTheMonstersOwnStepWithItsAnimationSpeedsBack)
{
    CaughtErrors caught;
    for (int hits : {1, 2})
    {
        CInstance* monster = FrozenMonster(0, kAboveTheRise);
        // Set apart from the default of 0.5, so the two saved speeds cannot be mistaken for each
        // other.
        Set(monster, VAR(image_speed), 0.75);
        for (int i = 0; i < hits; ++i)
        {
            // A second hit lands while the first still holds the monster.
            if (i > 0) Step(monster, 5);
            CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround - 100, monster);
            FlyToBurst(missile);
            Call(BUILTIN(instance_destroy), missile, missile);
        }
        // Two hits with five steps between them: 25 - 5 + 25 = 45.
        ASSERT_EQ(Real(monster, VAR(timer_is_frozen)), hits == 1 ? 25 : 45) << hits;
        // At the second hit the monster's speed is already 0. Saving it again would lose the 0.5
        // and leave the monster still after the thaw.
        EXPECT_EQ(Real(monster, VAR(frozen_image_speed_default)), 0.5) << hits;
        EXPECT_EQ(Real(monster, VAR(frozen_image_speed)), 0.75) << "the running speed is kept as well; " << hits;
        int steps = 0;
        // Stops with 2 left on the timer, because the next step already ends the freeze and leaves
        // 0. The bound of 100 ends the loop if the timer never falls.
        while (Real(monster, VAR(timer_is_frozen)) > 2 && steps < 100)
        {
            Step(monster);
            ++steps;
            EXPECT_EQ(Real(monster, VAR(image_speed)), 0) << hits;
        }
        Step(monster);
        EXPECT_EQ(Real(monster, VAR(timer_is_frozen)), 0) << hits;
        EXPECT_EQ(Real(monster, VAR(image_speed_default)), 0.5) << hits;
        EXPECT_EQ(Real(monster, VAR(can_anim_change)), 1) << hits;
        EXPECT_EQ(Real(monster, VAR(image_speed)), 0.5) << "the idle state entered on the thaw runs at the base speed";
        EXPECT_TRUE(Fixture::Reported("")) << "the thaw reads only what the spell saved; " << hits;
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(MagicTest, FreezingAddsUpButCountsOnceAndSparesTheRampagingMonster)
{
    struct Case
    {
        bool rampaging;
        int hits;
        double frozen, count;
    };
    // The monster is not stepped between hits, so nothing wears off: 25 + 25 = 50, while the count
    // stays 1 because it was still frozen. The rampaging one takes the damage but no freeze.
    for (const Case& c : {Case{false, 2, 50, 1}, Case{true, 1, 0, 0}})
    {
        CInstance* monster = FrozenMonster(0, kAboveTheRise);
        Set(monster, VAR(is_rampaging), c.rampaging ? 1 : 0);
        for (int i = 0; i < c.hits; ++i)
        {
            CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround - 100, monster);
            FlyToBurst(missile);
            EXPECT_EQ(Text(missile, VAR(fsm_state)), "HIT GROUND [EXE]");
            Call(BUILTIN(instance_destroy), missile, missile);
        }
        EXPECT_EQ(Real(monster, VAR(timer_is_frozen)), c.frozen) << c.rampaging;
        EXPECT_EQ(Real(monster, VAR(num_times_frozen)), c.count) << c.rampaging;
        EXPECT_EQ(FakeHit::damage, 10 * c.hits) << "the hit lands either way";
        // Cleared by hand because setup runs once for the whole test, and the next case expects
        // its own damage alone.
        FakeHit::damage = 0;
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(MagicTest, AMissileBelowTheGroundLineBurstsOnItsTwentySixthStepWithoutAHit)
{
    // Placed exactly where the missile is, so any hit that was tried would land. No call at all
    // shows that the ground is checked before the target.
    CInstance* monster = FrozenMonster(0, kGround + 300);
    CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround + 300, monster);
    // Step and not Fly, so the missile stays below the ground line instead of rising out of it.
    Step(missile, 25);
    EXPECT_EQ(Text(missile, VAR(fsm_state)), "SEEK TARGET [EXE]");
    Step(missile);
    EXPECT_EQ(Text(missile, VAR(fsm_state)), "HIT GROUND [EXE]");
    EXPECT_EQ(FakeHit::calls, 0);
    EXPECT_EQ(Real(monster, VAR(timer_is_frozen)), 0) << "a ground burst freezes nobody";
}

TEST_F(MagicTest, TheIceMissileGivesUpAfterSeventyFiveChaseStepsTheHomingOneNever)
{
    // Without this a missile that came within reach would burst, and the end of the chase could
    // not be seen.
    FakeHit::canHit = false;
    for (int32_t object : {Object::obj_magic_ice_001, Object::obj_magic_homing_001})
    {
        // High above: the missile keeps climbing towards it without ever turning down.
        CInstance* monster = FrozenMonster(100, kGround - 1500);
        CInstance* missile = Cast(object, 0, kGround - 100, monster);
        // 25 steps of rise and 75 of chase; the step after these is the one on which the ice
        // missile gives up.
        Step(missile, 100);
        EXPECT_EQ(Real(missile, VAR(can_chase)), 1);
        Step(missile);
        const bool ice = object == Object::obj_magic_ice_001;
        EXPECT_EQ(Real(missile, VAR(can_chase)), ice ? 0 : 1) << object;
        const double heading = Real(missile, VAR(direction));
        Step(missile);
        if (ice)
        {
            // After giving up, a step closes a twentieth of the gap to 270, which is straight
            // down.
            EXPECT_NEAR(Real(missile, VAR(direction)), heading + (270 - heading) * 0.05, 1e-3)
                << "bends towards straight down";
        }
        Call(BUILTIN(instance_destroy), missile, missile);
        Call(BUILTIN(instance_destroy), monster, monster);
    }
    // The log runs across both missiles, so one entry in total means the homing one added none.
    EXPECT_EQ(Calls("scr_audio_play").size(), 1u) << "only the ice missile sounds";
}

TEST_F(MagicTest, AMissileFarToTheSideOfItsTargetGivesUp)
{
    FakeHit::canHit = false;
    // 2000 to the side is too far, and the very first chase step, the 26th, already ends the
    // chase.
    CInstance* monster = FrozenMonster(2000, kGround - 1500);
    CInstance* missile = Cast(Object::obj_magic_homing_001, 0, kGround - 100, monster);
    Step(missile, 26);
    EXPECT_EQ(Real(missile, VAR(can_chase)), 0);
    EXPECT_EQ(Real(missile, VAR(direction)), 90) << "the give-up step turns nothing";
    Step(missile);
    // From 90 the gap to 270 is 180, and a twentieth of it is 9, hence 99.
    EXPECT_NEAR(Real(missile, VAR(direction)), 99, 1e-3);
}

TEST_F(MagicTest, APausedMissileStandsStillAndResumesItsSpeed)
{
    CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround - 100, nullptr);
    Step(missile, 3);
    const double speed = Real(missile, VAR(speed));
    const double timer = Real(missile, VAR(timer_seek_target));
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // Five paused steps and not one: the speed must be saved only on the first, since a later one
    // would save the 0 and the missile would never move again.
    Step(missile, 5);
    EXPECT_EQ(Real(missile, VAR(speed)), 0);
    EXPECT_NEAR(Real(missile, VAR(pause_speed)), speed, 1e-6);
    EXPECT_EQ(Real(missile, VAR(timer_seek_target)), timer);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Step(missile);
    EXPECT_NEAR(Real(missile, VAR(speed)), speed, 1e-6);
    // One less than before the pause, so only the resumed step was counted.
    EXPECT_EQ(Real(missile, VAR(timer_seek_target)), timer - 1);
}

TEST_F(MagicTest, TheChaseSpeedsUpAndTightensOnlyToItsLimits)
{
    CInstance* monster = FrozenMonster(450, kGround);
    CInstance* missile = Cast(Object::obj_magic_homing_001, 0, kGround - 100, monster);
    Fly(missile, 25);
    struct Case
    {
        int chaseSteps;
        double speed, curve;
    };
    // Both values grow while below their limit and are cut back on the step after passing it. The
    // speed factor is 1.98 after 14 steps and 2.08 after 15, then holds at 2 from the 16th. The
    // curve is 9.85 after 24 and 10.83 after 25, then holds at 10 from the 26th.
    const Case cases[] = {
        {1, 7.68 * 1.05, 1.1},
        {2, 7.68 * 1.05 * 1.05, 1.1 * 1.1},
        // One step past the limit before it holds there.
        {15, 7.68 * std::pow(1.05, 15), std::pow(1.1, 15)},
        {16, 7.68 * 2, std::pow(1.1, 16)},
        {25, 7.68 * 2, std::pow(1.1, 25)},
        {26, 7.68 * 2, 10},
        {30, 7.68 * 2, 10},
    };
    int flown = 0;
    for (const Case& c : cases)
    {
        // The rows count chase steps from the start of the chase, so only the difference to those
        // already flown is added.
        Fly(missile, c.chaseSteps - flown);
        flown = c.chaseSteps;
        // Stops the test here if the chase has ended, because the speeds and curves below hold
        // only while it goes on.
        ASSERT_EQ(Real(missile, VAR(can_chase)), 1) << c.chaseSteps;
        EXPECT_NEAR(Real(missile, VAR(speed)), c.speed, 1e-4) << c.chaseSteps;
        EXPECT_NEAR(Real(missile, VAR(seek_curve)), c.curve, 1e-9) << c.chaseSteps;
    }
}

TEST_F(MagicTest, AMissileHeadingStraightDownGivesUpAndBendsTowardsTheGround)
{
    CInstance* monster = FrozenMonster(0, kGround);
    CInstance* missile = Cast(Object::obj_magic_homing_001, 0, kGround - 400, monster);
    Fly(missile, 25);
    // Nine degrees to either side of straight down, so the bend is seen from both directions: 261
    // goes to 261.45 and 279 to 278.55.
    for (const double heading : {261.0, 279.0})
    {
        // The round before ended the chase, so it has to be switched on again.
        Set(missile, VAR(can_chase), 1);
        Set(missile, VAR(direction), heading);
        Fly(missile);
        EXPECT_EQ(Real(missile, VAR(can_chase)), 0) << heading;
        EXPECT_NEAR(Real(missile, VAR(direction)), heading, 1e-4) << "no turn on the step it gives up";
        Fly(missile);
        EXPECT_NEAR(Real(missile, VAR(direction)), heading + (270 - heading) * 0.05, 1e-4) << heading;
    }
}

TEST_F(MagicTest, AMissileWhoseTargetGoesKeepsItsCourseAndStillBursts)
{
    FakeHit::canHit = false;
    CInstance* monster = FrozenMonster(300, kGround);
    CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround - 100, monster);
    // Five steps into the chase, so the missile has already turned and has a course of its own to
    // keep.
    Fly(missile, 30);
    const double heading = Real(missile, VAR(direction));
    Call(BUILTIN(instance_destroy), monster, monster);
    Fly(missile, 5);
    EXPECT_NEAR(Real(missile, VAR(direction)), heading, 1e-4);
    // Losing the target is not giving up: the missile flies straight on and does not bend towards
    // the ground.
    EXPECT_EQ(Real(missile, VAR(can_chase)), 1);
    FlyToBurst(missile);
    // Either ending will do, a burst or removal. What must not happen is that it is still flying
    // after 400 steps.
    EXPECT_TRUE(!Alive(missile) || StateIs(Get(missile, VAR(fsm_state)), "HIT GROUND [EXE]"));
}

// A target that stands at no number aims the missile nowhere: it must keep a course it can fly and end.
TEST_F(MagicTest, AMissileAimedAtAPlaceThatIsNoNumberKeepsItsCourse)
{
    FakeHit::canHit = false;
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        CInstance* monster = FrozenMonster(300, kGround);
        CInstance* missile = Cast(Object::obj_magic_homing_001, 0, kGround - 100, monster);
        // Two chase steps with a proper target first, so there is a sound heading to compare with.
        Fly(missile, 27);
        const double heading = Real(missile, VAR(direction));
        Set(monster, VAR(y), bad);
        Fly(missile);
        EXPECT_TRUE(std::isfinite(Real(missile, VAR(direction)))) << bad;
        EXPECT_TRUE(std::isfinite(Real(missile, VAR(x))) && std::isfinite(Real(missile, VAR(y)))) << bad;
        // Allows an ordinary turn but no jump, and fails as well if the heading is not a number.
        EXPECT_NEAR(Real(missile, VAR(direction)), heading, 30) << bad;
        Call(BUILTIN(instance_destroy), missile, missile);
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(MagicTest, AMissileThatLeavesThePlayAreaGoesWithItsTrail)
{
    CInstance* missile = Cast(Object::obj_magic_ice_001, 0, kGround - 100, nullptr);
    Fly(missile, 3);
    // The handle is read while the missile lives; once it is gone there is nothing left to ask.
    const Value system = Get(missile, VAR(part_burning_fg));
    // Has to hold first, or finding no particle system at the end would prove nothing.
    ASSERT_TRUE(Call(BUILTIN(part_system_exists), m_pSelf, m_pSelf, {system}).Truth());
    // 2000 beyond the edge at 3600. The next step removes the missile and must take its particle
    // system along, which would otherwise be left behind without an owner.
    Set(missile, VAR(x), 3600 + 2000);
    Fly(missile);
    EXPECT_FALSE(Alive(missile));
    EXPECT_FALSE(Call(BUILTIN(part_system_exists), m_pSelf, m_pSelf, {system}).Truth());
    EXPECT_EQ(Fixture::LastError(), "");
}
