// The monster's health meter and level, fixed health by kind, weaknesses reset, and the combo: its count,
// multiplier, timer, the floating number and the coin that feeds it.
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Drives the meter and level scripts on one monster that SetUp rebuilds for each test. Most tests
// write num_health, call scr_health_update through On, then read back the meter, level, speeds or
// reserve with V.
class Health : public StageWorld
{
protected:
    void SetUp() override
    {
        // The base world has to stand first, because the globals, the player and the script calls
        // below all work inside it. On also needs m_Monster to be set already.
        StageWorld::SetUp();
        SetGlobal(VAR(GAMEPLAY_SCORE), 0);
        m_Monster = MakePlayer(0, 0);
        On(Script::scr_level_init, {1, 0, 10});
        On(Script::scr_health_init, {1, 0, 1000});
        // The reserve and timer_max start well below their full values, 2 against 7 and 1 against
        // 300, so a refill by a full meter is plain to see.
        Set(m_Monster, VAR(num_hp), 2);
        Set(m_Monster, VAR(num_hp_max), 7);
        Set(m_Monster, VAR(timer_max), 1);
        Set(m_Monster, VAR(timer_max_init), 300);
        Set(m_Monster, VAR(num_rampages), 0);
        // Each row is an index into bounds, then a minimum and a maximum. {0, 10, 20} gives
        // move_speed_x_min 10 and move_speed_x_max 20, which the level test relies on.
        const double ranges[][3] = {{0, 10, 20}, {1, 2, 4}, {2, 30, 50}};
        const VariableSlotRecord* bounds[][2] = {{&VAR(move_speed_x_min), &VAR(move_speed_x_max)},
                                                 {&VAR(move_speed_y_min), &VAR(move_speed_y_max)},
                                                 {&VAR(num_jump_speed_min), &VAR(num_jump_speed_max)}};
        for (const auto& r : ranges)
        {
            Set(m_Monster, *bounds[int(r[0])][0], r[1]);
            Set(m_Monster, *bounds[int(r[0])][1], r[2]);
        }
    }
    // Passes the monster as both instances of the call, so the script reads and writes the
    // monster's own variables.
    Value On(int32_t script, std::initializer_list<Value> arguments = {})
    {
        return CallScriptWith(script, m_Monster, m_Monster, arguments);
    }
    double V(const VariableSlotRecord& v) { return GetReal(m_Monster, v); }

    CInstance* m_Monster = nullptr;
};

// A change is multiplied by the meter's size over 1000 before it is added. With size 500, -10
// becomes -5 and 30 drops to 25; with size 1000 it stays -10. A result below zero, as in 3 - 10,
// is held at 0. The score of 0 from SetUp leaves both sizes as they are during the update.
TEST_F(Health, ChangesAreScaledToTheMeterAndNeverLeaveItBelowZero)
{
    const struct
    {
        double health, size, amount, left;
    } cases[] = {{30, 1000, -10, 20}, {30, 500, -10, 25}, {3, 1000, -10, 0}, {0, 1000, -5, 0}};
    for (const auto& c : cases)
    {
        Set(m_Monster, VAR(num_health), c.health);
        Set(m_Monster, VAR(num_health_max), c.size);
        On(Script::scr_health_update, {c.amount});
        EXPECT_EQ(V(VAR(num_health)), c.left) << c.health << " of " << c.size;
    }
}

// The rows fit 500 plus 100 for each full 25 points of score, capped at 1000: 99 points hold three
// full steps and give 800, while 130 hold five and give 1000. The size is worked out afresh, so
// 800 at score 0 falls back to 500, but a meter already at 1000 stays there.
TEST_F(Health, TheMeterGrowsWithTheScoreUpToAThousand)
{
    const struct
    {
        double size, score, grown;
    } cases[] = {{800, 0, 500}, {800, 130, 1000}, {500, 25, 600}, {500, 99, 800}, {1000, 0, 1000}};
    for (const auto& c : cases)
    {
        // An empty meter keeps the row away from the full-meter branch, and the change of 0 below
        // leaves the growth as the only effect.
        Set(m_Monster, VAR(num_health), 0);
        Set(m_Monster, VAR(num_health_max), c.size);
        SetGlobal(VAR(GAMEPLAY_SCORE), c.score);
        On(Script::scr_health_update, {0});
        EXPECT_EQ(V(VAR(num_health_max)), c.grown) << c.size << " at " << c.score;
    }
}

TEST_F(Health, AFullMeterRefillsTheReserveRestoresTheTimerAndCountsARampageEachTime)
{
    // 980 + 50 would be 1030, so this checks the upper clamp at 1000 as well as what a full meter
    // sets off.
    Set(m_Monster, VAR(num_health), 980);
    On(Script::scr_health_update, {50});
    EXPECT_EQ(V(VAR(num_health)), 1000);
    EXPECT_EQ(V(VAR(num_hp)), 7);
    EXPECT_EQ(V(VAR(timer_max)), 300);
    EXPECT_EQ(V(VAR(num_rampages)), 1);
    // A change of 0 still counts another rampage: the script acts on the meter being full at the
    // call, not on the moment it fills.
    On(Script::scr_health_update, {0});
    EXPECT_EQ(V(VAR(num_rampages)), 2);
}

// The level is the meter divided by 100 and rounded up, so 100 is still level 1 and 101 is level
// 2. Speeds then move with the level: 550 gives level 6, move_speed_x 16 out of the 10 to 20
// range, and image_speed_default 13.
TEST_F(Health, TheLevelFollowsTheMeterAndTheSpeedsFollowTheLevel)
{
    const double cases[][2] = {{0, 0}, {1, 1}, {100, 1}, {101, 2}, {550, 6}, {1000, 10}};
    for (const auto& c : cases)
    {
        Set(m_Monster, VAR(num_health), c[0]);
        On(Script::scr_health_update, {0});
        EXPECT_EQ(V(VAR(num_level)), c[1]) << c[0];
        EXPECT_DOUBLE_EQ(V(VAR(move_speed_x)), 10 + c[1]) << c[0];
        EXPECT_DOUBLE_EQ(V(VAR(image_speed_default)), 10 + 0.5 * c[1]) << c[0];
    }
    // The level is still 10 from the last row. A meter of 400 would make it 4, so an unchanged 10
    // shows that the switched-off script skips the level too, not just the subtraction.
    Set(m_Monster, VAR(has_health), 0);
    Set(m_Monster, VAR(num_health), 400);
    On(Script::scr_health_update, {-100});
    EXPECT_EQ(V(VAR(num_health)), 400) << "a switched-off meter changes nothing";
    EXPECT_EQ(V(VAR(num_level)), 10);
}

// Every call passes 20 for both health and maximum, yet the object kind decides what is stored: a
// peasant ends with 1 and a tower with 300. The same call also clears is_invincible, which is set
// beforehand so that the change can be seen.
TEST_F(Health, SturdyKindsGetTheirOwnHealthWhateverIsPassed)
{
    const struct
    {
        int32_t object;
        double health;
    } cases[] = {{Object::obj_peasant_001, 1},   {Object::obj_knight_001, 10}, {Object::obj_archer_001, 5},
                 {Object::obj_catapult_001, 10}, {Object::obj_house_001, 100}, {Object::obj_barracks_001, 200},
                 {Object::obj_tower_001, 300},   {Object::obj_turret_001, 20}, {Object::obj_wall_001, 20},
                 {Object::obj_lancer_001, 20}};
    for (const auto& c : cases)
    {
        CInstance* entity = Create(c.object);
        Set(entity, VAR(is_invincible), 1);
        CallScript(Script::scr_health_init, entity, entity, {1, 20, 20});
        EXPECT_EQ(GetReal(entity, VAR(num_health)), c.health) << c.object;
        EXPECT_EQ(GetReal(entity, VAR(num_health_max)), c.health) << c.object;
        EXPECT_EQ(GetReal(entity, VAR(is_invincible)), 0);
    }
}

TEST_F(Health, AWeaknessResetEndsInvincibilityHitFlagsAndTheEatCountDown)
{
    On(Script::scr_weakness_init, {1, 0, 1});
    for (const VariableSlotRecord* flag : {&VAR(is_invincible), &VAR(is_hit), &VAR(is_taking_physical),
                                           &VAR(is_taking_fire), &VAR(is_being_jumped_on)})
        Set(m_Monster, *flag, 1);
    Set(m_Monster, VAR(timer_eat), 3);
    // Passing the current abilities back in is how a reset keeps them: 1, 0, 1 survive, while the
    // passing hit flags are cleared and timer_eat goes from 3 back to 10.
    On(Script::scr_weakness_init, {V(VAR(can_be_eaten)), V(VAR(can_take_physical)), V(VAR(can_take_fire))});
    EXPECT_EQ(V(VAR(can_be_eaten)), 1);
    EXPECT_EQ(V(VAR(can_take_physical)), 0);
    EXPECT_EQ(V(VAR(can_take_fire)), 1);
    for (const VariableSlotRecord* flag : {&VAR(is_invincible), &VAR(is_hit), &VAR(is_taking_physical),
                                           &VAR(is_taking_fire), &VAR(is_being_jumped_on)})
        EXPECT_EQ(V(*flag), 0);
    EXPECT_EQ(V(VAR(timer_eat)), 10);
    On(Script::scr_ai_init, {1});
    EXPECT_EQ(V(VAR(ai_active)), 1);
    // The second argument ends up as the score reward and the fourth as the health reward;
    // different numbers show that they aren't swapped.
    On(Script::scr_reward_init, {1, 25, 1, 40});
    EXPECT_EQ(V(VAR(num_reward_score)), 25);
    EXPECT_EQ(V(VAR(num_reward_health)), 40);
}

// Plays the combo with three instances. Kill runs the victim's script, which raises the global
// count and refills the timer; Update runs the HUD's script, which counts the timer down, shows
// the numbers and ends the combo. The monster's state decides whether the timer may run.
class Combo : public StageWorld
{
protected:
    void SetUp() override
    {
        StageWorld::SetUp();
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), 1);
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 0);
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT), 60);
        SetGlobal(VAR(GAMEPLAY_HIGHEST_COMBO), 0);
        SetGlobal(VAR(GAMEPLAY_FIRST_EAT), 0);
        // The label is built as "x", the multiplier and this text, so the leading space is part of
        // the result, as in "x2 COMBO".
        SetLanguage(216, " COMBO");
        m_Monster = MakePlayer(0, 0);
        // Calm and on the ground is the state in which the timer runs down; tests that want it
        // held change one of these flags.
        Set(m_Monster, VAR(is_rampaging), 0);
        Set(m_Monster, VAR(has_touched_ground_since_rampage), 1);
        Set(m_Monster, VAR(is_touching_ground), 1);
        m_Hud = Create(Object::obj_gui_hud);
        // Matches the count of 0, so the HUD sees no new count until the first Kill.
        Set(m_Hud, VAR(last_gameplay_num_combo), 0);
        m_Victim = Create(Object::obj_peasant_001);
        CallScript(Script::scr_combo_init, m_Victim, m_Victim, {1});
        // Zero health makes the victim count as dying. It stays at zero, so Kill can use the same
        // victim any number of times.
        Set(m_Victim, VAR(num_health), 0);
    }
    void Kill(int32_t times = 1)
    {
        for (int32_t i = 0; i < times; ++i)
            CallScript(Script::scr_combo_exe, m_Victim, m_Victim);
    }
    void Update() { CallScript(Script::scr_combo_update, m_Hud, m_Hud); }
    double Count() { return Global(VAR(GAMEPLAY_NUM_COMBO)); }
    // Steps until the combo ends.
    int32_t StepsToEnd()
    {
        int32_t steps = 0;
        // The limit of 2000 stops a combo that never ends from hanging the test. With no combo
        // running the result is 0.
        while (steps < 2000 && Count() > 0)
        {
            Update();
            ++steps;
        }
        return steps;
    }

    CInstance *m_Monster = nullptr, *m_Hud = nullptr, *m_Victim = nullptr;
};

// Two refusals come first, an entity with its combo switched off and one with health left, so the
// count is still 0 before the 99 kills. The multiplier then goes to 2 on the 100th kill and to 3
// on the 200th.
TEST_F(Combo, OnlyADyingComboEntityCountsAndEveryHundredthRaisesTheMultiplier)
{
    CallScript(Script::scr_combo_init, m_Victim, m_Victim, {0});
    Kill();
    EXPECT_EQ(Count(), 0);
    CallScript(Script::scr_combo_init, m_Victim, m_Victim, {1});
    Set(m_Victim, VAR(num_health), 1);
    Kill();
    EXPECT_EQ(Count(), 0) << "still alive";
    Set(m_Victim, VAR(num_health), 0);
    Kill(99);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO_MOD)), 1);
    EXPECT_EQ(Global(VAR(TIMER_GAMEPLAY_NUM_COMBO)), 60);
    Kill();
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO_MOD)), 2);
    Kill(100);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO_MOD)), 3);
}

TEST_F(Combo, TheTimerRunsOnlyWhileTheMonsterStandsCalmAndSlowerBeforeItsFirstBite)
{
    Kill();
    EXPECT_EQ(StepsToEnd(), 61) << "sixty steps of timer, and the step that finds it out";
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO_MOD)), 1);

    SetGlobal(VAR(GAMEPLAY_FIRST_EAT), 2);
    Kill();
    const int32_t slow = StepsToEnd();
    // At this setting the timer loses about a tenth per step, so 60 lasts some 600 steps. A tenth
    // isn't exact in floating point, hence a range instead of one number.
    EXPECT_GE(slow, 600);
    EXPECT_LE(slow, 602);

    SetGlobal(VAR(GAMEPLAY_FIRST_EAT), 0);
    Kill();
    Set(m_Monster, VAR(is_touching_ground), 0);
    for (int32_t i = 0; i < 500; ++i)
        Update();
    EXPECT_EQ(Count(), 1) << "a jump refills the timer every step";
    // The refill to 60 comes before the step's own countdown, which leaves 59 after each update.
    EXPECT_EQ(Global(VAR(TIMER_GAMEPLAY_NUM_COMBO)), 59);
    Set(m_Monster, VAR(is_touching_ground), 1);
    Set(m_Monster, VAR(is_rampaging), 1);
    // 100 steps are well past the 61 that would end an untouched timer, so the count surviving
    // shows that the rampage holds it.
    for (int32_t i = 0; i < 100; ++i)
        Update();
    EXPECT_EQ(Count(), 1) << "so does a rampage";
}

TEST_F(Combo, EachNewCountShowsANumberWithItsMultiplierLabelAndKeepsTheBest)
{
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), 2);
    Kill(3);
    Update();
    CInstance* first = Instance(Get(m_Hud, VAR(my_gib_combo)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_ObjectIndex, Object::obj_gib_combo);
    EXPECT_EQ(Text(Get(first, VAR(my_text))), "3");
    // The value shown is the count times the multiplier, 3 * 2 = 6, and the best combo keeps this
    // product and not the bare count. The next kill makes it 4 * 2 = 8.
    EXPECT_EQ(GetReal(first, VAR(my_gib_combo_value)), 6);
    EXPECT_EQ(GetReal(first, VAR(my_gib_combo_mod_value)), 2);
    EXPECT_EQ(Text(Get(first, VAR(my_gib_combo_text_mod))), "x2 COMBO");
    EXPECT_EQ(GetReal(first, VAR(my_color_font)), 65535);
    EXPECT_EQ(GetReal(first, VAR(image_xscale)), 5);
    // Position and tilt are checked against limits around the centre and around zero, not against
    // one exact value.
    EXPECT_LE(std::abs(GetReal(first, VAR(x)) - Global(VAR(GUI_CENTER_X))),
              std::trunc(Global(VAR(RULER_TINY)) * 0.03));
    EXPECT_LE(std::abs(GetReal(first, VAR(image_angle))), 3);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHEST_COMBO)), 6);

    Update();
    EXPECT_EQ(Instance(Get(m_Hud, VAR(my_gib_combo))), first) << "an unchanged count makes no new number";

    Kill();
    Update();
    CInstance* second = Instance(Get(m_Hud, VAR(my_gib_combo)));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(GetReal(first, VAR(my_blend_mode)), 1) << "the old number is retired";
    EXPECT_EQ(GetReal(second, VAR(my_blend_mode)), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHEST_COMBO)), 8);

    const struct
    {
        double multiplier;
        const char* label;
    } labels[] = {{1, ""}, {4, "x4 COMBO"}, {5, "x5 COMBO!"}, {9, "x9 COMBO!"}, {10, "x10 COMBO!!"}};
    // One exclamation mark comes from a multiplier of 5 and two from 10. Kill gives each row a new
    // count, 5 to 9 here, far from the hundredth that would raise the multiplier just set.
    for (const auto& l : labels)
    {
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), l.multiplier);
        Kill();
        Update();
        EXPECT_EQ(Text(Get(m_Hud, VAR(my_gib_combo_text_mod))), l.label);
    }
}

TEST_F(Combo, TheOldNumberRisesAndFadesOverTwentyStepsThenGoesUnlessItIsAlreadyLeaving)
{
    // Asks the engine by ID, since a pointer that isn't null doesn't show that the instance still
    // exists.
    const auto exists = [&](CInstance* instance) {
        return Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {instance->m_ID}).Truth();
    };
    Kill();
    Update();
    CInstance* first = Instance(Get(m_Hud, VAR(my_gib_combo)));
    ASSERT_NE(first, nullptr);
    // A start other than 1 shows that the drop is relative: a quarter of 0.8 is 0.2.
    Set(first, VAR(image_alpha), 0.8);
    const double y = GetReal(first, VAR(y));
    Kill();
    Update();
    CInstance* second = Instance(Get(m_Hud, VAR(my_gib_combo)));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);

    // The fade moves only when the tweener is stepped, so the test steps it by hand and can count
    // exactly: one step, 18 in the loop, then the twentieth, which ends the fade and removes the
    // number.
    CInstance* tweener = Instance(Run(Script::SharedTweener));
    ASSERT_NE(tweener, nullptr);
    CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
    EXPECT_NEAR(GetReal(first, VAR(image_alpha)), 0.2, 0.01) << "drops to a quarter at once";
    // Rising means a smaller y, as y grows downwards on the screen.
    EXPECT_LT(GetReal(first, VAR(y)), y);
    for (int32_t i = 1; i < 19; ++i)
        CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
    EXPECT_TRUE(exists(first)) << "still fading after 19 steps";
    EXPECT_GT(GetReal(first, VAR(image_alpha)), 0);
    CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
    EXPECT_NEAR(GetReal(first, VAR(y)), y - Global(VAR(RULER_SMALL)) * 0.25, 1e-9);
    EXPECT_NEAR(GetReal(first, VAR(image_alpha)), 0, 1e-9);
    EXPECT_FALSE(exists(first)) << "gone when the fade ends";

    // This state marks a number as already leaving, and the driver checks it before retiring one.
    // The second number started at the same height as the first, so y serves for both.
    Set(second, VAR(fsm_state), "DIE [EXE]");
    Kill();
    Update();
    EXPECT_EQ(GetReal(second, VAR(my_blend_mode)), 0) << "a number already leaving is left alone";
    EXPECT_EQ(GetReal(second, VAR(y)), y);
    EXPECT_TRUE(exists(second));
}

TEST_F(Combo, TheEndOfTheStageEndsTheComboAtOnceAndShowsNoMoreNumbers)
{
    Kill(2);
    Update();
    const int32_t numbers = static_cast<int32_t>(Instances(Object::obj_gib_combo).size());
    Create(Object::obj_ENDGAME);
    // This kill brings a new count and a full timer. Without the end of the stage the update would
    // show another number and the combo would last 61 steps, so neither result below can come from
    // the timer running out.
    Kill();
    Update();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_COMBO_MOD)), 1);
    EXPECT_EQ(static_cast<int32_t>(Instances(Object::obj_gib_combo).size()), numbers);
}

// The earlier driver that nothing calls: a plain one-step timer that ignores the stage's end, fixed words in
// its label, retiring even a number that is already leaving, and no best combo kept.
TEST_F(Combo, TheEarlierDriverKeepsItsOwnRules)
{
    const auto update = [&] { CallScript(Script::scr_combo_update_OLD, m_Hud, m_Hud); };
    // Both conditions matter to the current driver: the first stretches the timer to about 600
    // steps, the second ends the combo at once. Getting 61 steps shows that neither is looked at
    // here.
    SetGlobal(VAR(GAMEPLAY_FIRST_EAT), 2);
    Create(Object::obj_ENDGAME);
    Kill();
    int32_t steps = 0;
    // The loop is written out because StepsToEnd calls the current driver.
    while (steps < 2000 && Count() > 0)
    {
        update();
        ++steps;
    }
    EXPECT_EQ(steps, 61) << "one step of timer per step, whatever the first bite or the stage's end";
    EXPECT_FALSE(Instances(Object::obj_gib_combo).empty()) << "numbers shown at the stage's end too";
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHEST_COMBO)), 0);

    const struct
    {
        double multiplier;
        const char* label;
    } labels[] = {{1, ""}, {2, "x2 BONUS"}, {4, "x4 BONUS"}, {5, "x5 BONUS!"}, {9, "x9 BONUS!"}, {10, "x10 BONUS!!"}};
    for (const auto& l : labels)
    {
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), l.multiplier);
        Kill();
        update();
        EXPECT_EQ(Text(Get(m_Hud, VAR(my_gib_combo_text_mod))), l.label);
    }
    CInstance* leaving = Instance(Get(m_Hud, VAR(my_gib_combo)));
    ASSERT_NE(leaving, nullptr);
    Set(leaving, VAR(fsm_state), "DIE [EXE]");
    Kill();
    update();
    EXPECT_EQ(GetReal(leaving, VAR(my_blend_mode)), 1) << "retired although already leaving";
}

// A coin adds one to the count and refills the timer as a kill does, but only if the entity gives
// coins and has no health left.
TEST_F(Combo, ACoinFromTheDeadFeedsTheComboWithARisingPitch)
{
    Set(m_Victim, VAR(gives_coin), 0);
    CallScript(Script::scr_coin_exe, m_Victim, m_Victim);
    EXPECT_EQ(Count(), 0);
    CallScript(Script::scr_coin_init, m_Victim, m_Victim, {1});
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 2);
    CallScript(Script::scr_coin_exe, m_Victim, m_Victim);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Global(VAR(TIMER_GAMEPLAY_NUM_COMBO)), 60);
    ASSERT_FALSE(g_Fake.plays.empty());
    EXPECT_EQ(g_Fake.plays.back().sound, 3);
    const double voice = GetReal(m_Victim, VAR(id_sfx_givescoin));
    // The pitch fits 1 plus a tenth per count, taken after the coin is added: 3 gives 1.3. From 24
    // the next coin makes 25, which would be 3.5, and the pitch stops at 2.
    EXPECT_DOUBLE_EQ(g_Fake.pitches[voice], 1.3);
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 24);
    CallScript(Script::scr_coin_exe, m_Victim, m_Victim);
    // The voice is read again because the new coin stores the ID of its own sound.
    EXPECT_DOUBLE_EQ(g_Fake.pitches[GetReal(m_Victim, VAR(id_sfx_givescoin))], 2);
    Set(m_Victim, VAR(num_health), 1);
    CallScript(Script::scr_coin_exe, m_Victim, m_Victim);
    EXPECT_EQ(Count(), 25) << "the living give no coin";
}
