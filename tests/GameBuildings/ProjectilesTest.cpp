// Arrows, lances and bolt spears as the player meets them: launched by a shooter, flying, striking the
// monster once, riding along with it or lying on the ground, and fading away.
#include "tests/GameBuildings/FakeHit.h"
#include "tests/fixtures/ErrorReport.h"

#include <cmath>
#include <utility>
#include <vector>

using namespace Game;

// Launches arrows, lances, bolt spears and boulders at a monster and checks their state, position,
// damage and sounds after a known number of steps. Shoot creates a projectile and sets its launch
// values, Step or FlyOut moves it on, and the expectations then read its variables, FakeHit's
// tallies and the log of recorded calls. Launch values must be in place before the first Step,
// which spawns the projectile and already moves it. FakeHit, the globals and the call log are
// shared by all steps of a test, so tests that loop over several projectiles clear the log or
// remove instances between rounds.
class ProjectilesTest : public BuildingsWorld
{
protected:
    void SetUp() override
    {
        BuildingsWorld::SetUp();
        FakeHit::Reset();
        // Hits go to FakeHit instead of the real attack script, so a test can read the damage
        // dealt and the number of tries, and can forbid hits through canHit.
        StandIn(Script::scr_state_attack_exe, FakeHit::StateAttack);
        RecordScript(Script::scr_audio_play, "scr_audio_play", 5);
        SetGlobal(VAR(SPEED_MOD), 1);
        // The view spans x from -2000 to 2000. Most flights stay inside it, while a projectile
        // launched at 3000 is outside, which the sound test relies on.
        SetAt(m_pSelf, VAR(view_xview), 0, -2000);
        SetAt(m_pSelf, VAR(view_wview), 0, 4000);
    }
    // What a shooter does between instance_create and the projectile's first Step.
    CInstance* Shoot(int32_t object, double x, double y, double hspeed, double vspeed, double gravity, double attack)
    {
        CInstance* p = Create(object, x, y);
        // A speed of zero counts as facing right, so the scale below is never multiplied by zero.
        const double facing = hspeed < 0 ? -1 : 1;
        Set(p, VAR(num_hspeed), hspeed);
        Set(p, VAR(num_vspeed), vspeed);
        Set(p, VAR(num_gravity), gravity);
        Set(p, VAR(num_attack), attack);
        Set(p, VAR(is_facing), facing);
        // Scales what Create left instead of overwriting it, and mirrors the sprite for a throw to
        // the left: a scale of 1 becomes 1.25 at hspeed 10 and -1.25 at hspeed -12.
        Set(p, VAR(image_xscale), GetReal(p, VAR(image_xscale)) * facing * 1.25);
        Set(p, VAR(image_yscale), GetReal(p, VAR(image_yscale)) * 1.25);
        return p;
    }
    // Steps until the projectile leaves its flight, at most n steps; the number of steps taken.
    int FlyOut(CInstance* p, int n = 200)
    {
        // The first step is taken whatever the state is, because a fresh projectile enters IDLE
        // [EXE] only by being stepped. After that the loop ends on the step that left the flight,
        // so callers see the projectile exactly as the impact left it. Alive is asked before the
        // state, so a removed instance is not read.
        int i = 0;
        while (i < n && Alive(p) && (i == 0 || StateIs(Get(p, VAR(fsm_state)), "IDLE [EXE]")))
        {
            Step(p);
            ++i;
        }
        return i;
    }
};

// The attack of 5 is doubled once, in the first step, and the hit then deals 10. The later checks
// of the same total show that neither the ride nor the fade deals damage again.
TEST_F(ProjectilesTest, AnArrowFliesStrikesOnceAndRidesWithTheMonster)
{
    CInstance* monster = Monster(300, kGround - 200);
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 200, 10, 0, 0, 5);
    Set(arrow, VAR(my_target), monster->m_ID);
    Step(arrow);
    EXPECT_EQ(Real(arrow, VAR(num_attack)), 10) << "an arrow doubles its damage";
    EXPECT_EQ(Real(arrow, VAR(image_xscale)), 1.25);
    EXPECT_EQ(Real(arrow, VAR(image_yscale)), 1.25);
    EXPECT_EQ(Real(arrow, VAR(x)), 10);
    FlyOut(arrow);
    // FlyOut stops on the step of the impact. A hit on a monster needs one more step to reach HIT
    // TARGET [EXE], unlike a landing, which is in HIT GROUND [EXE] at once.
    Step(arrow);
    EXPECT_EQ(Text(arrow, VAR(fsm_state)), "HIT TARGET [EXE]");
    EXPECT_EQ(FakeHit::damage, 10);
    // The offset is taken after the hit, so it holds wherever the arrow stuck. Moving the monster
    // by 40 must then move the arrow by the same 40.
    const double dx = Real(arrow, VAR(x)) - Real(monster, VAR(x));
    Set(monster, VAR(x), Real(monster, VAR(x)) + 40);
    Set(monster, VAR(y), Real(monster, VAR(y)) - 7);
    Step(arrow);
    EXPECT_EQ(Real(arrow, VAR(x)) - Real(monster, VAR(x)), dx) << "the arrow rides along";
    // Long enough for the timer to run out: it counts down to 0 and rests at -1 once the fade has
    // been started.
    Step(arrow, 30);
    EXPECT_EQ(FakeHit::damage, 10) << "one hit only";
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), -1);
}

// The monster's own sideways speed of 3 is replaced by the projectile's -12, and its upward speed
// is halved, from -8 to -4. The attack stays 5, since only the arrow doubles it. The negative
// xscale shows that the spawn keeps the mirroring set by Shoot.
TEST_F(ProjectilesTest, ALanceHandsItsSpeedToARisingMonster)
{
    for (int32_t object : {Object::obj_lance_001, Object::obj_boltspear_001})
    {
        CInstance* monster = Monster(-300, kGround - 200);
        Set(monster, VAR(num_vspeed), -8);
        Set(monster, VAR(num_hspeed), 3);
        CInstance* lance = Shoot(object, 0, kGround - 200, -12, 0, 0, 5);
        Set(lance, VAR(my_target), monster->m_ID);
        FlyOut(lance);
        Step(lance);
        EXPECT_EQ(Text(lance, VAR(fsm_state)), "HIT TARGET [EXE]");
        EXPECT_EQ(Real(monster, VAR(num_hspeed)), -12);
        EXPECT_EQ(Real(monster, VAR(num_vspeed)), -4);
        EXPECT_EQ(Real(lance, VAR(num_attack)), 5);
        EXPECT_LT(Real(lance, VAR(image_xscale)), 0);
        // Removed so that the bolt spear's round meets only its own monster.
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(ProjectilesTest, AMissLiesOnTheGroundAndStopsThere)
{
    // Far out of reach, so the flight can only end on the ground.
    CInstance* monster = Monster(3000, kGround);
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 100, 6, -6, 0.5, 5);
    Set(arrow, VAR(my_target), monster->m_ID);
    FlyOut(arrow);
    EXPECT_EQ(Text(arrow, VAR(fsm_state)), "HIT GROUND [EXE]");
    // Pointing down along its path as it came in.
    const double angle = Real(arrow, VAR(image_angle));
    // Angles run anticlockwise from the right, so a heading between 270 and 360 points right and
    // down. The arrow was launched upwards, so this also proves that the angle followed the curve
    // of the flight.
    EXPECT_GT(angle, 270);
    EXPECT_LT(angle, 360);
    const double x = Real(arrow, VAR(x));
    const double y = Real(arrow, VAR(y));
    // The timer stands at 5 on the impact step, so five steps bring it to 0 and the next one to
    // -1.
    Step(arrow, 5);
    EXPECT_EQ(Real(arrow, VAR(x)), x);
    EXPECT_EQ(Real(arrow, VAR(y)), y);
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), 0);
    Step(arrow);
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), -1) << "the fade starts on the sixth step";
    EXPECT_EQ(FakeHit::damage, 0);
}

TEST_F(ProjectilesTest, AProjectileThatCannotHitFliesOn)
{
    FakeHit::canHit = false;
    CInstance* monster = Monster(100, kGround - 200);
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 200, 10, 0, 0, 5);
    Set(arrow, VAR(my_target), monster->m_ID);
    // Twenty steps at speed 10 carry the arrow from 0 to 200, well past the monster at 100,
    // without leaving its flight state.
    Step(arrow, 20);
    EXPECT_EQ(Text(arrow, VAR(fsm_state)), "IDLE [EXE]");
    EXPECT_EQ(Real(arrow, VAR(x)), 200);
}

TEST_F(ProjectilesTest, WhilePausedAProjectileHangsInTheAir)
{
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 200, 10, -2, 0.1, 5);
    // Two steps first, so that the pause catches a projectile that has spawned and is moving under
    // gravity.
    Step(arrow, 2);
    const double x = Real(arrow, VAR(x));
    const double y = Real(arrow, VAR(y));
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(arrow, 10);
    EXPECT_EQ(Real(arrow, VAR(x)), x);
    EXPECT_EQ(Real(arrow, VAR(y)), y);
}

TEST_F(ProjectilesTest, AnArrowSoundsOnlyInsideTheView)
{
    CInstance* far = Shoot(Object::obj_arrow_001, 3000, kGround - 200, 10, 0, 0, 5);
    CInstance* lance = Shoot(Object::obj_lance_001, 3000, kGround - 200, 10, 0, 0, 5);
    for (CInstance* p : {far, lance})
        Step(p);
    // Both projectiles are outside the view and the arrow is stepped first, yet the only two
    // sounds logged are the lance's. The arrow was therefore silent, while a lance is heard
    // wherever it is thrown.
    ASSERT_EQ(Calls("scr_audio_play").size(), 2u);
    EXPECT_EQ(Calls("scr_audio_play")[0].Real(0), Sound::sfx_lancer);
    EXPECT_EQ(Calls("scr_audio_play")[1].Real(0), Sound::sfx_catapult);
}

TEST_F(ProjectilesTest, APlainBoulderStrikesTheMonsterAndVanishesAtOnce)
{
    // The boulder's kind is drawn with choose: an answer of 0 makes it plain, 1 makes it burn.
    Record(BUILTIN(choose), "choose", 0);
    CInstance* monster = Monster(200, kGround - 200);
    CInstance* boulder = Shoot(Object::obj_boulder_001, 0, kGround - 200, 10, 0, 0, 7);
    Set(boulder, VAR(my_target), monster->m_ID);
    Step(boulder);
    EXPECT_EQ(Real(boulder, VAR(x)), 10);
    EXPECT_EQ(Real(boulder, VAR(visible)), 1);
    EXPECT_EQ(Real(boulder, VAR(is_burning)), 0);
    EXPECT_EQ(Real(boulder, VAR(sprite_index)), Sprite::spr_boulder_001_25);
    // Striking a monster sends a boulder straight to HIT GROUND [EXE], so no extra step is needed
    // here and it never rides along as an arrow does.
    FlyOut(boulder);
    EXPECT_EQ(Text(boulder, VAR(fsm_state)), "HIT GROUND [EXE]");
    EXPECT_EQ(FakeHit::damage, 7) << "a boulder does not double its damage";
    EXPECT_EQ(Real(boulder, VAR(visible)), 0) << "invisible on the impact step";
    EXPECT_EQ(Real(boulder, VAR(timer_part)), 0);
    Step(boulder);
    EXPECT_FALSE(Alive(boulder)) << "a plain boulder goes on the step after its impact";
    EXPECT_EQ(FakeHit::damage, 7);
}

TEST_F(ProjectilesTest, ABurningBoulderShowsItsFlamesFromTheSecondStepAndLingersAfterLanding)
{
    Record(BUILTIN(choose), "choose", 1);
    Record(BUILTIN(audio_sound_gain), "audio_sound_gain");
    CInstance* boulder = Shoot(Object::obj_boulder_001, 0, kGround, 4, 0, 0, 7);
    Step(boulder);
    EXPECT_EQ(Real(boulder, VAR(is_burning)), 1);
    EXPECT_EQ(Real(boulder, VAR(is_smoking)), 1);
    EXPECT_EQ(Real(boulder, VAR(sprite_index)), Sprite::spr_boulder_001_25) << "plain for its first frame";
    Step(boulder);
    EXPECT_EQ(Real(boulder, VAR(sprite_index)), Sprite::spr_boulder_002_25);
    // The looping fire sound keeps its own quieter gain; the crackle is drawn between 0.8 and 1.
    const auto crackles = [&]
    {
        // Counts the recorded gains that fall in the crackle's range, which leaves out the fire
        // loop. Adding the comparison adds 1 for a match and 0 otherwise.
        size_t n = 0;
        for (const Recorded& gain : Calls("audio_sound_gain"))
            n += gain.Real(1) >= 0.8 && gain.Real(1) <= 1;
        return n;
    };
    EXPECT_EQ(crackles(), 2u) << "the fire crackles anew every step";
    // Down into the ground.
    Set(boulder, VAR(num_vspeed), 200);
    // The tries so far are kept because the flight steps may already have made some. Only the
    // landing step must add none.
    const int tries = FakeHit::calls;
    Step(boulder);
    EXPECT_EQ(Text(boulder, VAR(fsm_state)), "HIT GROUND [EXE]");
    EXPECT_EQ(Real(boulder, VAR(timer_part)), 100);
    EXPECT_EQ(Real(boulder, VAR(is_burning)), 0);
    EXPECT_EQ(Real(boulder, VAR(visible)), 0);
    EXPECT_EQ(FakeHit::calls, tries) << "below the ground line no hit is tried";
    const size_t gains = crackles();
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(boulder, 20);
    EXPECT_EQ(Real(boulder, VAR(timer_part)), 100) << "the flames wait while paused";
    EXPECT_EQ(Real(boulder, VAR(visible)), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    // Starting from 100, these steps use up the timer and the boulder still exists; the step after
    // them removes it. The 20 paused steps before do not count.
    Step(boulder, 100);
    EXPECT_TRUE(Alive(boulder));
    Step(boulder);
    EXPECT_FALSE(Alive(boulder)) << "gone 101 steps after its impact";
    EXPECT_EQ(crackles(), gains) << "no crackle once it has struck";
}

// One step takes the boulder from (0, line - 2) by (5, 10) to (5, line + 8), exactly where the
// monster stands. It is past the ground line by then, and the landing is decided before a hit is
// tried, so the monster takes nothing.
TEST_F(ProjectilesTest, ABoulderThatLandsAsItTouchesItsTargetDealsNothing)
{
    const double line = kGround + Global(VAR(RULER_SMALL));
    CInstance* monster = Monster(5, line + 8);
    CInstance* boulder = Shoot(Object::obj_boulder_001, 0, line - 2, 5, 10, 0, 7);
    Set(boulder, VAR(my_target), monster->m_ID);
    Step(boulder);
    EXPECT_EQ(Text(boulder, VAR(fsm_state)), "HIT GROUND [EXE]");
    EXPECT_EQ(FakeHit::calls, 0);
    EXPECT_EQ(FakeHit::damage, 0);
}

TEST_F(ProjectilesTest, BouldersSpinAgainstTheWayTheyAreThrown)
{
    for (double hspeed : {6.0, -6.0})
    {
        CInstance* boulder = Shoot(Object::obj_boulder_001, 0, kGround - 300, hspeed, 0, 0, 7);
        Step(boulder);
        const double before = Real(boulder, VAR(image_angle));
        Step(boulder);
        // The remainder brings the difference into -180 to 180, so a turn across zero is read
        // correctly: from 358 to 4 degrees is 6, not -354.
        const double turn = std::remainder(Real(boulder, VAR(image_angle)) - before, 360.0);
        EXPECT_NEAR(turn, std::round(turn), 1e-4) << hspeed << ": a whole number of degrees";
        EXPECT_GE(std::fabs(turn), 3) << hspeed;
        EXPECT_LE(std::fabs(turn), 10) << hspeed;
        // Angles grow anticlockwise, so a boulder thrown to the right must turn by a negative
        // amount.
        EXPECT_EQ(turn<0, hspeed> 0) << "clockwise when thrown to the right";
        Call(BUILTIN(instance_destroy), boulder, boulder);
    }
}

TEST_F(ProjectilesTest, EachProjectileLaunchesWithItsOwnSoundsAndPitches)
{
    Record(BUILTIN(random_range), "random_range", 1);
    Record(BUILTIN(audio_sound_gain), "audio_sound_gain");
    Record(BUILTIN(choose), "choose", 0);
    struct Case
    {
        int32_t object;
        // The sounds in the order they are played, each with the lowest and highest pitch asked of
        // random_range.
        std::vector<std::pair<int32_t, std::pair<double, double>>> sounds;
        size_t gains;
    };
    const Case cases[] = {
        {Object::obj_arrow_001, {{Sound::sfx_build1, {0.95, 1.05}}}, 1},
        {Object::obj_lance_001, {{Sound::sfx_lancer, {0.9, 1.1}}, {Sound::sfx_catapult, {0.95, 1.5}}}, 0},
        {Object::obj_boltspear_001, {{Sound::sfx_ballista, {0.9, 1.1}}}, 0},
        {Object::obj_boulder_001, {{Sound::sfx_catapult, {0.6, 1}}}, 0},
    };
    for (const Case& c : cases)
    {
        // Calls are counted per projectile, so the log of the one before must be gone.
        ClearLog();
        CInstance* p = Shoot(c.object, 0, kGround - 200, 10, 0, 0, 5);
        Step(p);
        const auto played = Calls("scr_audio_play");
        const auto pitches = Calls("random_range");
        ASSERT_EQ(played.size(), c.sounds.size()) << c.object;
        // The launch pitches are the last draws of the step; a boulder's effects draw their own before.
        ASSERT_GE(pitches.size(), c.sounds.size()) << c.object;
        // Skips the draws made before the launch: with five draws and one sound the pitch is draw
        // 4. The check above keeps this unsigned subtraction from wrapping round.
        const size_t first = pitches.size() - c.sounds.size();
        for (size_t i = 0; i < c.sounds.size(); ++i)
        {
            EXPECT_EQ(played[i].Real(0), c.sounds[i].first) << c.object << " sound " << i;
            EXPECT_EQ(pitches[first + i].Real(0), c.sounds[i].second.first) << c.object << " sound " << i;
            EXPECT_EQ(pitches[first + i].Real(1), c.sounds[i].second.second) << c.object << " sound " << i;
        }
        ASSERT_EQ(Calls("audio_sound_gain").size(), c.gains) << c.object;
        if (c.gains)
        {
            EXPECT_EQ(Calls("audio_sound_gain")[0].Real(1), 0.8);
        }
        Call(BUILTIN(instance_destroy), p, p);
    }
}

// One step takes the arrow from (0, kGround - 10) to (10, kGround + 10), touching the monster and
// the ground together. Unlike a boulder it deals its doubled damage first, but then the landing
// wins over the ride. The fade timer starts at 5 on the impact and loses 1 with the next step.
TEST_F(ProjectilesTest, AHitOnTheGroundLineLiesThereAndDoesNotRide)
{
    CInstance* monster = Monster(10, kGround);
    CInstance* arrow = Shoot(Object::obj_arrow_001, 0, kGround - 10, 10, 20, 0, 5);
    Set(arrow, VAR(my_target), monster->m_ID);
    Step(arrow);
    EXPECT_EQ(FakeHit::damage, 10) << "the hit is dealt";
    EXPECT_EQ(Text(arrow, VAR(fsm_state)), "HIT GROUND [EXE]");
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), 5);
    const double x = Real(arrow, VAR(x));
    Set(monster, VAR(x), Real(monster, VAR(x)) + 40);
    Step(arrow);
    EXPECT_EQ(Real(arrow, VAR(x)), x) << "it does not ride with the monster";
    EXPECT_EQ(Real(arrow, VAR(tween_alpha_timer)), 4);
}

namespace
{
// Roll is handed over as a plain function and can capture nothing, so each case passes its number
// through this variable.
double s_Roll = 0;
void Roll(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = VALUE_REAL;
    result->val = s_Roll;
}
} // namespace

// Rolls 9 and 10 mark the edge: a lance turns only on a roll below 10. The arrow is given the
// luckiest roll and still keeps its target, and a lucky lance without a baby in the room keeps its
// own too.
TEST_F(ProjectilesTest, OnlyLancesAndBoltSpearsTurnToTheNearestBabyInFlight)
{
    Fake(BUILTIN(irandom), Roll);
    const struct
    {
        const char* name;
        int32_t object;
        bool babies;
        double roll; // what irandom(100) answers
        bool turns;
    } cases[] = {
        {"arrow, lucky roll", Object::obj_arrow_001, true, 0, false},
        {"lance, roll 9", Object::obj_lance_001, true, 9, true},
        {"lance, roll 10", Object::obj_lance_001, true, 10, false},
        {"bolt spear, roll 0", Object::obj_boltspear_001, true, 0, true},
        {"lance, no baby", Object::obj_lance_001, false, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Roll = c.roll;
        CInstance* monster = Monster(3000, kGround - 200);
        CInstance* nearest = nullptr;
        if (c.babies)
        {
            // The farther baby, 300 away from the launch at 1000, is created before the one 200
            // away, so picking simply the first baby would fail the test.
            Run_Room->CreateInstance(1300, float(kGround), Object::obj_baby_001);
            nearest = Run_Room->CreateInstance(800, float(kGround), Object::obj_baby_001);
        }
        CInstance* p = Shoot(c.object, 1000, kGround - 200, 1, 0, 0, 5);
        Set(p, VAR(my_target), monster->m_ID);
        Step(p, 3);
        // The pointer is null in the case without babies, but that case does not turn, so it is
        // not followed.
        EXPECT_EQ(Real(p, VAR(my_target)), c.turns ? nearest->m_ID : monster->m_ID);
        // Clears out the projectile and both babies, or the case without babies would still find
        // those of earlier rounds.
        for (int32_t object : {c.object, Object::obj_baby_001})
        {
            CInstance* s = m_pSelf;
            CInstance* o = m_pSelf;
            With(object, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        }
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(ProjectilesTest, AFlightStepMovesAtTheSpeedModAndPointsAlongThePathEitherWay)
{
    // Across moves at this step's speed, down at the speed after gravity, both times SPEED_MOD; the
    // sprite points along the path, or against it when mirrored.
    const struct
    {
        const char* name;
        int32_t object;
        double hspeed, vspeed, gravity, speedMod;
        // Here x and y are the distance moved in one step, not positions. For the bolt spear,
        // gravity 2 turns -10 into -8, and half speed makes that -4 up and 8 * 0.5 = 4 across, an
        // angle of 45. The arrow to the left flies along 135 and, being mirrored, shows the
        // opposite 315.
        double x, y, vspeedAfter, angle;
    } cases[] = {
        {"arrow to the right, falling", Object::obj_arrow_001, 10, 0, 10, 1, 10, 10, 10, 315},
        {"lance to the left, falling", Object::obj_lance_001, -10, 0, 10, 1, -10, 10, 10, 45},
        {"bolt spear to the right, rising, half speed", Object::obj_boltspear_001, 8, -10, 2, 0.5, 4, -4, -8, 45},
        {"arrow to the left, rising, half speed", Object::obj_arrow_001, -8, -10, 2, 0.5, -4, -4, -8, 315},
    };
    CInstance* monster = Monster(3000, kGround - 200);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetGlobal(VAR(SPEED_MOD), c.speedMod);
        const double y0 = kGround - 300;
        CInstance* p = Shoot(c.object, 1000, y0, c.hspeed, c.vspeed, c.gravity, 5);
        Set(p, VAR(my_target), monster->m_ID);
        Step(p);
        EXPECT_EQ(Text(p, VAR(fsm_state)), "IDLE [EXE]");
        EXPECT_DOUBLE_EQ(Real(p, VAR(x)), 1000 + c.x);
        EXPECT_DOUBLE_EQ(Real(p, VAR(y)), y0 + c.y);
        EXPECT_DOUBLE_EQ(Real(p, VAR(num_vspeed)), c.vspeedAfter) << "gravity is added unscaled";
        EXPECT_NEAR(Real(p, VAR(image_angle)), c.angle, 1e-9);
        Call(BUILTIN(instance_destroy), p, p);
    }
}

TEST_F(ProjectilesTest, TheAurasFollowTheProjectilesBoxAndTheAnimationRequestIsCleared)
{
    RecordScript(Script::scr_part_damage_increase_exe, "increase");
    RecordScript(Script::scr_part_damage_defense_exe, "defense");
    CInstance* arrow = Shoot(Object::obj_arrow_001, 1000, kGround - 300, 10, 0, 0, 5);
    Step(arrow);
    EXPECT_EQ(Text(arrow, VAR(fsm_anim)), "NONE") << "the spawn's request is not acted on";
    ClearLog();
    // The spawn clears its own request unplayed, so a new one is made by hand to see that a later
    // step plays the animation once and resets the request.
    Set(arrow, VAR(fsm_anim), "FIX THIS IDLE [INI]");
    Record(BUILTIN(skeleton_animation_set), "skeleton_animation_set");
    Step(arrow);
    ASSERT_EQ(Calls("skeleton_animation_set").size(), 1u);
    EXPECT_EQ(Calls("skeleton_animation_set")[0].Text(0), "idle_001");
    EXPECT_EQ(Text(arrow, VAR(fsm_anim)), "NONE");

    const double x = Real(arrow, VAR(x));
    const double y = Real(arrow, VAR(y));
    const double w = Real(arrow, VAR(bbox_right)) - Real(arrow, VAR(bbox_left));
    const double h = Real(arrow, VAR(bbox_bottom)) - Real(arrow, VAR(bbox_top));
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // Left, right, top and bottom: the middle half of the width, and the height without its lowest
    // tenth. A box 40 wide and 20 high with its origin at (0, 0) gives -10, 10, -20 and -2.
    const double box[] = {x - 0.25 * w, x + 0.25 * w, y - h, y - 0.1 * h};
    for (const char* aura : {"increase", "defense"})
    {
        SCOPED_TRACE(aura);
        ASSERT_EQ(Calls(aura).size(), 1u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(Calls(aura)[0].Real(i), box[i]) << "edge " << i;
    }
}

TEST_F(ProjectilesTest, AfterTheHitTheProjectileFadesOverThirtyStepsAndThenGoes)
{
    // A lance leaves a falling monster's downward speed alone; a target that is gone leaves the lance
    // where it is, fading as usual.
    RecordScript(Script::TweenPlayOnce, "TweenPlayOnce");
    RecordScript(Script::TweenOnFinishAdd, "TweenOnFinishAdd");
    CInstance* monster = Monster(300, kGround - 200);
    Set(monster, VAR(num_vspeed), 8);
    CInstance* lance = Shoot(Object::obj_lance_001, 0, kGround - 200, 10, 0, 0, 5);
    Set(lance, VAR(my_target), monster->m_ID);
    FlyOut(lance);
    Step(lance);
    EXPECT_EQ(Text(lance, VAR(fsm_state)), "HIT TARGET [EXE]");
    EXPECT_EQ(Real(monster, VAR(num_vspeed)), 8) << "only an upward speed is halved";
    EXPECT_EQ(Real(monster, VAR(num_hspeed)), 10);
    // The target goes while the lance is stuck in it. The position read next must still hold at
    // the end of the test.
    Call(BUILTIN(instance_destroy), monster, monster);
    const double x = Real(lance, VAR(x));
    const double y = Real(lance, VAR(y));
    Set(lance, VAR(image_alpha), 0.75);
    // The step that reached HIT TARGET [EXE] was the first after the hit, so these four make five,
    // and the fade is due on the next.
    Step(lance, 4);
    EXPECT_TRUE(Calls("TweenPlayOnce").empty());
    Step(lance);
    ASSERT_EQ(Calls("TweenPlayOnce").size(), 1u) << "the fade starts on the sixth step after the hit";
    const Recorded play = Calls("TweenPlayOnce")[0];
    EXPECT_EQ(play.Real(0), Real(lance, VAR(tween_alpha)));
    EXPECT_EQ(play.Real(1), Script::EaseOutQuad);
    // The fade runs from the alpha the lance has at that moment, here 0.75, down to 0, so a
    // projectile that is already half transparent does not flash back to full.
    EXPECT_DOUBLE_EQ(play.Real(2), 0.75);
    EXPECT_EQ(play.Real(3), 0);
    EXPECT_EQ(play.Real(4), 30);
    ASSERT_EQ(Calls("TweenOnFinishAdd").size(), 1u);
    // The end of the tween calls the destroy script with the lance's own id, which is how a faded
    // projectile leaves the room.
    const Recorded done = Calls("TweenOnFinishAdd")[0];
    EXPECT_EQ(done.Real(0), Real(lance, VAR(tween_alpha)));
    EXPECT_EQ(done.Real(1), lance->m_ID);
    EXPECT_EQ(done.Real(2), Script::scr_instance_destroy);
    EXPECT_EQ(done.Real(3), lance->m_ID);
    Step(lance, 10);
    EXPECT_EQ(Calls("TweenPlayOnce").size(), 1u) << "the fade starts once";
    EXPECT_EQ(Real(lance, VAR(x)), x);
    EXPECT_EQ(Real(lance, VAR(y)), y);
}

// Thrown in the step before the pause, a lance or bolt spear is shown in the view from its first, paused step on,
// before its spawn has given it an attack box: in debug mode it draws none, and drawing it is no error.
TEST_F(ProjectilesTest, AProjectileFirstSteppedInThePauseDrawsNoAttackBoxInDebugMode)
{
    CaughtErrors caught;
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    for (int32_t object : {Object::obj_lance_001, Object::obj_boltspear_001})
    {
        SCOPED_TRACE(object);
        CInstance* p = Shoot(object, 0, kGround - 200, 10, -2, 0.1, 5);
        // Paused before the very first step, so the spawn has not run when the projectile is
        // drawn.
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        Step(p);
        // Without this an empty drawing log would prove nothing, as a hidden projectile draws no
        // box either.
        ASSERT_EQ(Real(p, VAR(visible)), 1);
        SetGlobal(VAR(DEBUG_MODE), 1);
        ClearLog();
        Draw(p);
        SetGlobal(VAR(DEBUG_MODE), 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        EXPECT_TRUE(Fixture::Reported(""));
        EXPECT_TRUE(Calls("draw_rectangle").empty());
    }
}

// A speed that is no number sends the projectile nowhere: it must still be removed, not fly on for ever.
TEST_F(ProjectilesTest, AProjectileSentAtASpeedThatIsNoNumberIsRemoved)
{
    // Keeps the boulder plain, since a burning one would linger for 100 steps after its impact and
    // outlast the two steps below.
    Record(BUILTIN(choose), "choose", 0);
    for (const int32_t object : {Object::obj_arrow_001, Object::obj_lance_001, Object::obj_boulder_001})
    {
        CInstance* p = Shoot(object, 0, kGround - 200, 10, 0, 0, 7);
        Set(p, VAR(my_target), -4);
        Step(p);
        // Set after a normal first step, so the bad speed meets a projectile in flight. The
        // position becomes no number as well, and every ordering comparison with such a value is
        // false, so a simple test for having passed the ground would never end the flight.
        Set(p, VAR(num_hspeed), std::nan(""));
        Set(p, VAR(num_vspeed), std::nan(""));
        Step(p, 2);
        EXPECT_FALSE(Alive(p)) << object;
        EXPECT_EQ(Fixture::LastError(), "") << object;
    }
}
