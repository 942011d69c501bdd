// Floor spikes as the player meets them: lying inside the room, braking a walking monster, and smashed.
#include "tests/GameBuildings/BuildingsWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <cmath>

using namespace Game;

// Puts spikes and monsters into a simulated world, steps them by hand and reads their instance
// variables back. A spike is created and given its first step in one go, then usually a second
// step before anything is tried on it, so that its start-up is out of the way. From there a
// monster is stood on it, it is struck, or it is set burning, and the next step shows the outcome.
// Sounds are recorded rather than played, and that log is shared by the cases of one test.
class FloorSpikeTest : public BuildingsWorld
{
protected:
    void SetUp() override
    {
        BuildingsWorld::SetUp();
        RecordScript(Script::scr_audio_play, "scr_audio_play", 5);
    }
    CInstance* Spike(double x)
    {
        // The height passed in is 0; the step that follows is what brings the spike down to the
        // ground.
        CInstance* spike = Create(Object::obj_floorspike_001, x, 0);
        Step(spike);
        return spike;
    }
    CInstance* MonsterOn(CInstance* spike)
    {
        // Takes the spike's own x after its first step, because that step may have moved it away
        // from a wall.
        CInstance* monster = Monster(Real(spike, VAR(x)), kGround);
        monster->SetSpriteIndex(Sprite::spr_debris_wood_25);
        Set(monster, VAR(is_dashing), 0);
        return monster;
    }
};

TEST_F(FloorSpikeTest, ASpikeLiesOnTheGroundWhollyInsideTheRoom)
{
    const double spikes = Cell(8, 3);
    CInstance* spike = Spike(3590);
    EXPECT_EQ(Cell(8, 3), spikes + 1);
    const double half = 0.5 * Real(spike, VAR(sprite_width));
    // Asked for at 3590 but expected half a width short of 3600, so the sprite ends exactly at the
    // room's edge instead of sticking out.
    EXPECT_NEAR(Real(spike, VAR(x)), 3600 - half, 1e-9);
    // Positions are kept in single precision.
    EXPECT_FLOAT_EQ(Real(spike, VAR(y)), kGround - 0.05 * Global(VAR(RULER_TINY)));
    CInstance* left = Spike(-3590);
    EXPECT_NEAR(Real(left, VAR(x)), -3600 + half, 1e-9);
    EXPECT_EQ(Real(spike, VAR(num_health)), 10);
}

TEST_F(FloorSpikeTest, AWalkingMonsterIsBrakedAndStabbedAt)
{
    CInstance* spike = Spike(0);
    Step(spike);
    CInstance* monster = MonsterOn(spike);
    Set(monster, VAR(num_hspeed), 8);
    Step(spike);
    // A step on the spike keeps three quarters of the current speed: 8 becomes 6 here, and the
    // next step makes it 4.5.
    EXPECT_EQ(Real(monster, VAR(num_hspeed)), 6);
    EXPECT_EQ(Real(spike, VAR(is_shaking)), 1);
    ASSERT_EQ(Calls("scr_audio_play").size(), 1u);
    Step(spike);
    EXPECT_EQ(Real(monster, VAR(num_hspeed)), 4.5);
    // Y grows downwards, so a value at or above the resting height means the shake has not raised
    // the spike off the floor.
    EXPECT_GE(Real(spike, VAR(y)), Real(spike, VAR(shake_y_init))) << "never lifted";
}

TEST_F(FloorSpikeTest, ADashingRampagingOrStandingMonsterIsLeftAlone)
{
    struct Case
    {
        double dashing, rampaging, speed;
    };
    // Each row has a single reason to be spared: dashing, rampaging, or a speed of 0.
    for (const Case& c : {Case{1, 0, 8}, Case{0, 1, 8}, Case{0, 0, 0}})
    {
        CInstance* spike = Spike(0);
        Step(spike);
        CInstance* monster = MonsterOn(spike);
        Set(monster, VAR(is_dashing), c.dashing);
        Set(monster, VAR(is_rampaging), c.rampaging);
        Set(monster, VAR(num_hspeed), c.speed);
        Step(spike);
        EXPECT_EQ(Real(monster, VAR(num_hspeed)), c.speed);
        EXPECT_EQ(Real(spike, VAR(is_shaking)), 0);
        EXPECT_TRUE(Calls("scr_audio_play").empty());
        // Both go before the next case, which puts its own pair at the same x and must not meet
        // these.
        Call(BUILTIN(instance_destroy), spike, spike);
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(FloorSpikeTest, ASmashedSpikeStopsCountingAtOnce)
{
    const double spikes = Cell(8, 3);
    CInstance* spike = Spike(0);
    Step(spike);
    // Ten health less 4 leaves 6, so the spike survives this blow; the later blow of 6 brings it
    // to exactly 0.
    Strike(spike, 4);
    Step(spike);
    EXPECT_EQ(Text(spike, VAR(fsm_state)), "BEING HIT [EXE]");
    EXPECT_EQ(Real(spike, VAR(is_invincible)), 1);
    // The hit state lasts as long as the shake. Clearing the flag by hand ends it on the next step
    // without waiting for the shake to run down.
    Set(spike, VAR(is_shaking), 0);
    Step(spike);
    EXPECT_EQ(Text(spike, VAR(fsm_state)), "IDLE [INI]");
    Strike(spike, 6);
    Step(spike);
    Set(spike, VAR(is_shaking), 0);
    Step(spike);
    // The step before this one leaves the hit state; a second is needed for the death itself to
    // run.
    Step(spike);
    EXPECT_EQ(Text(spike, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Cell(8, 3), spikes);
    EXPECT_EQ(Real(spike, VAR(is_smoking)), 0);
}

TEST_F(FloorSpikeTest, AHitShakesTheSpikeWithoutLeaningIt)
{
    Set(Monster(500), VAR(is_rampaging), 1);
    CInstance* spike = Spike(0);
    Step(spike);
    Strike(spike, 4);
    Step(spike);
    // Asks whether the variable exists at all, which is stricter than finding it 0.
    EXPECT_FALSE(Game::Exists(spike, VAR(image_angle_mod))) << "a spike takes no lean impulse";
    EXPECT_EQ(Real(spike, VAR(is_shaking)), 1);
    EXPECT_NEAR(Real(spike, VAR(shake_amount_max)), 2 * Global(VAR(RULER_TINY)), 1e-9);
}

TEST_F(FloorSpikeTest, ABurningSpikeShowsQuarterSizedFlamesThatNeverSmoke)
{
    struct Case
    {
        double health;
        double init, freq, sizeMin, sizeMax, glowMin, glowMax;
    };
    // The rows for 10 and 4 health follow a line: init is 10 + 10 * health (110, 50) and freq is
    // 0.5 + 5 * the lost share (0.5, 3.5). Zero health has its own values, 30 and 1, where the
    // line would give 10 and 5.5. In all three rows the glow runs from 2 to 2.5 times the largest
    // size, as 0.5 gives 1 and 1.25.
    for (const Case& c : {Case{10, 110, 0.5, 0.015625, 0.12625, 0.2525, 0.315625},
                          Case{4, 50, 3.5, 0.034375, 0.13375, 0.2675, 0.334375}, Case{0, 30, 1, 0.2, 0.5, 1, 1.25}})
    {
        RecordScript(Script::scr_part_burning_exe, "scr_part_burning_exe");
        CInstance* spike = Spike(0);
        Step(spike);
        // Drops the calls logged so far, so the single burning call counted below belongs to the
        // one step after this.
        ClearLog();
        Set(spike, VAR(num_health), c.health);
        Set(spike, VAR(is_burning), 1);
        // Switched on by hand so that the 0 read afterwards proves the step itself turns smoking
        // off.
        Set(spike, VAR(is_smoking), 1);
        Step(spike);
        EXPECT_EQ(Calls("scr_part_burning_exe").size(), 1u) << c.health;
        EXPECT_EQ(Real(spike, VAR(is_smoking)), 0) << c.health;
        EXPECT_NEAR(Real(spike, VAR(timer_is_burning_init)), c.init, 1e-9) << c.health;
        EXPECT_NEAR(Real(spike, VAR(timer_is_burning_freq)), c.freq, 1e-9) << c.health;
        EXPECT_NEAR(Real(spike, VAR(part_fx_size_min)), c.sizeMin, 1e-9) << c.health;
        EXPECT_NEAR(Real(spike, VAR(part_fx_size_max)), c.sizeMax, 1e-9) << c.health;
        EXPECT_NEAR(Real(spike, VAR(part_fx_size_min_glow)), c.glowMin, 1e-9) << c.health;
        EXPECT_NEAR(Real(spike, VAR(part_fx_size_max_glow)), c.glowMax, 1e-9) << c.health;
        Call(BUILTIN(instance_destroy), spike, spike);
    }
}

// A spike first stepped while the game is paused is shown in the view before its start-up: the monster standing
// on it gets no contact flash until then, where the Draw read the shake that nothing had set yet and stopped the
// game with a runtime error.
TEST_F(FloorSpikeTest, ASpikeFirstSteppedInAPauseIsDrawnWithoutAFlashUntilItsStartUp)
{
    // Created directly and not through Spike(), which would give it the first step before the
    // pause is set.
    CInstance* spike = Create(Object::obj_floorspike_001, 100, kGround);
    CInstance* monster = Monster(100, kGround);
    monster->SetSpriteIndex(Sprite::spr_debris_wood_25);
    Set(monster, VAR(is_dashing), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(spike);
    ASSERT_EQ(Real(spike, VAR(visible)), 1);
    Fixture::ForgetLastError();
    Draw(spike);
    EXPECT_TRUE(Fixture::Reported(""));
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Step(spike);
    EXPECT_EQ(Real(spike, VAR(has_spawned)), 1);
    Draw(spike);
    EXPECT_TRUE(Fixture::Reported(""));
}
