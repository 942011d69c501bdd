// The combo counter as the player sees it: the big number that waits for the combo to end, shows what the
// combo is worth, flies to the bottom of the screen and pays it into the score, with a reward for a hundred
// kills; and its earlier form, which counts in at once and animates the controller's score.
#include "tests/GameGibs/GibsWorld.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Game;

// The tests build a combo from global counts and timers, let a counter object live through it, and
// compare the score, sounds, rewards and drawing that come out. Counter makes one directly with
// its worth filled in, while ComboHud and Kill go through scr_combo_update, which makes and
// replaces the counters itself. Globals such as the kill count have to be set before the counter
// is made or stepped. The recorded script calls form a log shared by the whole test, so a test
// that loops over cases clears it before counting.
class ComboCounterTest : public GibsWorld
{
protected:
    void SetUp() override
    {
        GibsWorld::SetUp();
        RecordScript(Script::scr_achievement_get, "scr_achievement_get", 0);
        RecordScript(Script::scr_achievement_set, "scr_achievement_set");
        m_Player = Player(0, 500);
        // A value of 1 says the first reward has already been given, so a test that wants the fire
        // power-up has to put it back to 0.
        Set(m_Player, VAR(first_combo_reward), 1);
        // At a cost of 50 none of the three power-ups is in force yet; a test lowers one to 10 to
        // show a reward the player already has.
        for (const VariableSlotRecord* cost :
             {&VAR(num_health_cost_dash), &VAR(num_health_cost_jump), &VAR(num_health_cost_attack_fire)})
            Set(m_Player, *cost, 50);
    }
    // What the combo update does for a new count.
    CInstance* Counter(int32_t object, double kills, double multiplier)
    {
        // The counts are written before creation, and the counter's own values after it but before
        // its first step. The worth is kills times multiplier, so 12 kills at 3 make 36, while the
        // text handed over is the bare 12. The label is X2 whatever the multiplier, which lets the
        // drawing test know the string it must find.
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), kills);
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), multiplier);
        CInstance* counter = Text(object, 0, 0, true, kills, 5);
        Set(counter, VAR(my_gib_combo_value), kills * multiplier);
        Set(counter, VAR(my_gib_combo_mod_value), multiplier);
        Set(counter, VAR(my_gib_combo_text_mod), "X2");
        return counter;
    }
    // A combo with no kill yet and the HUD whose combo update makes its counters.
    CInstance* ComboHud()
    {
        // Count and last seen count both start at 0, so the first kill is a change for the HUD's
        // next update. The starting timer value of 60 is the same one Kill writes.
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), 1);
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT), 60);
        SetGlobal(VAR(GAMEPLAY_FIRST_EAT), 0);
        Set(m_Player, VAR(has_touched_ground_since_rampage), 1);
        CInstance* hud = Create(Object::obj_gui_hud);
        Set(hud, VAR(last_gameplay_num_combo), 0);
        return hud;
    }
    // A kill that brings the combo to count and starts its timer again.
    void Kill(double count)
    {
        // The count is set, not raised, so a caller passes the new total: Kill(1) followed by
        // Kill(2) is a combo of two, not three.
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), count);
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 60);
    }
    int Played(int32_t sound)
    {
        // The comparison adds 1 for each logged play whose first argument is the sound. The sum
        // covers the log since it was last cleared, not just the latest step.
        int n = 0;
        for (const Recorded& play : Calls("scr_audio_play"))
            n += play.Real(0) == sound;
        return n;
    }
    // A reward can appear as any of these four objects. Rewards from earlier cases stay in the
    // room, so loops compare the sum with one taken before the case.
    int32_t Rewards()
    {
        return Count(Object::obj_meat_001) + Count(Object::obj_powerup_dash_001) + Count(Object::obj_powerup_jump_001) +
               Count(Object::obj_powerup_attack_fire_001);
    }

    CInstance* m_Player = nullptr;
};

TEST_F(ComboCounterTest, AFinishedComboShowsItsWorthAndPaysItIntoTheScore)
{
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 1000);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 60);
    CInstance* counter = Counter(Object::obj_gib_combo, 12, 3);
    Frame(counter);
    EXPECT_EQ(Text(counter, VAR(fsm_state)), "SPAWN [EXE]");
    EXPECT_EQ(Text(counter, VAR(my_font)), "FONT_DEFAULT_LARGE");
    // The score to save already holds 1000 + 36 from the first step, though the current score
    // stays at 1000 until the counter has finished its flight.
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)), 1036) << "the score it would save";
    EXPECT_EQ(Played(Sound::sfx_combo_blip), 1);
    Frame(counter, 60);
    EXPECT_EQ(Text(counter, VAR(fsm_state)), "SPAWN [EXE]") << "waits while the combo runs";
    // No HUD runs in this test, so the end of the combo is written by hand. Timer and ground are
    // released one after the other to show that the counter needs both before it leaves SPAWN
    // [EXE].
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 0);
    Set(m_Player, VAR(is_touching_ground), 0);
    Frame(counter, 5);
    EXPECT_EQ(Text(counter, VAR(fsm_state)), "SPAWN [EXE]") << "waits while the monster is in the air";
    Set(m_Player, VAR(is_touching_ground), 1);
    Frame(counter);
    EXPECT_EQ(Text(counter, VAR(fsm_state)), "DIE [INI]");
    // The step that ends the wait only writes DIE [INI]. The next step runs it, and by then the
    // text has changed from the 12 kills to the worth of 36.
    Frame(counter);
    EXPECT_EQ(Text(counter, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Text(counter, VAR(my_text)), "36");
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), 1000) << "paid only at the end";
    const int frames = FramesToEnd(counter, 200);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), 1036);
    EXPECT_EQ(Played(Sound::sfx_combo_001), 1) << "the falling sound";
    EXPECT_EQ(Rewards(), 0);
}

TEST_F(ComboCounterTest, AHundredKillsEarnARewardWithItsMessage)
{
    struct Case
    {
        double kills, multiplier;
        bool first;
        int rewards;
        int doubleSound;
    };
    // 99 and 100 kills stand on either side of the reward. The doubled sound starts later: a worth
    // of 100 goes without it, while 101 and 100 x 2 = 200 have it.
    for (const Case& c :
         {Case{99, 1, false, 0, 0}, Case{100, 1, false, 1, 0}, Case{101, 1, false, 1, 2}, Case{100, 2, true, 1, 2}})
    {
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0);
        Set(m_Player, VAR(first_combo_reward), c.first ? 0 : 1);
        // Making a message turns its maker's my_font into 999, so the font is put back to a string
        // each round. Otherwise the 999 expected below could be left from an earlier case.
        Set(m_Player, VAR(my_font), "FONT_DEFAULT_SMALL");
        const int32_t before = Rewards();
        const int32_t fires = Count(Object::obj_powerup_attack_fire_001);
        ClearLog();
        CInstance* counter = Counter(Object::obj_gib_combo, c.kills, c.multiplier);
        // Waits for the state instead of a fixed number of steps, and gives up after 60 so that a
        // counter which never ends fails the next check rather than hanging the test.
        for (int i = 0; i < 60 && !StateIs(Get(counter, VAR(fsm_state)), "DIE [EXE]"); ++i)
            Frame(counter);
        EXPECT_EQ(Text(counter, VAR(fsm_state)), "DIE [EXE]") << c.kills;
        FramesToEnd(counter, 200);
        // The two kinds of play use the same sound, so they are counted together: 101 kills give 2
        // + 1 = 3 plays, 99 kills just 1.
        EXPECT_EQ(Played(Sound::sfx_combo_001), c.doubleSound + 1)
            << c.kills << " x" << c.multiplier << ": the double sound of a big combo, then the falling sound";
        EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), c.kills * c.multiplier);
        EXPECT_EQ(Rewards() - before, c.rewards) << c.kills;
        if (c.rewards == 0) continue;
        CInstance* message = FindInstance(ToIndex(Real(m_Player, VAR(gib_combo_reward_message))));
        ASSERT_NE(message, nullptr) << c.kills;
        EXPECT_EQ(Text(message, VAR(fsm_state)), "SPAWN COMBO REWARD MESSAGE [INI]");
        // The message and the player must name the same reward instance, since the message takes
        // its place from that target.
        EXPECT_EQ(Real(message, VAR(my_target)), Real(m_Player, VAR(gib_combo_reward_target)));
        EXPECT_EQ(Real(message, VAR(my_parent)), m_Player->m_ID) << "raised by the monster";
        EXPECT_EQ(Real(message, VAR(turns_black)), 1);
        EXPECT_EQ(Real(m_Player, VAR(my_font)), 999);
        if (c.first)
        {
            EXPECT_EQ(Count(Object::obj_powerup_attack_fire_001), fires + 1) << "the first reward is the fire power-up";
            EXPECT_EQ(Real(m_Player, VAR(first_combo_reward)), 1);
        }
    }
}

TEST_F(ComboCounterTest, ARewardAlreadyInForceGivesOnlyTheMessage)
{
    // With the first reward still open, 150 kills would bring the fire power-up. Its cost of 10
    // instead of 50 marks it as already in force, so no object is made and the target stays at -4,
    // noone, while the message is still raised.
    Set(m_Player, VAR(first_combo_reward), 0);
    Set(m_Player, VAR(num_health_cost_attack_fire), 10);
    CInstance* counter = Counter(Object::obj_gib_combo, 150, 1);
    FramesToEnd(counter, 250);
    EXPECT_EQ(Rewards(), 0);
    EXPECT_EQ(Real(m_Player, VAR(gib_combo_reward_target)), -4);
    EXPECT_NE(FindInstance(ToIndex(Real(m_Player, VAR(gib_combo_reward_message)))), nullptr);
}

TEST_F(ComboCounterTest, ACounterSentOffBeforeItsFirstStepPaysNothing)
{
    CInstance* hud = ComboHud();
    // The HUD steps before the counters it makes: a kill in the next step replaces the first counter before
    // that counter has taken its place.
    Kill(1);
    CallScript(Script::scr_combo_update, hud, hud);
    CInstance* first = FindInstance(ToIndex(Real(hud, VAR(my_gib_combo))));
    ASSERT_NE(first, nullptr);
    Kill(2);
    CallScript(Script::scr_combo_update, hud, hud);
    CInstance* second = FindInstance(ToIndex(Real(hud, VAR(my_gib_combo))));
    ASSERT_NE(second, first);
    // Nothing in this loop starts the timer again, so the combo can run out and the second counter
    // can pay. The limit of 400 rounds only keeps a stuck counter from looping forever. A payment
    // by both counters would give 1 + 2 = 3 instead of 2.
    for (int i = 0; i < 400 && (Alive(first) || Alive(second)); ++i)
    {
        Frame({first, second});
        CallScript(Script::scr_combo_update, hud, hud);
    }
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), 2) << "only the last counter pays, with the whole combo";
}

TEST_F(ComboCounterTest, TheScoreCalculationEndsAWaitingComboEvenInTheAir)
{
    // Both conditions for an ordinary end are held back, with time on the timer and the monster
    // off the ground, so the change of game state alone must explain the move to DIE [INI].
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 100);
    Set(m_Player, VAR(is_touching_ground), 0);
    CInstance* counter = Counter(Object::obj_gib_combo, 5, 1);
    Frame(counter, 40);
    EXPECT_EQ(Text(counter, VAR(fsm_state)), "SPAWN [EXE]");
    SetGlobal(VAR(FSM_GAME), "GAME OVER CALCULATE HIGHSCORE [EXE]");
    Frame(counter);
    EXPECT_EQ(Text(counter, VAR(fsm_state)), "DIE [INI]");
}

TEST_F(ComboCounterTest, ScoreAchievementsUnlockAtTheirValues)
{
    for (double value : {999.0, 1000.0, 5000.0, 10000.0})
    {
        ClearLog();
        // Ten kills at value / 10 give the wanted worth and stay far from the hundred that earns a
        // reward: 5000 becomes 10 x 500.
        CInstance* counter = Counter(Object::obj_gib_combo, 10, value / 10);
        FramesToEnd(counter, 200);
        std::vector<double> unlocked;
        for (const Recorded& set : Calls("scr_achievement_set"))
            unlocked.push_back(set.Real(0));
        // The steps add up, so a single combo worth 10000 unlocks all three at once. Just the
        // number of unlocks is compared, not which ones they are.
        const size_t expected = value >= 10000 ? 3 : value >= 5000 ? 2 : value >= 1000 ? 1 : 0;
        EXPECT_EQ(unlocked.size(), expected) << value;
    }
}

TEST_F(ComboCounterTest, TheEarlierCounterCountsInAtOnceAndGrowsWithTheCombo)
{
    struct Case
    {
        double kills, scale;
    };
    // The scales fit kills / 100 held between 0.25 and 1.5: 10 kills would give 0.1 and are raised
    // to 0.25, 100 give 1, and 200 would give 2 but stop at 1.5.
    for (const Case& c : {Case{10, 0.25}, Case{100, 1}, Case{200, 1.5}, Case{1e12, 1.5}})
    {
        SetGlobal(VAR(GAMEPLAY_SCORE), 70);
        CInstance* counter = Counter(Object::OLD_obj_gib_combo, c.kills, 2);
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 10);
        Frame(counter);
        // This form adds its worth to GAMEPLAY_SCORE in its very first step, so 10 kills at 2 give
        // 70 + 20 = 90. The later form leaves the current score alone until its end.
        EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), 70 + 2 * c.kills);
        // The longer the combo, the wider the sideways jitter: past 32 bits as well.
        const double spread = std::trunc(Tiny() * 0.01 * c.kills);
        // The jitter may go to either side, so the distance is taken without its sign. It is read
        // after one step, when the sideways offset has just been applied.
        const double offset = std::abs(Real(counter, VAR(x)) - Global(VAR(GUI_CENTER_X)));
        EXPECT_LE(offset, spread) << c.kills;
        if (c.kills > 1e9)
        {
            EXPECT_GT(offset, 1e6) << "a spread of trillions hardly lands within a million of the centre";
        }
        // The scale is animated, so it is compared only after 60 more steps have let it settle.
        Frame(counter, 60);
        EXPECT_NEAR(Real(counter, VAR(image_xscale)), c.scale, 1e-6) << c.kills;
        Call(BUILTIN(instance_destroy), counter, counter);
    }
}

TEST_F(ComboCounterTest, TheEarlierCounterAnimatesTheControllersScore)
{
    // The controller starts without a score tween: the first pay-out finds no tween_score at all.
    CInstance* engine = Run_Room->CreateInstance(0, 0, Object::obj_main_engine);
    SetGlobal(VAR(GAMEPLAY_SCORE), 100);
    CInstance* first = Counter(Object::OLD_obj_gib_combo, 20, 1);
    FramesToEnd(first, 250);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), 120);
    // The first pay-out leaves the id of its tween in the controller. It is kept here because the
    // second pay-out must remove exactly this tween, and the variable may name another by then.
    const double tween = Real(engine, VAR(tween_score));
    EXPECT_EQ(Run(m_pSelf, Script::TweenExists, {tween}).Real(), 1);
    // The score is put back to 100 so that the second counter of 30 has the same starting point as
    // the first. The final check finds 100 again, below the 130 it is heading for, because the
    // controller is given no step of its own here.
    SetGlobal(VAR(GAMEPLAY_SCORE), 100);
    CInstance* second = Counter(Object::OLD_obj_gib_combo, 30, 1);
    FramesToEnd(second, 250);
    EXPECT_EQ(Run(m_pSelf, Script::TweenExists, {tween}).Real(), 0) << "the earlier score tween is replaced";
    EXPECT_EQ(Global(VAR(GAMEPLAY_SCORE)), 100) << "the score restarts below the new value";
    EXPECT_EQ(Count(Object::obj_gib_text), 0) << "no reward message";
}

TEST_F(ComboCounterTest, TheCounterTakesItsPlaceAndBlipsLouderAndHigherUpToACap)
{
    Record(BUILTIN(audio_sound_gain), "audio_sound_gain");
    Record(BUILTIN(audio_sound_pitch), "audio_sound_pitch");
    struct Case
    {
        double value, gain, pitch;
    };
    // The gains fit 0.1 + 0.05 x value, held at 5: 10 gives 0.6, 98 just reaches 5 and 200 stays
    // there. The pitches fit 1 + value / 1000, so 98 gives 1.098 and 4000 gives 5.
    for (const Case& c : {Case{10, 0.6, 1.01}, Case{98, 5, 1.098}, Case{200, 5, 1.2}, Case{4000, 5, 5}})
    {
        ClearLog();
        // With time left on the timer the counter stays at its place for all 70 steps, so its
        // position can be read at rest and a second blip would show up in the log.
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 100);
        CInstance* counter = Counter(Object::obj_gib_combo, c.value, 1);
        Frame(counter, 70);
        EXPECT_EQ(Text(counter, VAR(fsm_state)), "SPAWN [EXE]");
        EXPECT_NEAR(Real(counter, VAR(x)), Global(VAR(GUI_LEFT)) + 0.05 * Tiny(), 1e-4) << "after its entry";
        EXPECT_NEAR(Real(counter, VAR(y)), Global(VAR(GUI_TOP)) + 0.3 * Tiny(), 1e-4);
        const std::vector<Recorded> gains = Calls("audio_sound_gain"), pitches = Calls("audio_sound_pitch");
        ASSERT_EQ(gains.size(), 1u) << c.value;
        ASSERT_EQ(pitches.size(), 1u) << c.value;
        EXPECT_EQ(gains[0].Real(0), 5) << "on the blip's own voice";
        EXPECT_NEAR(gains[0].Real(1), c.gain, 1e-9) << c.value;
        // The third argument of audio_sound_gain is a fade time in milliseconds; 0 sets the new
        // level at once.
        EXPECT_EQ(gains[0].Real(2), 0);
        EXPECT_NEAR(pitches[0].Real(1), c.pitch, 1e-9) << c.value;
        Call(BUILTIN(instance_destroy), counter, counter);
    }
}

TEST_F(ComboCounterTest, TheMultiplierTextSitsBesideTheNumberOrBelowItInTheEarlierForm)
{
    RecordScript(Script::scr_draw_text_exe, "scr_draw_text_exe");
    Record(BUILTIN(draw_set_blend_mode), "draw_set_blend_mode");
    struct Case
    {
        int32_t object;
        double multiplier;
        bool hudWarning;
    };
    // A multiplier of 0 leaves only the number to draw. The warning appears once with each form,
    // since only the later form answers it by drawing additively.
    for (const Case& c : {Case{Object::obj_gib_combo, 3, false}, Case{Object::obj_gib_combo, 0, false},
                          Case{Object::obj_gib_combo, 1, true}, Case{Object::OLD_obj_gib_combo, 3, false},
                          Case{Object::OLD_obj_gib_combo, 0, true}})
    {
        const bool earlier = c.object == Object::OLD_obj_gib_combo;
        SCOPED_TRACE(std::string(earlier ? "earlier " : "") + "x" + std::to_string(c.multiplier) +
                     (c.hudWarning ? " with the HUD's warning" : ""));
        CInstance* counter = Counter(c.object, 40, c.multiplier);
        CInstance* hud = nullptr;
        if (c.hudWarning)
        {
            hud = Run_Room->CreateInstance(0, 0, Object::obj_gui_hud);
            // The HUD's warning variable is pointed at the counter's own instance, which gives it
            // a live id without another object in the room.
            Set(hud, VAR(gib_text_warning1), counter->m_ID);
        }
        Frame(counter, 3);
        // The two scales differ so that a mix-up of the axes would show: the multiplier's scales
        // become 2 x 0.3 = 0.6 across and 2 x 0.7 = 1.4, held at 1, down. They are set after the
        // steps, which animate the scales themselves.
        Set(counter, VAR(image_xscale), 0.3);
        Set(counter, VAR(image_yscale), 0.7);
        ClearLog();
        PerformInstanceEvent(counter, counter, EVENT_DRAW, 64);
        const std::vector<Recorded> draws = Calls("scr_draw_text_exe");
        const std::vector<Recorded> blends = Calls("draw_set_blend_mode");
        ASSERT_FALSE(blends.empty());
        EXPECT_EQ(blends.front().Real(0), c.hudWarning && !earlier ? 1 : 0) << "additive while the HUD warns";
        EXPECT_EQ(blends.back().Real(0), 0);
        // The number is drawn first and the multiplier second, and the indexes below rely on that
        // order.
        ASSERT_EQ(draws.size(), c.multiplier > 0 ? 2u : 1u);
        EXPECT_EQ(draws[0].Text(4), "40");
        EXPECT_EQ(draws[0].Real(13), -1);
        if (c.multiplier > 0)
        {
            const Recorded& mod = draws[1];
            const double x = Real(counter, VAR(x)), y = Real(counter, VAR(y));
            if (earlier)
            {
                // The earlier form hangs the multiplier below the number by 0.4 of its drawn
                // height, so the vertical scale of 0.7 enters here.
                const double below = Builtin("string_height", {"40"}).Real() * 0.7 * 0.4;
                EXPECT_EQ(mod.Real(0), std::round(x));
                EXPECT_EQ(mod.Real(1), std::round(y + below));
                EXPECT_EQ(mod.Text(9), "FONT_DEFAULT_LARGE");
            }
            else
            {
                const double beside = Builtin("string_width", {"40"}).Real();
                EXPECT_EQ(mod.Real(0), std::round(x + beside + 0.1 * Tiny()));
                // Across, the whole sum is rounded; down, only the counter's own y is rounded and
                // the tenth of a ruler is added afterwards, so this value may have a fraction.
                EXPECT_NEAR(mod.Real(1), std::round(y) + 0.1 * Tiny(), 1e-9);
                EXPECT_EQ(mod.Text(9), "FONT_DEFAULT_MEDIUM");
            }
            EXPECT_EQ(mod.Text(4), "X2");
            EXPECT_EQ(mod.Real(5), 4235519);
            EXPECT_NEAR(mod.Real(10), 0.6, 1e-6) << "twice the number's scale, at most 1";
            EXPECT_EQ(mod.Real(11), 1);
        }
        Call(BUILTIN(instance_destroy), counter, counter);
        // The HUD outlives its case, so its warning is taken back to -4 before the next counter is
        // drawn.
        if (hud != nullptr) Set(hud, VAR(gib_text_warning1), -4);
    }
}

// The multiplier as it reaches the screen at each graphics scale: the drawing script scales every text by the
// class's GUI scale, and the multiplier keeps to the number's drawn width, a tenth of a tiny ruler right of it.
TEST_F(ComboCounterTest, TheMultiplierStandsJustRightOfTheNumberAtEveryGraphicsScale)
{
    Record(BUILTIN(draw_text_ext_transformed_colour), "draw");
    const Value before = Global(VAR(ASSET_TYPE));
    for (double type : {15.0, 25.0, 50.0, 100.0})
    {
        SCOPED_TRACE(type);
        SetGlobal(VAR(ASSET_TYPE), type);
        // Setting ASSET_TYPE alone is not enough: the script has to run for the scale values to
        // follow it, both here and when the old type is restored at the end.
        FrameworkWorld::Run(Script::scr_asset_types_init);
        // The combo still runs: the counter waits at its place, at rest after its entry.
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 1000);
        CInstance* counter = Counter(Object::obj_gib_combo, 40, 3);
        Frame(counter, 70);
        ClearLog();
        PerformInstanceEvent(counter, counter, EVENT_DRAW, 64);
        // The number is yellow, the multiplier orange; their black outline copies come before each.
        const std::vector<Recorded> draws = Calls("draw");
        const Recorded *number = nullptr, *multiplier = nullptr;
        for (const Recorded& r : draws)
        {
            // Texts are told apart by colour, the ninth argument of the draw call. A later match
            // replaces an earlier one, so the pointer ends on the last text drawn in that colour.
            if (r.Real(8) == 65535) number = &r;
            if (r.Real(8) == 4235519) multiplier = &r;
        }
        ASSERT_NE(number, nullptr);
        ASSERT_NE(multiplier, nullptr);
        // string_width measures in the font that is set, so the number's own font must be chosen
        // first. The result times the horizontal scale passed to the draw call, its sixth
        // argument, is the width on the screen.
        Call(BUILTIN(draw_set_font), m_Caller, m_Caller,
             {Run(m_Caller, Script::scr_font_scale, {"FONT_DEFAULT_LARGE"})});
        ASSERT_EQ(number->Text(2), "40");
        const double drawn = Call(BUILTIN(string_width), m_Caller, m_Caller, {"40"}).Real() * number->Real(5);
        // The gap runs from the number's right edge to the multiplier's left edge. The 2 allowed
        // around a tenth of a tiny ruler leaves room for rounded positions.
        const double gap = multiplier->Real(0) - (number->Real(0) + drawn);
        EXPECT_NEAR(gap, 0.1 * Tiny(), 2) << "drawn width " << drawn;
        Call(BUILTIN(instance_destroy), counter, counter);
    }
    SetGlobal(VAR(ASSET_TYPE), before);
    FrameworkWorld::Run(Script::scr_asset_types_init);
}

TEST_F(ComboCounterTest, ACounterReplacedInTheStepTheScoreCalculationEndsTheComboPaysNothing)
{
    CInstance* hud = ComboHud();
    Kill(100);
    CallScript(Script::scr_combo_update, hud, hud);
    CInstance* first = FindInstance(ToIndex(Real(hud, VAR(my_gib_combo))));
    for (int i = 0; i < 50; ++i)
    {
        // The timer is refilled before each step, so the combo cannot run out while the counter
        // flies in and settles.
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 60);
        Frame({first});
    }
    ASSERT_EQ(Text(first, VAR(fsm_state)), "SPAWN [EXE]") << "resting at its place";
    // The 101st kill lands in a step of the score calculation: the HUD replaces the counter before the
    // tweener has moved it, so in that step both counters are asked to end the combo.
    Kill(101);
    CallScript(Script::scr_combo_update, hud, hud);
    CInstance* second = FindInstance(ToIndex(Real(hud, VAR(my_gib_combo))));
    ASSERT_NE(second, first);
    SetGlobal(VAR(FSM_GAME), "GAME OVER CALCULATE HIGHSCORE [EXE]");
    // Only the step events are run, the older counter first, so that no tween moves between the
    // replacement and the moment both see the score calculation. If the first counter also paid,
    // the score would be 201 instead of 101.
    PerformInstanceEvent(first, first, EVENT_STEP, 0);
    PerformInstanceEvent(second, second, EVENT_STEP, 0);
    for (int i = 0; i < 400 && (Alive(first) || Alive(second)); ++i)
    {
        Frame({first, second});
        CallScript(Script::scr_combo_update, hud, hud);
    }
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), 101) << "the combo is paid once, by its last counter";
    // 100 and 101 kills would each earn a reward, so the sum over the four kinds shows whether the
    // replaced counter also gave one.
    EXPECT_EQ(Count(Object::obj_powerup_attack_fire_001) + Count(Object::obj_meat_001) +
                  Count(Object::obj_powerup_dash_001) + Count(Object::obj_powerup_jump_001),
              1)
        << "and rewarded once";
}

TEST_F(ComboCounterTest, AKillAfterTheTimerRanOutStartsANewComboInsteadOfPayingTheOldOneAgain)
{
    CInstance* victim = Create(Object::obj_peasant_001);
    // One unit with no health left serves for every kill: each call of scr_combo_exe counts it
    // once more. Unlike Kill, this goes through the game's own script, which has to notice that
    // the old combo is over.
    CallScript(Script::scr_combo_init, victim, victim, {1});
    Set(victim, VAR(num_health), 0);
    const auto kill = [&] { CallScript(Script::scr_combo_exe, victim, victim); };
    // The new combo counts 2, which is below an old count of 5 and above an old count of 1, so the
    // HUD meets a change in either direction.
    for (const int kills : {5, 1})
    {
        CInstance* hud = ComboHud();
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0);
        for (int i = 0; i < kills; ++i)
            kill();
        CallScript(Script::scr_combo_update, hud, hud);
        CInstance* first = FindInstance(ToIndex(Real(hud, VAR(my_gib_combo))));
        ASSERT_NE(first, nullptr);
        // Steps as the game runs them: the tweener, the HUD, then the counters the HUD made.
        for (int i = 0; i < 200 && Text(first, VAR(fsm_state)).rfind("SPAWN", 0) == 0; ++i)
        {
            Frame({});
            // The HUD is updated between the tweener and the counter; run after the counter, it
            // would clear the finished count too early for the case tested here.
            CallScript(Script::scr_combo_update, hud, hud);
            PerformInstanceEvent(first, first, EVENT_STEP, 0);
        }
        ASSERT_EQ(Text(first, VAR(fsm_state)), "DIE [INI]") << "the timer has run out: the combo ends";
        // Later in that step a unit made after the counter dies, before the HUD has cleared the count of the
        // combo that is over.
        // Two units die so, in that same step: the new combo counts both.
        kill();
        kill();
        CallScript(Script::scr_combo_update, hud, hud);
        CInstance* second = FindInstance(ToIndex(Real(hud, VAR(my_gib_combo))));
        ASSERT_NE(second, nullptr) << kills;
        ASSERT_NE(second, first) << kills;
        EXPECT_EQ(Text(second, VAR(my_text)), "2") << "a new combo after one of " << kills;
        for (int i = 0; i < 400 && (Alive(first) || Alive(second)); ++i)
        {
            Frame({first, second});
            CallScript(Script::scr_combo_update, hud, hud);
        }
        // The old combo and the new one both pay: 5 + 2 = 7 in the first round, 1 + 2 = 3 in the
        // second.
        EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_CURRENT)), kills + 2) << "each kill is paid once";
        Call(BUILTIN(instance_destroy), hud, hud);
    }
}
