// The common villager as a player meets it: it spawns and idles, panics near the monster and runs, is
// knocked about, eaten and culled, and dies with the stage; the crowd's screams share one cool-down.
#include "tests/GameUnits/UnitsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Game;

class Villager : public UnitsWorld
{
protected:
    double Tiny() { return Global(VAR(RULER_TINY)); }
    bool PlayedAny(std::initializer_list<double> sounds)
    {
        const std::vector<double> played = Played();
        return std::any_of(played.begin(), played.end(), [&](double s)
                           { return std::find(sounds.begin(), sounds.end(), s) != sounds.end(); });
    }
};

TEST_F(Villager, SpawnsCountedAndIdlesForItsDrawnTimeThenWalks)
{
    CInstance* v = Create(Object::obj_peasant_001, 2500, kGround);
    EXPECT_EQ(State(v), "SPAWN [INI]");
    EXPECT_EQ(Real(v, VAR(depth_init)), Real(v, VAR(depth)));
    Step(v);
    EXPECT_EQ(Real(v, VAR(has_spawned)), 1);
    EXPECT_EQ(Cell(1, 3), 1);
    EXPECT_EQ(State(v), "IDLE [INI]");
    EXPECT_EQ(Real(v, VAR(can_flee)), 1);
    EXPECT_EQ(Real(v, VAR(timer_cant_flee)), -1);
    EXPECT_GE(Real(v, VAR(move_speed_x)), 0.01 * Tiny());
    EXPECT_LE(Real(v, VAR(move_speed_x)), 0.02 * Tiny());

    // The entry and its first per-step pass share a step.
    Rolls(kIrandomRange, {2});
    Step(v);
    EXPECT_EQ(State(v), "IDLE [EXE]");
    EXPECT_EQ(Real(v, VAR(timer_ai)), 199);
    EXPECT_DOUBLE_EQ(Real(v, VAR(move_speed_x)), 0.01 * Tiny());
    Step(v, 199);
    EXPECT_EQ(State(v), "IDLE [EXE]");
    Step(v);
    EXPECT_EQ(State(v), "WALK [INI]");
    Rolls(kIrandom, {0});
    Rolls(kIrandomRange, {1});
    const double x = Real(v, VAR(x));
    Step(v);
    EXPECT_EQ(State(v), "WALK [EXE]");
    EXPECT_EQ(Real(v, VAR(is_facing)), -1);
    EXPECT_NEAR(Real(v, VAR(x)), x - 0.01 * Tiny(), 1e-3);
}

TEST_F(Villager, SpawnProtectionKeepsItScaredAndUnhurtThenSetsItRunning)
{
    struct Case
    {
        double timer;
        int invincibleSteps;
    };
    for (const Case c : {Case{2, 0}, Case{30, 28}})
    {
        CInstance* v = Create(Object::obj_peasant_001, 2500, kGround);
        Set(v, VAR(timer_invincible), c.timer);
        Step(v);
        for (int i = 0; i < c.invincibleSteps; ++i)
        {
            EXPECT_EQ(Real(v, VAR(is_invincible)), 1) << c.timer << " step " << i + 1;
            EXPECT_EQ(Real(v, VAR(ai_active)), 0) << c.timer << " step " << i + 1;
            EXPECT_NE(State(v), "RUN [INI]") << c.timer << " step " << i + 1;
            Step(v);
        }
        EXPECT_EQ(State(v), "RUN [INI]") << c.timer;
        EXPECT_EQ(Real(v, VAR(is_invincible)), 0) << c.timer;
        EXPECT_EQ(Real(v, VAR(ai_active)), 1) << c.timer;
        Destroy(v);
    }
}

// A protection that does not pass through exactly 1 (a count of 1, or a fractional one) still ends, in the
// step that takes it to 1 or below, instead of leaving the villager unhurt and without its AI for good.
TEST_F(Villager, SpawnProtectionNotLandingOnOneStillEnds)
{
    struct Case
    {
        double timer;
        int protectedSteps;
    };
    for (const Case c : {Case{1, 0}, Case{1.5, 0}, Case{2.5, 1}, Case{29.75, 28}})
    {
        CInstance* v = Create(Object::obj_peasant_001, 2500, kGround);
        Set(v, VAR(timer_invincible), c.timer);
        Step(v);
        for (int i = 0; i < c.protectedSteps; ++i)
        {
            EXPECT_EQ(Real(v, VAR(is_invincible)), 1) << c.timer << " step " << i + 1;
            Step(v);
        }
        EXPECT_EQ(State(v), "RUN [INI]") << c.timer;
        EXPECT_EQ(Real(v, VAR(timer_invincible)), 0) << c.timer;
        EXPECT_EQ(Real(v, VAR(is_invincible)), 0) << c.timer;
        EXPECT_EQ(Real(v, VAR(ai_active)), 1) << c.timer;
        Destroy(v);
    }
}

TEST_F(Villager, TheMonsterCloseByScaresItOnceWithAGaspThatTheCrowdShares)
{
    CInstance* a = Create(Object::obj_peasant_001, 4050, kGround);
    CInstance* b = Create(Object::obj_peasant_001, 3950, kGround);
    // Speed, facing, scare roll and flee coin of each: both are scared in their very first step, and only
    // the first flees.
    Rolls(kRandomRange, {1, 1});
    Rolls(kIrandom, {1, 10, 0, 0, 10, 80});
    Step({a, b});
    EXPECT_EQ(State(a), "SCARED [INI]");
    EXPECT_EQ(State(b), "SCARED [INI]");
    EXPECT_EQ(Real(a, VAR(is_fleeing)), 1);
    EXPECT_EQ(Real(b, VAR(is_fleeing)), 0);
    // Scared before its first idle, it keeps the speed its spawn drew.
    EXPECT_EQ(Real(a, VAR(move_speed_x)), 1);
    Rolls(kRandomRange, {0.8});
    Step({a, b});
    EXPECT_EQ(State(a), "SCARED [EXE]");
    EXPECT_EQ(Real(a, VAR(can_flee)), 0);
    EXPECT_EQ(Global(VAR(TIMER_SCREAM)), 48);
    // Only the first gasps: the second is inside the shared cool-down.
    EXPECT_EQ(Played().size(), 1u);
    EXPECT_TRUE(PlayedAny({Sound::sfx_gasp, Sound::sfx_gasp2}));

    // Once the scared animation is over it runs, three times as fast as it walks, away from the monster.
    Set(a, VAR(image_index), 1000);
    Step(a);
    EXPECT_EQ(State(a), "RUN [INI]");
    Rolls(kIrandom, {0});
    const double x = Real(a, VAR(x));
    Step(a);
    EXPECT_EQ(State(a), "RUN [EXE]");
    EXPECT_EQ(Real(a, VAR(is_facing)), 1);
    EXPECT_GT(Real(a, VAR(x)), x);
    // A running villager is never scared again.
    for (int i = 0; i < 20; ++i)
        Step(a);
    EXPECT_EQ(State(a), "RUN [EXE]");
}

TEST_F(Villager, ReachingTheRoomEdgeWhileRunningTurnsItAboutAndEndsTheFlight)
{
    CInstance* v = Spawned(Object::obj_peasant_001, 30);
    Set(v, VAR(fsm_state), "RUN [INI]");
    Set(v, VAR(can_bump_wall), 1);
    CallScript(Script::scr_face_exe, v, v, {-1});
    Rolls(kIrandom, {50});
    for (int i = 0; i < 40 && Real(v, VAR(is_facing)) < 0; ++i)
        Step(v);
    EXPECT_EQ(Real(v, VAR(is_facing)), 1);
    EXPECT_EQ(Real(v, VAR(is_fleeing)), 0);
    EXPECT_EQ(Real(v, VAR(has_bumped_wall)), 0);
}

TEST_F(Villager, TheCullSparesBuildersAndTheDyingAndTheCleanUpLeavesTheCount)
{
    const double margin = 3 * Global(VAR(RULER_LARGE));
    struct Case
    {
        double x;
        const char* state;
        double count;
        bool culled;
    };
    const Case cases[] = {
        {2000 - margin - 1, "IDLE [EXE]", 81, true},  {2000 - margin, "IDLE [EXE]", 81, false},
        {6000 + margin + 1, "WALK [EXE]", 81, true},  {2000 - margin - 1, "BUILD [EXE]", 81, false},
        {2000 - margin - 1, "DIE [EXE]", 81, false},  {2000 - margin - 1, "IDLE [EXE]", 80, false},
    };
    SetGlobal(VAR(ROOM_LEFT), -8000);
    SetGlobal(VAR(ROOM_RIGHT), 16000);
    for (const Case& c : cases)
    {
        CInstance* v = Spawned(Object::obj_peasant_001, c.x);
        Set(v, VAR(fsm_state), c.state);
        Set(v, VAR(image_alpha), 1);
        SetCell(1, 3, c.count);
        Step(v);
        EXPECT_EQ(Alive(v), !c.culled) << c.x << " " << c.state;
        EXPECT_EQ(Cell(1, 3), c.culled ? c.count - 1 : c.count) << c.x << " " << c.state;
        if (Alive(v)) Destroy(v);
    }

    // Far outside the room the clean-up removes it without counting it out.
    SetGlobal(VAR(ROOM_LEFT), 0);
    SetCell(1, 3, 5);
    CInstance* v = Spawned(Object::obj_peasant_001, 4000);
    Set(v, VAR(x), -Global(VAR(RULER_LARGE)) - 10);
    Step(v);
    EXPECT_FALSE(Alive(v));
    EXPECT_EQ(Cell(1, 3), 6);
}

TEST_F(Villager, PauseFreezesItsStateButNotTheEndOfTheStage)
{
    CInstance* v = Spawned(Object::obj_peasant_001, 2500);
    Rolls(kIrandomRange, {1});
    Step(v);
    const double timer = Real(v, VAR(timer_ai));
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(v, 5);
    EXPECT_EQ(Real(v, VAR(timer_ai)), timer);
    EXPECT_EQ(State(v), "IDLE [EXE]");

    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(v);
    EXPECT_EQ(State(v), "DIE [INI]");
    Set(v, VAR(fsm_state), "BUILD [EXE]");
    Step(v);
    EXPECT_EQ(State(v), "DIE [INI]");
    Set(v, VAR(fsm_state), "DIE [EXE]");
    Step(v);
    EXPECT_EQ(State(v), "DIE [EXE]");
}

TEST_F(Villager, AnEatenVillagerIsHeldTenStepsThenDiesAndIsCountedOut)
{
    CInstance* v = Spawned(Object::obj_peasant_001, 2500);
    Step(v);
    EXPECT_EQ(Cell(1, 3), 1);
    Set(v, VAR(fsm_state), "EAT [INI]");
    Set(v, VAR(num_health), 0);
    for (int i = 0; i < 10; ++i)
    {
        Step(v);
        EXPECT_EQ(State(v), "EAT [INI]") << i;
    }
    Step(v);
    EXPECT_EQ(State(v), "DIE [INI]");
    EXPECT_EQ(Real(v, VAR(ai_active)), 0);
    Step(v);
    EXPECT_EQ(State(v), "DIE [EXE]");
    // One scream for the whole swallow: the cool-down and the still-playing voice hold the rest.
    const std::vector<double> played = Played();
    EXPECT_EQ(std::count_if(played.begin(), played.end(),
                            [](double s) { return s >= Sound::sfx_scream && s <= Sound::sfx_scream5; }),
              1);
    Set(v, VAR(image_alpha), 0);
    Step(v);
    EXPECT_FALSE(Alive(v));
    EXPECT_EQ(Cell(1, 3), 0);
}

TEST_F(Villager, ARageBlowThrowsItAwayFromTheMonsterAndItLandsRunning)
{
    Set(m_Monster, VAR(fsm_attack), "RAGE [EXE]");
    for (const double side : {1.0, -1.0})
    {
        CInstance* v = Spawned(Object::obj_peasant_001, 4000 + side * 100);
        Set(v, VAR(num_health), 5);
        Set(v, VAR(fsm_state), "BEING HIT [INI]");
        // The entry and its first pass share the step: no random death in either.
        Rolls(kIrandom, {50});
        Step(v);
        EXPECT_EQ(State(v), "BEING HIT [EXE]");
        EXPECT_DOUBLE_EQ(Real(v, VAR(num_hspeed)), side * 0.15 * Tiny()) << side;
        EXPECT_LT(Real(v, VAR(image_angle_mod)), 0);
        // No random death, then the landing.
        Rolls(kIrandom, {50});
        Set(v, VAR(timer_state_being_hit_abort), 1);
        Step(v);
        EXPECT_EQ(State(v), "RUN [INI]") << side;
        Destroy(v);
    }
}

// Each voice: its sounds, the bounds of its gain and pitch draws, where its id is kept, and the cool-down it
// restarts at the right maximum (60 for the gasp, 5 for the screams, scaled by 0.8 to 1.5).
TEST_F(Villager, EachVoiceDrawsItsOwnGainAndPitchAndRestartsItsOwnCoolDown)
{
    using Range = std::pair<double, double>;
    struct Case
    {
        const char* state;
        double health;
        std::vector<double> sounds;
        std::vector<Range> draws;
        const VariableSlotRecord* kept;
        const VariableSlotRecord* coolDown;
        double low, high;
    };
    const std::vector<double> screams = {Sound::sfx_scream, Sound::sfx_scream2, Sound::sfx_scream3,
                                         Sound::sfx_scream4, Sound::sfx_scream5};
    const Case cases[] = {
        {"SCARED [INI]", 1, {Sound::sfx_gasp, Sound::sfx_gasp2}, {{0.8, 1.5}, {0.75, 1}, {0.95, 1.05}},
         &VAR(id_scared), &VAR(TIMER_SCREAM), 48, 90},
        {"EAT [INI]", 1, screams, {{0.8, 1.5}, {0.75, 1}, {0.95, 1.05}}, &VAR(id_eaten), &VAR(TIMER_SCREAM_DIE), 4, 8},
        {"DIE [INI]", 1, screams, {{0.8, 1.5}, {0.75, 1}, {0.75, 1.05}}, &VAR(id_eaten), &VAR(TIMER_SCREAM_DIE), 4, 8},
        {"BEING HIT [INI]", 0, {Sound::sfx_stab_001, Sound::sfx_stab_002, Sound::sfx_stab_003}, {{0.2, 0.4}, {1, 1.25}},
         &VAR(id_sfx_gib), nullptr, 0, 0},
    };
    Record(BUILTIN(audio_sound_get_gain), "audio_sound_get_gain", 0.8);
    Record(BUILTIN(audio_sound_gain), "audio_sound_gain");
    Record(BUILTIN(audio_sound_pitch), "audio_sound_pitch");
    for (const Case& c : cases)
    {
        SetGlobal(VAR(TIMER_SCREAM), 0);
        SetGlobal(VAR(TIMER_SCREAM_DIE), 0);
        CInstance* v = Spawned(Object::obj_peasant_001, 2500);
        Set(v, VAR(fsm_state), c.state);
        Set(v, VAR(num_health), c.health);
        Rolls(kIrandom, {50});
        ClearLog();
        ClearRanges();
        Step(v);
        const std::vector<double> played = Played();
        ASSERT_EQ(played.size(), 1u) << c.state;
        EXPECT_NE(std::find(c.sounds.begin(), c.sounds.end(), played[0]), c.sounds.end()) << c.state;
        EXPECT_EQ(Real(v, *c.kept), 400001) << c.state;
        const std::vector<Range>& drawn = Ranges(kRandomRange);
        EXPECT_NE(std::search(drawn.begin(), drawn.end(), c.draws.begin(), c.draws.end()), drawn.end()) << c.state;
        // The gain is the sound's own times the drawn factor; the pitch is the drawn value.
        const std::vector<Recorded> gain = Calls("audio_sound_gain");
        const std::vector<Recorded> pitch = Calls("audio_sound_pitch");
        ASSERT_EQ(gain.size(), 1u) << c.state;
        ASSERT_EQ(pitch.size(), 1u) << c.state;
        EXPECT_EQ(gain[0].Real(0), 400001) << c.state;
        const Range g = c.draws[c.draws.size() - 2], p = c.draws.back();
        EXPECT_GE(gain[0].Real(1), 0.8 * g.first - 1e-9) << c.state;
        EXPECT_LE(gain[0].Real(1), 0.8 * g.second + 1e-9) << c.state;
        EXPECT_EQ(gain[0].Real(2), 0) << c.state;
        EXPECT_GE(pitch[0].Real(1), p.first) << c.state;
        EXPECT_LE(pitch[0].Real(1), p.second) << c.state;
        if (c.coolDown != nullptr)
        {
            EXPECT_GE(Global(*c.coolDown), c.low) << c.state;
            EXPECT_LE(Global(*c.coolDown), c.high) << c.state;
        }
        else
        {
            EXPECT_EQ(Global(VAR(TIMER_SCREAM)), 0) << c.state;
            EXPECT_EQ(Global(VAR(TIMER_SCREAM_DIE)), 0) << c.state;
        }
        Destroy(v);
    }

    // A blow that leaves health plays no stab.
    CInstance* v = Spawned(Object::obj_peasant_001, 2500);
    Set(v, VAR(fsm_state), "BEING HIT [INI]");
    Set(v, VAR(num_health), 1);
    Rolls(kIrandom, {50});
    ClearLog();
    Step(v);
    EXPECT_TRUE(Played().empty());
}

TEST_F(Villager, AScreamStillPlayingIsNotDoubledButTheCoolDownRestarts)
{
    Record(BUILTIN(sound_exists), "sound_exists", 1);
    for (const char* state : {"EAT [INI]", "DIE [INI]"})
    {
        SetGlobal(VAR(TIMER_SCREAM_DIE), 0);
        CInstance* v = Spawned(Object::obj_peasant_001, 2500);
        Set(v, VAR(id_eaten), 400001);
        Set(v, VAR(fsm_state), state);
        ClearLog();
        Step(v);
        EXPECT_TRUE(Played().empty()) << state;
        EXPECT_GE(Global(VAR(TIMER_SCREAM_DIE)), 4) << state;
        Destroy(v);
    }
}

// Every animation request starts its own skeleton animation and is then answered; the royals play their idle
// when scared and their scared animation at building work.
TEST_F(Villager, EachAnimationRequestStartsItsAnimation)
{
    Record(BUILTIN(skeleton_animation_set), "skeleton_animation_set");
    struct Case
    {
        const char* request;
        const char* peasant;
        const char* royal;
    };
    const Case cases[] = {
        {"IDLE [INI]", "idle_001", "idle_001"},           {"WALK [INI]", "walk_001", "walk_001"},
        {"SCARED [INI]", "scared_001", "idle_001"},       {"RUN [INI]", "run_001", "run_001"},
        {"EAT [INI]", "eat_001", "eat_001"},              {"BUILD [INI]", "build_001", "scared_001"},
        {"BEING HIT [INI]", "being_hit_001", "being_hit_001"}, {"DIE [INI]", "idle_001", "idle_001"},
    };
    for (const int32_t object : {Object::obj_peasant_001, Object::obj_princess_001, Object::obj_king_001,
                                 Object::obj_queen_001})
    {
        CInstance* v = Spawned(object, 2500);
        // Building work runs nothing of its own, so only the request moves.
        Set(v, VAR(fsm_state), "BUILD [EXE]");
        for (const Case& c : cases)
        {
            Set(v, VAR(fsm_anim), c.request);
            ClearLog();
            Step(v);
            const std::vector<Recorded> set = Calls("skeleton_animation_set");
            ASSERT_EQ(set.size(), 1u) << object << " " << c.request;
            EXPECT_EQ(set[0].Text(0), object == Object::obj_peasant_001 ? c.peasant : c.royal) << c.request;
            EXPECT_EQ(Text(v, VAR(fsm_anim)), "NONE") << c.request;
        }
        Destroy(v);
    }
}

// A blow tilts the villager by 1 to 6 degrees a step, five times that when the monster rampages, 5 percent
// less each step; the royals tilt the angle they are drawn with and never die at random.
TEST_F(Villager, ABlowTiltsItFiveTimesHarderWhileTheMonsterRampages)
{
    struct Case
    {
        int32_t object;
        double rampaging;
        double turn;
    };
    const Case cases[] = {
        {Object::obj_peasant_001, 0, 3},  {Object::obj_peasant_001, 1, 15},
        {Object::obj_princess_001, 0, 4}, {Object::obj_king_001, 1, 20},
    };
    for (const Case& c : cases)
    {
        const bool royal = c.object != Object::obj_peasant_001;
        CInstance* v = Spawned(c.object, 3000);
        Set(v, VAR(timer_camera_focus), -1);
        Set(v, VAR(num_health), 5);
        Set(m_Monster, VAR(is_rampaging), c.rampaging);
        Set(v, VAR(fsm_state), "BEING HIT [INI]");
        Rolls(kIrandomRange, {c.turn / (c.rampaging > 0 ? 5 : 1)});
        // The villager's random death is held off; a royal ignores the roll.
        Rolls(kIrandom, {royal ? 0.0 : 50.0});
        Step(v);
        const VariableSlotRecord& angle = royal ? VAR(draw_image_angle) : VAR(image_angle);
        EXPECT_NEAR(Real(v, angle), c.turn, 1e-4) << c.object << " " << c.rampaging;
        EXPECT_DOUBLE_EQ(Real(v, VAR(image_angle_mod)), -c.turn * 0.95) << c.object;
        EXPECT_EQ(State(v), "BEING HIT [EXE]") << c.object;
        Rolls(kIrandom, {royal ? 0.0 : 50.0});
        Step(v);
        EXPECT_NEAR(Real(v, angle), c.turn * 1.95, 1e-4) << c.object;
        EXPECT_EQ(State(v), "BEING HIT [EXE]") << c.object;
        Destroy(v);
    }
    // The villager's one chance in 101 per step.
    CInstance* v = Spawned(Object::obj_peasant_001, 3000);
    Set(v, VAR(num_health), 5);
    Set(v, VAR(fsm_state), "BEING HIT [INI]");
    Rolls(kIrandom, {50, 0});
    Step(v, 2);
    EXPECT_EQ(State(v), "DIE [INI]");
}

TEST_F(Villager, ABurningVillagerBurnsFromTheMiddleOfItsHeight)
{
    RecordScript(Script::scr_part_burning_exe, "scr_part_burning_exe");
    CInstance* v = Spawned(Object::obj_peasant_001, 2500);
    Set(v, VAR(is_burning), 1);
    Step(v);
    ASSERT_EQ(Calls("scr_part_burning_exe").size(), 1u);
    const double middle = Real(v, VAR(y)) - (Real(v, VAR(bbox_bottom)) - Real(v, VAR(bbox_top))) * 0.5;
    struct Case
    {
        const VariableSlotRecord* variable;
        double value;
    };
    const Case cases[] = {
        {&VAR(timer_is_burning_init), 100}, {&VAR(timer_is_burning_freq), 1},  {&VAR(part_fx_size_min), 0.5},
        {&VAR(part_fx_size_max), 0.75},     {&VAR(part_fx_size_min_glow), 1.5}, {&VAR(part_fx_size_max_glow), 1.5},
        {&VAR(part_fx_region_left), Real(v, VAR(x))}, {&VAR(part_fx_region_right), Real(v, VAR(x))},
        {&VAR(part_fx_region_top), middle},  {&VAR(part_fx_region_bottom), middle},
        {&VAR(part_fx_region_width), 0},     {&VAR(part_fx_region_height), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Real(v, *c.variable), c.value) << c.variable->pName;
}

// A swallowed villager feeds the monster and counts into the combo once, and dies once: a blow or fire while
// it is held, and a bite, blow or fire while it fades, pass it by. A bite while it is held takes it again from
// the bite's budget, and from nothing else.
TEST_F(Villager, ASwallowedVillagerFeedsTheMonsterOnceWhateverReachesItAfterwards)
{
    struct Case
    {
        int stepsBefore; // steps of the villager between the bite and the second attack
        const char* state;
        const char* kind;
        double budget; // the bite's budget left, from 5
    };
    // The first case is a swallow left alone: what the monster gains from one villager.
    const Case cases[] = {
        {0, nullptr, nullptr, 4},        {0, "EAT", "PHYSICAL", 3},        {5, "EAT", "PHYSICAL", 3},
        {12, "EAT", "PHYSICAL", 4},      {5, "BEING HIT", "FIRE", 4},      {12, "BEING HIT", "FIRE", 4},
        {5, "BEING HIT", "PHYSICAL", 4}, {12, "BEING HIT", "PHYSICAL", 4},
    };
    double fed = -1;
    for (const Case& c : cases)
    {
        const std::string name =
            std::to_string(c.stepsBefore) + " " + (c.state ? c.state : "-") + " " + (c.kind ? c.kind : "-");
        CInstance* v = Spawned(Object::obj_peasant_001, 4500);
        Step(v);
        SetCell(1, 3, 1);
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
        Set(m_Monster, VAR(num_health), 100);
        Set(m_Monster, VAR(num_can_eat), 5);
        const auto hit = [&](const char* state, const char* kind)
        {
            Run(m_Monster, Script::scr_attack_exe,
                {4400, kGround - 400, 4600, kGround + 10, Object::obj_playerCanHit, 1, state, kind});
        };
        hit("EAT", "PHYSICAL");
        ASSERT_EQ(State(v), "EAT [INI]") << name;
        Step(v, c.stepsBefore);
        if (c.state != nullptr) hit(c.state, c.kind);
        EXPECT_EQ(Real(m_Monster, VAR(num_can_eat)), c.budget) << name;
        // No random death roll decides anything: the villager is held, then fades, and never flies off.
        bool dying = false, thrown = false, revived = false;
        for (int i = 0; i < 30; ++i)
        {
            Rolls(kIrandom, {50, 50});
            Step(v);
            thrown = thrown || State(v).find("BEING HIT") != std::string::npos;
            revived = revived || (dying && State(v).rfind("DIE", 0) != 0);
            dying = State(v).rfind("DIE", 0) == 0;
        }
        EXPECT_FALSE(thrown) << name;
        EXPECT_FALSE(revived) << name;
        EXPECT_EQ(State(v), "DIE [EXE]") << name;
        Set(v, VAR(image_alpha), 0);
        Step(v);
        EXPECT_FALSE(Alive(v)) << name;
        EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO)), 1) << name;
        if (fed < 0) fed = Real(m_Monster, VAR(num_health)) - 100;
        EXPECT_GT(fed, 0);
        EXPECT_EQ(Real(m_Monster, VAR(num_health)), 100 + fed) << name;
        EXPECT_EQ(Cell(1, 3), 0) << name;
        if (Alive(v)) Destroy(v);
        s_Rolls[kIrandom].clear();
    }
}

// Only a wall met while running turns the villager about: one it walked or was thrown into earlier does not
// send it, once scared, back towards the monster.
TEST_F(Villager, AWallMetBeforeItRunsDoesNotTurnItsFlightAbout)
{
    for (const char* before : {"WALK [EXE]", "BEING HIT [EXE]"})
    {
        CInstance* v = Spawned(Object::obj_peasant_001, -200);
        Set(v, VAR(fsm_state), before);
        Set(v, VAR(timer_ai), 50);
        Set(v, VAR(num_hspeed), -5);
        Set(v, VAR(num_health), 1);
        Set(v, VAR(timer_state_being_hit_abort), 100);
        Set(v, VAR(image_angle_mod), 0);
        CallScript(Script::scr_face_exe, v, v, {-1});
        Rolls(kIrandom, {50});
        Step(v);
        ASSERT_EQ(Real(v, VAR(has_bumped_wall)), 1) << before;

        // Later, in the open, it is scared with the monster on its left.
        Set(v, VAR(x), 4500);
        Set(v, VAR(fsm_state), "RUN [INI]");
        Rolls(kIrandom, {0});
        Step(v);
        EXPECT_EQ(Real(v, VAR(is_facing)), 1) << before;
        EXPECT_EQ(Real(v, VAR(is_fleeing)), 1) << before;
        EXPECT_GT(Real(v, VAR(x)), 4500) << before;
        Destroy(v);
    }
}

// A villager or royal sent to its death without a hit (the stage's closing pass, or the peasant's death roll
// after it landed) is out of every attack's reach while it fades: no blow starts its death over and no bite
// eats it, so it feeds the monster nothing, counts nothing into the combo and cries out once.
TEST_F(Villager, ADyingVillagerOrRoyalIsOutOfReachUntilItIsGone)
{
    Set(m_Monster, VAR(has_health), 1);
    Set(m_Monster, VAR(num_health_max), 1000);
    Set(m_Monster, VAR(can_attack), 1);
    const auto attack = [&](const char* how)
    {
        Set(m_Monster, VAR(num_can_eat), 5);
        Set(m_Monster, VAR(is_hitting), 0);
        Run(m_Monster, Script::scr_attack_exe,
            {2900, kGround - 400, 3100, kGround + 10, Object::obj_playerCanHit, 1, how, "PHYSICAL"});
        return Real(m_Monster, VAR(is_hitting)) > 0.5;
    };
    for (const int32_t object :
         {Object::obj_peasant_001, Object::obj_princess_001, Object::obj_queen_001, Object::obj_king_001})
        for (const char* how : {"BEING HIT", "EAT"})
        {
            SCOPED_TRACE(std::to_string(object) + " " + how);
            CInstance* v = Spawned(object, 3000);
            Step(v);
            // Unguarded, as a royal is once the camera is back on the monster.
            Set(v, VAR(timer_camera_focus), -1);
            Set(v, VAR(is_invincible), 0);
            SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
            Set(m_Monster, VAR(num_health), 100);
            Set(v, VAR(fsm_state), "DIE [INI]");
            Step(v);
            ASSERT_EQ(State(v), "DIE [EXE]");
            const size_t cries = Played().size();
            EXPECT_FALSE(attack(how));
            for (int i = 0; i < 15 && Alive(v); ++i)
            {
                EXPECT_EQ(State(v).rfind("DIE", 0), 0u) << i;
                Step(v);
            }
            EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO)), 0);
            EXPECT_EQ(Real(m_Monster, VAR(num_health)), 100) << "fed on the dead";
            EXPECT_EQ(Played().size(), cries) << "cried out again";
            if (Alive(v)) Destroy(v);
        }
}
