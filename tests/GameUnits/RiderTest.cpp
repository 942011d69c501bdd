// The rider as a player meets it: when it charges, how its charge gathers speed, a stab carrying the monster
// along, at most two gallops in the stage, and a hit sending it back into the charge or to its death.
#include "tests/GameUnits/UnitsWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Game;

class Rider : public UnitsWorld
{
protected:
    void SetUp() override
    {
        UnitsWorld::SetUp();
        SetGlobal(VAR(NUM_GALLOPS), 0);
    }
    // A spawned rider idling where it stands; its first-step rolls keep it calm.
    CInstance* Calm(double x)
    {
        Rolls(kIrandom, {1, 99});
        CInstance* r = Spawned(Object::obj_rider_001, x);
        return r;
    }
};

TEST_F(Rider, ACalmRiderChargesOnlyAMonsterCloseByThatIsNotRising)
{
    struct Case
    {
        double x, monsterVspeed;
        bool charges;
    };
    const double large = Global(VAR(RULER_LARGE));
    const Case cases[] = {{4000 - large + 100, 0, true}, {4000 - large + 100, -3, false}, {2500, 0, false}};
    for (const Case& c : cases)
    {
        Set(m_Monster, VAR(num_vspeed), c.monsterVspeed);
        CInstance* r = Calm(c.x);
        // The idle entry hands over to the walk in its own step; the chase roll passes.
        Rolls(kIrandom, {0, 10});
        Step(r);
        EXPECT_EQ(State(r) == "RUN [INI]", c.charges) << c.x << " " << c.monsterVspeed << " " << State(r);
        Destroy(r);
    }
    // An angered rider charges from anywhere.
    CInstance* r = Calm(2500);
    Set(r, VAR(is_pissed), 1);
    Rolls(kIrandom, {0, 84});
    Step(r);
    EXPECT_EQ(State(r), "RUN [INI]");
}

TEST_F(Rider, TheChargeGathersSpeedToTwentyFiveTimesAndAStabCarriesTheMonster)
{
    CallScript(Script::scr_weakness_init, m_Monster, m_Monster, {1, 1, 1});
    Set(m_Monster, VAR(is_invincible), 0);
    Set(m_Monster, VAR(num_health), 0);
    Set(m_Monster, VAR(num_hp), 100);
    CInstance* r = Calm(3700);
    Set(r, VAR(fsm_state), "RUN [INI]");
    Step(r);
    EXPECT_EQ(State(r), "RUN [EXE]");
    EXPECT_EQ(Real(r, VAR(is_facing)), 1);
    EXPECT_NEAR(Real(r, VAR(move_speed_x_mod)), 1.1, 1e-9);
    // The first stab comes in the entry step, the next six steps later; the lance reaches the monster only
    // when it is beside it.
    Step(r, 5);
    EXPECT_EQ(Real(r, VAR(is_hitting)), 0);
    Set(r, VAR(x), 4000);
    Step(r);
    EXPECT_EQ(Real(r, VAR(is_hitting)), 1);
    const double carried = Real(r, VAR(move_speed_x)) * Real(r, VAR(move_speed_x_mod));
    EXPECT_NEAR(Real(m_Monster, VAR(num_hspeed)), carried, 1e-6);
    EXPECT_EQ(Real(m_Monster, VAR(num_damage_taken)), 2);
    Set(r, VAR(x), 4000);
    for (int i = 0; i < 40; ++i)
    {
        Set(r, VAR(x), 4000);
        Step(r);
    }
    EXPECT_EQ(Real(r, VAR(move_speed_x_mod)), 25);
}

TEST_F(Rider, AtMostTwoGallopsSoundAtOnce)
{
    std::vector<CInstance*> riders;
    for (const double x : {3600.0, 3700.0, 3800.0})
    {
        CInstance* r = Calm(x);
        Set(r, VAR(fsm_state), "RUN [INI]");
        riders.push_back(r);
    }
    ClearLog();
    for (CInstance* r : riders)
        Step(r);
    const std::vector<double> played = Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), double(Sound::sfx_gallop)), 2);
    EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 2);
}

TEST_F(Rider, AHitHoldsItTwentyFiveStepsThenItChargesBackOrDies)
{
    for (const double health : {3.0, 0.0})
    {
        CInstance* r = Calm(3500);
        Set(r, VAR(num_health), health);
        Set(r, VAR(fsm_state), "BEING HIT [INI]");
        Step(r);
        EXPECT_EQ(State(r), "BEING HIT [EXE]");
        EXPECT_EQ(Real(r, VAR(num_hspeed)), 0);
        Step(r, 24);
        EXPECT_EQ(State(r), "BEING HIT [EXE]");
        Step(r);
        EXPECT_EQ(State(r), health > 0 ? "RUN [INI]" : "DIE [INI]");
        EXPECT_EQ(Real(r, VAR(is_pissed)), 1);
        Destroy(r);
    }
}

// A rider whose hit has killed it stays out of reach on its way into dying: a blow landing in the step between
// the end of its hit and the start of its fade would throw it about again and count its death twice.
TEST_F(Rider, AKilledRiderIsNotHitAgainOnItsWayToDying)
{
    Set(m_Monster, VAR(can_attack), 1);
    const auto blow = [&]
    {
        Set(m_Monster, VAR(is_hitting), 0);
        Run(m_Monster, Script::scr_attack_exe,
            {3000, -2000, 5000, 2000, Object::obj_playerCanHit, 10, "BEING HIT", "PHYSICAL"});
        return Real(m_Monster, VAR(is_hitting)) > 0.5;
    };
    CInstance* r = Calm(3500);
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
    Set(r, VAR(num_health), 1);
    ASSERT_TRUE(blow());
    Step(r, 26);
    ASSERT_EQ(State(r), "DIE [INI]");
    EXPECT_FALSE(blow());
    EXPECT_EQ(State(r), "DIE [INI]");
    Step(r);
    EXPECT_EQ(State(r), "DIE [EXE]");
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO)), 1);
    Destroy(r);
}

TEST_F(Rider, AnEndedChargeStopsItsGallopAndAReleasedRiderSetsOffWalking)
{
    CInstance* r = Calm(3700);
    // From here on every sound plays until stopped.
    Record(BUILTIN(audio_is_playing), "audio_is_playing", 1);
    RecordScript(Script::scr_audio_stop, "scr_audio_stop");
    Set(r, VAR(fsm_state), "RUN [INI]");
    Step(r);
    EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 1);
    // The monster is left more than a large ruler behind: the charge ends and its gallop with it.
    Set(r, VAR(x), 4000 - 2 * Global(VAR(RULER_LARGE)));
    Rolls(kIrandom, {100});
    Step(r);
    EXPECT_EQ(State(r), "IDLE [INI]");
    EXPECT_EQ(Calls("scr_audio_stop").size(), 1u);
    EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 0);

    CInstance* sent = Create(Object::obj_rider_001, 2500, kGround);
    Set(sent, VAR(is_from_barracks), 1);
    Rolls(kIrandom, {1, 99});
    Step(sent);
    EXPECT_EQ(State(sent), "WALK [INI]");
}

// The gallop is drawn between 0.5 and 0.6 inside the view, a two-hundredth lower for every pixel outside it,
// and never below 0.
TEST_F(Rider, TheGallopFadesOutsideTheView)
{
    const struct
    {
        double x, low, high;
    } cases[] = {{3600, 0.5, 0.6}, {2900, 0, 0.1}, {5050, 0.25, 0.35}, {2880, 0, 0}, {2500, 0, 0}};
    Record(BUILTIN(audio_is_playing), "playing", 1);
    Record(BUILTIN(audio_sound_gain), "gain");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        CInstance* r = Calm(c.x);
        Set(r, VAR(fsm_state), "RUN [INI]");
        SetGlobal(VAR(NUM_GALLOPS), 0);
        ClearRanges();
        ClearLog();
        Rolls(kRandomRange, {0.42});
        Step(r);
        ASSERT_FALSE(Ranges(kRandomRange).empty());
        EXPECT_NEAR(Ranges(kRandomRange)[0].first, c.low, 1e-9);
        EXPECT_NEAR(Ranges(kRandomRange)[0].second, c.high, 1e-9);
        const std::vector<Recorded> gains = Calls("gain");
        ASSERT_FALSE(gains.empty());
        EXPECT_EQ(gains[0].Real(0), 400001);
        EXPECT_EQ(gains[0].Real(1), 0.42);
        EXPECT_EQ(gains[0].Real(2), 0);
        s_Rolls[kRandomRange].clear();
        Destroy(r);
    }
}

// A stab that lands sounds one of the three stabs, louder or softer and higher or lower at random within its
// own ranges; a charge whose lance meets nothing is silent.
TEST_F(Rider, ALandedStabSoundsOneOfThreeStabsWithinItsGainAndPitch)
{
    CallScript(Script::scr_weakness_init, m_Monster, m_Monster, {1, 1, 1});
    Set(m_Monster, VAR(is_invincible), 0);
    Set(m_Monster, VAR(num_hp), 100);
    Record(BUILTIN(audio_sound_gain), "gain");
    Record(BUILTIN(audio_sound_pitch), "pitch");
    const struct
    {
        double x, pick;
        int32_t sound;
    } cases[] = {{4000, 0, Sound::sfx_stab_001}, {4000, 2, Sound::sfx_stab_003}, {3000, 1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x + c.pick);
        CInstance* r = Calm(3700);
        SetGlobal(VAR(NUM_GALLOPS), 2);
        Set(r, VAR(x), c.x);
        Set(r, VAR(fsm_state), "RUN [INI]");
        ClearRanges();
        ClearLog();
        Rolls(kChoose, {c.pick});
        Rolls(kRandomRange, {0.55, 1.15});
        Step(r);
        const std::vector<double> played = Played();
        const std::vector<Recorded> gains = Calls("gain"), pitches = Calls("pitch");
        if (c.sound < 0)
        {
            EXPECT_TRUE(played.empty());
            EXPECT_TRUE(gains.empty());
            EXPECT_TRUE(pitches.empty());
            s_Rolls[kChoose].clear();
            s_Rolls[kRandomRange].clear();
            Destroy(r);
            continue;
        }
        EXPECT_EQ(played, std::vector<double>{double(c.sound)});
        ASSERT_EQ(Ranges(kRandomRange).size(), 2u);
        EXPECT_EQ(Ranges(kRandomRange)[0], (std::pair<double, double>{0.5, 0.7}));
        EXPECT_EQ(Ranges(kRandomRange)[1], (std::pair<double, double>{1, 1.2}));
        ASSERT_EQ(gains.size(), 1u);
        EXPECT_EQ(gains[0].Real(0), 400001);
        EXPECT_EQ(gains[0].Real(1), 0.55);
        EXPECT_EQ(gains[0].Real(2), 0) << "at once";
        ASSERT_EQ(pitches.size(), 1u);
        EXPECT_EQ(pitches[0].Real(0), 400001);
        EXPECT_EQ(pitches[0].Real(1), 1.15);
        EXPECT_EQ(Real(r, VAR(id_sfx_stab)), 400001);
        Destroy(r);
    }
}

// A fatal hit lifts the rider by half a tiny ruler and tilts it by a whole number of degrees from -25 to 25,
// both over 10 steps easing out; a hit it survives moves it not at all.
TEST_F(Rider, AFatalHitHopsItHalfATinyRulerAndTiltsIt)
{
    RecordScript(Script::TweenFire, "tween", 7);
    for (const double health : {0.0, 2.0})
    {
        SCOPED_TRACE(health);
        CInstance* r = Calm(3500);
        Set(r, VAR(num_health), health);
        Set(r, VAR(draw_image_angle), 5);
        Set(r, VAR(fsm_state), "BEING HIT [INI]");
        const double y = Real(r, VAR(y));
        ClearRanges();
        ClearLog();
        Rolls(kIrandomRange, {-17});
        Step(r);
        const std::vector<Recorded> tweens = Calls("tween");
        if (health > 0)
        {
            EXPECT_TRUE(tweens.empty());
            s_Rolls[kIrandomRange].clear();
            Destroy(r);
            continue;
        }
        ASSERT_EQ(tweens.size(), 2u);
        const double tiny = Global(VAR(RULER_TINY));
        const double expected[2][7] = {
            {double(r->m_ID), Script::y__, 0, Script::EaseOutSine, y, y - 0.5 * tiny, 10},
            {double(r->m_ID), Script::draw_image_angle__, 0, Script::EaseOutSine, 5, 5 - 17, 10}};
        for (size_t t = 0; t < 2; ++t)
            for (size_t i = 0; i < 7; ++i)
                EXPECT_DOUBLE_EQ(tweens[t].Real(i), expected[t][i]) << "tween " << t << " argument " << i;
        ASSERT_FALSE(Ranges(kIrandomRange).empty());
        EXPECT_EQ(Ranges(kIrandomRange).back(), (std::pair<double, double>{-25, 25}));
        Destroy(r);
    }
}

// A gallop counter that holds a text cannot be counted on: a charge reports the language's operator error and
// the text stays, as does the count down of an ended charge, where the text was read as 0 and overwritten.
TEST_F(Rider, AGallopCounterHoldingATextIsReportedAndKept)
{
    CInstance* r = Calm(3600);
    CaughtErrors caught;
    SetGlobal(VAR(NUM_GALLOPS), "many");
    Set(r, VAR(fsm_state), "RUN [INI]");
    Step(r);
    EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
    Value kept = GetGlobal(VAR(NUM_GALLOPS));
    EXPECT_STREQ(kept.Text() != nullptr ? kept.Text() : "<not a text>", "many");

    // The charge ends with its gallop still playing: the count down leaves the text alone, silently.
    Record(BUILTIN(audio_is_playing), "audio_is_playing", 1);
    RecordScript(Script::scr_audio_stop, "scr_audio_stop");
    SetGlobal(VAR(NUM_GALLOPS), 1);
    Set(r, VAR(fsm_state), "RUN [INI]");
    Step(r);
    ASSERT_EQ(Global(VAR(NUM_GALLOPS)), 2);
    SetGlobal(VAR(NUM_GALLOPS), "many");
    Fixture::ForgetLastError();
    Set(r, VAR(fsm_state), "IDLE [INI]");
    Step(r);
    EXPECT_EQ(Calls("scr_audio_stop").size(), 1u);
    EXPECT_TRUE(Fixture::Reported(""));
    kept = GetGlobal(VAR(NUM_GALLOPS));
    EXPECT_STREQ(kept.Text() != nullptr ? kept.Text() : "<not a text>", "many");
}

// A voice plays until stopped; noone is no voice.
static void VoicePlaying(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = count > 0 && arguments[0].kind == VALUE_REAL && arguments[0].val >= 0 ? 1 : 0;
}

// A rider taken away in mid-charge, by the clean-up off the room, by the cull or by whatever else removes it,
// stops its gallop, which loops, and gives its place back: later charges of the stage still sound.
TEST_F(Rider, ARiderRemovedInMidChargeStopsItsGallopAndFreesItsPlace)
{
    Fake(BUILTIN(audio_is_playing), VoicePlaying);
    RecordScript(Script::scr_audio_stop, "scr_audio_stop");
    for (const double x : {3600.0, 3700.0})
    {
        CInstance* r = Calm(x);
        Set(r, VAR(fsm_state), "RUN [INI]");
        Step(r);
        ASSERT_EQ(State(r), "RUN [EXE]");
        Destroy(r);
    }
    EXPECT_EQ(Calls("scr_audio_stop").size(), 2u);
    EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 0);

    // Culled as surplus far off the stage, the monster beside it, in the step its charge begins: the charge
    // that the rest of the step still enters leaves no gallop behind.
    CInstance* culled = Calm(3700);
    SetCell(11, 4, 0);
    const double monsterX = Real(m_Monster, VAR(x));
    Set(culled, VAR(x), Global(VAR(STAGE_LEFT)) - 3 * Global(VAR(RULER_LARGE)) - 10);
    Set(m_Monster, VAR(x), Real(culled, VAR(x)) + 100);
    Set(culled, VAR(fsm_state), "RUN [INI]");
    Step(culled);
    Set(m_Monster, VAR(x), monsterX);
    EXPECT_FALSE(Alive(culled));
    EXPECT_EQ(Calls("scr_audio_stop").size(), 3u);
    EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 0);
    SetCell(11, 4, 100);

    CInstance* r = Calm(3800);
    Set(r, VAR(fsm_state), "RUN [INI]");
    ClearLog();
    Step(r);
    const std::vector<double> played = Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), double(Sound::sfx_gallop)), 1);
}

// A gallop that the sound system cut short (no voice was free for it, or its voice went to a more urgent
// sound) still holds its place only until its charge ends: later charges of the stage gallop again.
TEST_F(Rider, AGallopCutShortBySoundGivesBackItsPlaceWhenTheChargeEnds)
{
    Record(BUILTIN(audio_is_playing), "audio_is_playing", 0);
    for (const double x : {3600.0, 3700.0})
    {
        CInstance* r = Calm(x);
        Set(r, VAR(fsm_state), "RUN [INI]");
        Step(r);
        ASSERT_EQ(State(r), "RUN [EXE]");
        Set(r, VAR(fsm_state), "IDLE [INI]");
        Step(r);
        EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 0) << x;
        Destroy(r);
    }
    CInstance* r = Calm(3800);
    Set(r, VAR(fsm_state), "RUN [INI]");
    ClearLog();
    Step(r);
    const std::vector<double> played = Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), double(Sound::sfx_gallop)), 1);
    EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 1);
    // A rider taken away in the charge gives it back too.
    Destroy(r);
    EXPECT_EQ(Global(VAR(NUM_GALLOPS)), 0);
}
