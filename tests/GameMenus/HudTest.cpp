// The stage HUD drawn in a loaded game with a stand-in player: what it draws and the stage logic that rides
// on its drawing (reserve refill, end of the stage, warning levels, the new-best notice).
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Game;

GAME_EVENT_DECLARATION(vtl_Object_obj_gui_hud_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_hud_Step_0);

class Hud : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would go on in a world that was not fully set up.
        if (HasFatalFailure()) return;
        RecordScript(Script::scr_draw_text_exe, "text");
        RecordScript(Script::scr_draw_meter_exe, "meter");
        RecordScript(Script::scr_draw_hud_egg, "egg");
        SetGlobal(VAR(SHOW_HUD), 1);
        // The baseline of a running stage: score 0 and 3 of 10 buildings, which the count shows as
        // "3/10".
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        SetGlobal(VAR(GAMEPLAY_SCORE), 0);
        SetGlobal(VAR(BUILDINGS_DESTROYED), 3);
        SetGlobal(VAR(BUILDINGS_DESTROYED_GOAL), 10);
        // Round rulers and edges, so that every place below reads as a plain number.
        SetGlobal(VAR(RULER_SMALL), 200);
        SetGlobal(VAR(RULER_TINY), 100);
        SetGlobal(VAR(GUI_TOP), 0);
        SetGlobal(VAR(GUI_RIGHT), 1280);
        SetGlobal(VAR(GUI_RULER_FONT_SHADOW), 1);
        // An arbitrary value unlike the fixed outlines 0 and 255, so a caption that takes its
        // outline from this global can be told from one that does not.
        SetGlobal(VAR(FONT_COLOR_OUTLINE), 1234);
        // Each text the HUD shows reads as its own id, so that a wrong id cannot pass for the right one.
        for (int32_t n : {96, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 217, 229})
            SetGlobalAt(VAR(LANG_CURRENT), At(ToIndex(Global(VAR(LANG_DATA))), n), ("T" + std::to_string(n)).c_str());
        m_Hud = Create(Object::obj_gui_hud);
        m_Player = Create(Object::obj_graphics_scale);
        SetGlobal(VAR(ID_PLAYER), m_Player->m_ID);
        // All zero means calm: no rampage, no flash, level 0 and no vertical offset. Tests switch
        // on just the state they are about.
        for (const VariableSlotRecord* v : {&VAR(is_rampaging), &VAR(timer_is_flashing), &VAR(timer_is_hit_meter),
                                            &VAR(meter_is_flashing), &VAR(num_level), &VAR(y_pos_mod2)})
            Set(m_Player, *v, 0);
        Set(m_Player, VAR(has_spawned), 1);
        // The gib spawner the monster's spawn gives it: the HUD's notices are made by the player.
        Run(m_Player, Script::scr_spawn_gibs_init, {1});
        // Health is half gone while the reserve is full, so the meter shows 50 of the health and
        // no warning level or refill comes into play.
        Set(m_Player, VAR(num_health), 50);
        Set(m_Player, VAR(num_health_max), 100);
        Set(m_Player, VAR(num_hp), 100);
        Set(m_Player, VAR(num_hp_max), 100);
        Set(m_Player, VAR(num_critical), 4);
    }
    void Draw(int32_t frames = 1)
    {
        // Calls the draw event directly with the HUD as both self and other. No step runs in
        // between, so a timer that moves across these calls is moved by the drawing itself.
        for (int32_t i = 0; i < frames; ++i) vtl_Object_obj_gui_hud_Draw_64(m_Hud, m_Hud);
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        // Argument 4 of the drawing script is the text. The list keeps draw order, which the tests
        // rely on to tell one text from another.
        for (const Recorded& r : Calls("text")) texts.push_back(r.Text(4));
        return texts;
    }
    // The shake and the tilt answer fixed values: every shake offset is 0.5 x RULER_TINY x 0.03 = 1.5 and every
    // tilt 2 degrees.
    void FixRandom()
    {
        // The answer is fixed but the arguments are still logged, so a test can check the
        // requested range apart from the resulting offset.
        Record(BUILTIN(random_range), "shake", 0.5);
        Record(BUILTIN(irandom_range), "tilt", 2);
    }
    // The player's flash this frame: rampaging with the toggle due, or a fresh hit.
    void Flash(bool rampaging, bool flashing)
    {
        // Each call sets all four variables, so no flash is left over from an earlier case. A
        // rampage is held steady by a toggle timer of 3, and at 0 the next draw flashes. Without a
        // rampage a hit timer of 10 gives the flash.
        Set(m_Player, VAR(is_rampaging), rampaging ? 1 : 0);
        Set(m_Player, VAR(meter_is_flashing), 0);
        Set(m_Player, VAR(timer_is_flashing), rampaging && !flashing ? 3 : 0);
        Set(m_Player, VAR(timer_is_hit_meter), !rampaging && flashing ? 10 : 0);
    }
    static std::string Lang(int32_t n) { return "T" + std::to_string(n); }
    // The texts drawn over the meter: everything between the best score and the building count.
    std::vector<Recorded> OverMeter()
    {
        std::vector<Recorded> all = Calls("text");
        // Guards the iterator arithmetic below: with fewer than four texts, begin + 2 could pass
        // end - 2. Eight texts give the middle four; the two drawn without a player give none.
        if (all.size() < 4) return {};
        return std::vector<Recorded>(all.begin() + 2, all.end() - 2);
    }
    CInstance* m_Hud = nullptr;
    CInstance* m_Player = nullptr;
};

// The meter rectangle in these rulers: centre 640 +- RULER_SMALL, from GUI_BOTTOM - 0.15 x 360 to - 0.1 x 360.
constexpr double kMeterX1 = 440, kMeterY1 = 666, kMeterX2 = 840, kMeterY2 = 684;

TEST_F(Hud, StartsCalmAndDrawsNothingWhileHidden)
{
    EXPECT_EQ(Real(m_Hud, VAR(timer_announcement)), -1000);
    EXPECT_EQ(Real(m_Hud, VAR(timer_showing_warning)), 50);
    // -4 is GameMaker's noone, so no combo text is held at the start.
    EXPECT_EQ(Real(m_Hud, VAR(my_gib_combo)), -4);
    SetGlobal(VAR(SHOW_HUD), 0);
    // An empty reserve makes the check below cover the stage logic as well: a hidden HUD must
    // neither draw nor create obj_ENDGAME.
    Set(m_Player, VAR(num_hp), 0);
    Draw();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Count(Object::obj_ENDGAME), 0);
}

TEST_F(Hud, DrawsScoreMeterAndBuildingCount)
{
    SetGlobal(VAR(GAMEPLAY_SCORE), 1234567);
    Draw();
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "1,234,567");
    // Counted from the back, because the number of captions between the best score and the count
    // depends on the player's state. The count is last but one, before its label.
    EXPECT_EQ(texts[texts.size() - 2], "3/10");
    EXPECT_EQ(Calls("meter").size(), 2u) << "the calm meter is laid twice";
    EXPECT_EQ(Calls("meter")[0].Real(4), 50) << "health while it lasts";
    EXPECT_EQ(Calls("egg").size(), 1u);

    ClearLog();
    // -4 is noone. The score and the best score go along with the meter, which leaves two texts.
    SetGlobal(VAR(ID_PLAYER), -4);
    Draw();
    EXPECT_TRUE(Calls("meter").empty()) << "no player, no meter";
    EXPECT_EQ(Texts().size(), 2u) << "only the building count and its label";
}

// A player id past the 32-bit range, or infinite, names no instance: the HUD does not take itself for the
// player (it has none of the player's variables) and draws only the building count.
TEST_F(Hud, APlayerIdPastThirtyTwoBitsNamesNoInstance)
{
    // The first id is 2^32 plus the HUD's own id, so cutting it to 32 bits would give exactly the
    // HUD. 3e9 lies above the largest int32_t, 2147483647, and infinity has no integer value at
    // all.
    for (double id : {4294967296.0 + m_Hud->m_ID, 3e9, HUGE_VAL})
    {
        SCOPED_TRACE(id);
        SetGlobal(VAR(ID_PLAYER), id);
        ClearLog();
        Draw();
        EXPECT_TRUE(Calls("meter").empty());
        EXPECT_TRUE(Calls("egg").empty());
        EXPECT_EQ(Texts().size(), 2u) << "only the building count and its label";
    }
}

TEST_F(Hud, TheReserveRefillsSlowlyAndItsEndEndsTheStage)
{
    // The refill is tested with no health left, the state in which the meter shows the reserve.
    Set(m_Player, VAR(num_health), 0);
    Set(m_Player, VAR(num_hp), 50);
    Draw();
    // One draw adds 50 * 50 * 0.00001 = 0.025, so the reserve goes from 50 to 50.025.
    EXPECT_DOUBLE_EQ(Real(m_Player, VAR(num_hp)), 50 + 50 * 50 * 0.00001);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    const double before = Real(m_Player, VAR(num_hp));
    Draw();
    EXPECT_EQ(Real(m_Player, VAR(num_hp)), before) << "no refill while paused";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    // 99.5 is less than one below the maximum of 100, so a single draw must land on exactly 100
    // and not creep towards it.
    Set(m_Player, VAR(num_hp), 99.5);
    Draw();
    EXPECT_EQ(Real(m_Player, VAR(num_hp)), 100) << "within one of the maximum snaps to it";

    Set(m_Player, VAR(num_hp), 0);
    // Two draws with the reserve at 0: if the end were created on each draw, the count below would
    // be 2.
    Draw(2);
    EXPECT_EQ(Count(Object::obj_ENDGAME), 1) << "created once";
}

TEST_F(Hud, AWarningLevelIsChosenAfterTheHeldOneAndHeldFiftyFrames)
{
    Set(m_Player, VAR(num_health), 0);
    Set(m_Player, VAR(num_hp), 20);
    // The timer starts at 50 and drops by one each draw. The draw that finds it at 0 chooses a
    // level, so fifty draws leave the level at 0 and the fifty-first picks 3 for a reserve of
    // about 20.
    Draw(50);
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 0) << "the first fifty frames show the caption alone";
    Draw();
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 3);
    EXPECT_EQ(Real(m_Hud, VAR(timer_showing_warning)), 50);
    // A reserve of 80 belongs to level 1, but the held level 3 must stay for fifty more draws
    // before the new value counts.
    Set(m_Player, VAR(num_hp), 80);
    Draw(50);
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 3) << "held";
    Draw();
    EXPECT_EQ(Real(m_Hud, VAR(current_warning)), 1);
    // The level just left is remembered when a new one is chosen.
    EXPECT_EQ(Real(m_Hud, VAR(last_current_warning)), 3);
}

TEST_F(Hud, ANewBestScoreIsAnnouncedOnce)
{
    Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_NEW), 0);
    SetGlobal(VAR(GAMEPLAY_SCORE), 10);
    // Any score would beat an empty table, so this draw shows that a missing best score is not
    // treated as 0.
    Draw();
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_NEW)), 0) << "an empty table has no best to beat";
    Call(BUILTIN(highscore_add), m_pSelf, m_pSelf, {"ANNA", 500});
    SetGlobal(VAR(GAMEPLAY_SCORE), 500);
    Draw();
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_NEW)), 0) << "equal is not better";
    SetGlobal(VAR(GAMEPLAY_SCORE), 501);
    // Taken as a difference, so that text gibs already in the world do not matter. Three draws
    // with the better score must add one gib only, because the flag set by the first draw silences
    // the others.
    const int32_t before = Count(Object::obj_gib_text);
    Draw(3);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_NEW)), 1);
    EXPECT_EQ(Count(Object::obj_gib_text), before + 1);
    EXPECT_NE(Text(m_Player, VAR(highscore_display)).find("ANNA // 500"), std::string::npos);
}

// The best line shows the stored name as the high-score screen shows it: on one line, a "#" as itself, a line
// break as a space and a name wider than the table's column cut to it; the table keeps the name as stored.
TEST_F(Hud, TheBestLineShowsTheStoredNameAsTheHighScoreScreenDoes)
{
    const std::string wide(200, 'W');
    const struct
    {
        std::string stored, shown; // shown empty: cut as the high-score screen cuts it
    } cases[] = {{"Bob#Builder", "Bob\\#Builder"}, {"Ann\nLee", "Ann Lee"}, {"Zed", "Zed"}, {wide, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.substr(0, 12));
        Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
        Call(BUILTIN(highscore_add), m_pSelf, m_pSelf, {c.stored.c_str(), 500});
        std::string shown = c.shown;
        if (shown.empty())
        {
            // The expected cut is not computed here but read from the real high-score screen, so
            // the test fails if the two places cut a name differently.
            CInstance* screen = Create(Object::obj_gui_menu_high_scores);
            CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
            ASSERT_NE(window, nullptr);
            CInstance* s = m_pSelf;
            CInstance* o = m_pSelf;
            // Runs the body once for each label with s set to it. The wide name is found by its
            // window and by text that starts with "WWW", which no other stored name does.
            With(Object::obj_gui_label, s, o,
                 [&]
                 {
                     if (Real(s, VAR(my_parent)) == window->m_ID && Text(s, VAR(my_text)).rfind("WWW", 0) == 0)
                         shown = Text(s, VAR(my_text));
                 });
            ASSERT_FALSE(shown.empty());
            // Without this, a screen that cut nothing would make the comparison below agree on the
            // full 200 characters.
            ASSERT_LT(shown.size(), wide.size()) << "the screen cuts the name to its column";
        }
        ClearLog();
        Draw();
        const std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), 2u);
        // Text 188 reads "T188" here, so the name "Zed" must give "T188Zed // 500".
        EXPECT_EQ(texts[1], Lang(188) + shown + " // 500") << "the score, then the best line";
        EXPECT_EQ(Text(m_Player, VAR(highscore_display)), texts[1]);
        const Value stored = Builtin("highscore_name", {1});
        EXPECT_EQ(std::string(stored.Text() != nullptr ? stored.Text() : ""), c.stored) << "the table keeps it";
    }
}

TEST_F(Hud, TheMeterTakesTheLookOfItsCase)
{
    FixRandom();
    const struct
    {
        const char* name;
        bool rampaging, flashing;
        double health, hp;
        double offset;     // added to every corner
        bool reserve;      // the reserve is shown instead of the health
        // GameMaker colours keep red in the lowest byte: 255 is pure red, 65535 yellow and
        // 16777215 white. The five values are the meter's arguments 6 to 10.
        double colours[5]; // background, 100 %, above 50 %, above 20 %, 20 % and below
        // How often the meter is laid in one draw: once while rampaging, twice otherwise.
        size_t times;
    } cases[] = {
        {"rampaging, flashing", true, true, 50, 100, 3, false, {255, 16777215, 16777215, 16777215, 16777215}, 1},
        {"rampaging, steady", true, false, 50, 100, 0, false, {255, 65535, 65535, 65535, 65535}, 1},
        {"hit, full", false, true, 50, 100, 1.5, false, {255, 255, 255, 255, 255}, 2},
        {"hit, draining", false, true, 0, 50, 1.5, true, {0, 255, 255, 255, 255}, 2},
        {"calm, full", false, false, 50, 100, 0, false, {128, 16777215, 65535, 4235519, 255}, 2},
        {"calm, no health but a full reserve", false, false, 0, 100, 0, false, {128, 16777215, 65535, 4235519, 255}, 2},
        {"calm, draining", false, false, 0, 50, 0, true, {0, 128, 128, 128, 128}, 2},
    };
    // Set apart from the reserve's maximum of 100, so argument 5 tells which of the two the meter
    // was given. The reserve takes over only when health is 0 and the reserve is not full: health
    // 0 with a reserve of 100 still shows 0 of 80.
    Set(m_Player, VAR(num_health_max), 80);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Flash(c.rampaging, c.flashing);
        Set(m_Player, VAR(num_health), c.health);
        Set(m_Player, VAR(num_hp), c.hp);
        ClearLog();
        Draw();
        const std::vector<Recorded> meters = Calls("meter");
        ASSERT_EQ(meters.size(), c.times);
        const Recorded& m = meters[0];
        EXPECT_DOUBLE_EQ(m.Real(0), kMeterX1 + c.offset);
        EXPECT_DOUBLE_EQ(m.Real(1), kMeterY1 + c.offset);
        EXPECT_DOUBLE_EQ(m.Real(2), kMeterX2 + c.offset);
        EXPECT_DOUBLE_EQ(m.Real(3), kMeterY2 + c.offset);
        EXPECT_EQ(m.Real(4), c.reserve ? c.hp : c.health);
        EXPECT_EQ(m.Real(5), c.reserve ? 100 : 80);
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(m.Real(6 + k), c.colours[k]) << "colour " << k;
        // Repeated layers must match the first in every argument. A fresh shake per layer would
        // pull them apart while flashing.
        for (const Recorded& again : meters)
            for (size_t k = 0; k < m.arguments.size(); ++k)
                EXPECT_EQ(again.Real(k), m.Real(k));
        const std::vector<Recorded> shakes = Calls("shake");
        if (!c.flashing)
        {
            // A steady meter must not ask for a random offset at all; an offset that merely came
            // out as 0 would not be enough.
            EXPECT_TRUE(shakes.empty());
            continue;
        }
        ASSERT_EQ(shakes.size(), 6u) << "four corners, then the caption's two offsets";
        for (size_t k = 0; k < 6; ++k)
        {
            // The corners ask for -2 to 2 and the caption for -1 to 1. The fixed answer hides that
            // difference in the offsets, so it is checked in the arguments.
            const double reach = k < 4 ? 2 : 1;
            EXPECT_EQ(shakes[k].Real(0), -reach);
            EXPECT_EQ(shakes[k].Real(1), reach);
        }
    }
}

TEST_F(Hud, ScoreBestScoreAndBuildingCountStandInTheirPlaces)
{
    Record(BUILTIN(draw_set_blend_mode), "blend");
    // Every width reads 40, which puts the label at 1280 - 40 * 1.1 = 1236.
    Record(BUILTIN(string_width), "width", 40);
    Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    Call(BUILTIN(highscore_add), m_pSelf, m_pSelf, {"ANNA", 500});
    // The score beats the stored 500, so the notice is marked as already given to keep the
    // announcement out of this draw.
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_NEW), 1);
    // The fraction shows the rounding: 1234.2 is displayed as "1,235", rounded up.
    SetGlobal(VAR(GAMEPLAY_SCORE), 1234.2);
    // A critical count of 5 has no caption, which leaves just the four texts compared below.
    Set(m_Player, VAR(num_critical), 5);
    Draw();
    const std::vector<Recorded> texts = Calls("text");
    ASSERT_EQ(texts.size(), 4u) << "score, best score, count and its label";
    const struct
    {
        const char* row;
        // h and v are GameMaker's alignments: 1 is centre or middle, 2 is right or bottom. The
        // count is right-aligned at 1279, the right edge 1280 less the shadow of 1.
        double x, y, h, v;
        std::string text;
        double alpha;
        const char* font;
    } rows[] = {
        {"score", 640, 630, 1, 2, "1,235", 1, "FONT_DEFAULT_MEDIUM"},
        {"best score", 640, 716.4, 1, 2, Lang(188) + "ANNA // 500", 0.5, "FONT_DEFAULT_SMALL"},
        {"count", 1279, 18, 2, 1, "3/10", 1, "FONT_DEFAULT_MEDIUM"},
        {"count label", 1280 - 40 * 1.1, 25, 2, 1, Lang(217), 1, "FONT_DEFAULT_SMALL"},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(rows[i].row);
        const Recorded& t = texts[i];
        EXPECT_DOUBLE_EQ(t.Real(0), rows[i].x);
        EXPECT_DOUBLE_EQ(t.Real(1), rows[i].y);
        EXPECT_EQ(t.Real(2), rows[i].h);
        EXPECT_EQ(t.Real(3), rows[i].v);
        EXPECT_EQ(t.Text(4), rows[i].text);
        EXPECT_EQ(t.Real(5), 65535) << "yellow";
        EXPECT_EQ(t.Real(6), rows[i].alpha);
        EXPECT_EQ(t.Real(7), 1) << "the font shadow";
        EXPECT_EQ(t.Real(8), 0) << "black outline";
        EXPECT_EQ(t.Text(9), rows[i].font);
        EXPECT_EQ(t.Real(10), 1);
        EXPECT_EQ(t.Real(11), 1);
        EXPECT_EQ(t.Real(12), 0);
        EXPECT_EQ(t.Real(13), -1);
    }
    // The best name is measured against its column before; the count is measured last.
    ASSERT_FALSE(Calls("width").empty());
    EXPECT_EQ(Calls("width").back().Text(0), "3/10") << "the label steps left of the count's own width";

    // The best score alone is added in; the blend mode is normal again before the meter and the count.
    std::vector<std::string> order;
    // The blend mode's argument becomes part of its name, so one list shows where adding starts
    // and ends among the texts and meters. Other recorded calls are left out.
    for (const Recorded& r : Log())
        if (r.name == "blend" || r.name == "text" || r.name == "meter")
            order.push_back(r.name == "blend" ? "blend " + std::to_string(static_cast<int>(r.Real(0))) : r.name);
    const std::vector<std::string> expected = {"text",  "blend 1", "text", "blend 0", "meter",
                                               "meter", "blend 0", "text", "text"};
    EXPECT_EQ(order, expected);
}

TEST_F(Hud, EachWarningLevelShowsItsCaptionHeadlineAndSecondLine)
{
    FixRandom();
    Set(m_Player, VAR(num_health), 0);
    Set(m_Player, VAR(y_pos_mod2), 60);
    const struct
    {
        // 75, 50 and 20 are edges that belong to levels 1, 2 and 3. The reserve of 0.5 is nearly
        // empty but not 0, so the stage does not end.
        double hp;
        bool flashing;
        int32_t level, caption, second;
        double headlineRow, secondRow, colour, scale;
    } cases[] = {
        {80, false, 1, 182, 183, -1, -0.65, 255, 1},         {75, false, 1, 182, 183, -1, -0.65, 255, 1},
        {60, true, 2, 184, 185, -0.75, -0.25, 4235519, 1.5}, {50, false, 2, 184, 185, -0.75, -0.25, 4235519, 1.5},
        {20, false, 3, 186, 187, -0.75, -0.1, 65535, 2},     {0.5, true, 3, 186, 187, -0.75, -0.1, 65535, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hp);
        Flash(false, c.flashing);
        Set(m_Player, VAR(num_hp), c.hp);
        // With the timer at 0 the next draw chooses a level at once, instead of after fifty
        // frames.
        Set(m_Hud, VAR(timer_showing_warning), 0);
        Set(m_Hud, VAR(y_pos_mod3), -200);
        ClearLog();
        Draw();
        EXPECT_EQ(Real(m_Hud, VAR(current_warning)), c.level);
        EXPECT_EQ(Real(m_Hud, VAR(timer_showing_warning)), 50);
        const std::vector<Recorded> texts = OverMeter();
        // The choosing draw shows text 182 first and then the new level's own caption. For level 1
        // both are 182, so that text appears twice in the same place.
        ASSERT_EQ(texts.size(), 4u) << "the choosing caption, the level's caption, headline and second line";
        const double shake = c.flashing ? 1.5 : 0;
        for (size_t k = 0; k < 2; ++k)
        {
            const Recorded& caption = texts[k];
            EXPECT_EQ(caption.Text(4), Lang(k == 0 ? 182 : c.caption));
            EXPECT_DOUBLE_EQ(caption.Real(0), 640 + shake);
            EXPECT_DOUBLE_EQ(caption.Real(1), kMeterY1 + shake);
            EXPECT_EQ(caption.Real(2), 1);
            EXPECT_EQ(caption.Real(3), 2);
            // A flash swaps the colours: black text with a red outline instead of red text with a
            // black one.
            EXPECT_EQ(caption.Real(5), c.flashing ? 0 : 255);
            EXPECT_EQ(caption.Real(8), c.flashing ? 255 : 0);
            EXPECT_EQ(caption.Text(9), "FONT_DEFAULT_MEDIUM");
            EXPECT_EQ(caption.Real(10), 1);
            EXPECT_DOUBLE_EQ(caption.Real(12), shake * 0.5);
        }
        // Offsets: y_pos_mod 0 + y_pos_mod2 60 + the HUD's y_pos_mod3 -200.
        const struct
        {
            const Recorded& r;
            int32_t text;
            double row;
            const char* font;
        } lines[] = {{texts[2], c.caption, c.headlineRow, "FONT_DEFAULT_LARGE"},
                     {texts[3], c.second, c.secondRow, "FONT_DEFAULT_MEDIUM"}};
        for (const auto& l : lines)
        {
            EXPECT_EQ(l.r.Text(4), Lang(l.text));
            EXPECT_DOUBLE_EQ(l.r.Real(0), 640);
            // For a reserve of 80 the headline stands at 360 - 1 * 200 + 60 - 200 = 20. Distinct
            // offsets show that each of them is added.
            EXPECT_DOUBLE_EQ(l.r.Real(1), 360 + l.row * 200 + 60 - 200);
            EXPECT_EQ(l.r.Real(2), 1);
            EXPECT_EQ(l.r.Real(3), 1);
            EXPECT_EQ(l.r.Real(5), c.colour);
            EXPECT_EQ(l.r.Real(8), 0);
            EXPECT_EQ(l.r.Text(9), l.font);
            EXPECT_EQ(l.r.Real(10), c.scale);
            EXPECT_EQ(l.r.Real(11), c.scale);
            EXPECT_EQ(l.r.Real(12), 2) << "the tilt";
        }
        for (const Recorded& tilt : Calls("tilt"))
        {
            EXPECT_EQ(tilt.Real(0), -3);
            EXPECT_EQ(tilt.Real(1), 3);
        }
        EXPECT_EQ(Calls("tilt").size(), 2u) << "one tilt for each line";

        // While held, the level's texts are drawn without the choosing caption.
        ClearLog();
        // Drawn again without resetting the timer, which goes from 50 to 49, so the level is held
        // and not chosen anew.
        Draw();
        EXPECT_EQ(Real(m_Hud, VAR(timer_showing_warning)), 49);
        const std::vector<Recorded> held = OverMeter();
        ASSERT_EQ(held.size(), 3u);
        EXPECT_EQ(held[0].Text(4), Lang(c.caption));
    }
}

TEST_F(Hud, AFullReserveShowsTheCaptionOfTheCriticalCountOrTheLevel)
{
    FixRandom();
    constexpr double kNone = -1;
    const double outline = 1234; // FONT_COLOR_OUTLINE
    const struct
    {
        // The level counts only while the critical count is 4: below 2 gives text 177, from 2
        // gives 178, 6.99 still gives 179, and 7 or more, even infinity, gives 180. A negative
        // level has no caption. A count of 4.5 acts as 4, while 5 and -1 show nothing.
        double critical, level;
        bool rampaging, flashing;
        double text; // kNone: no caption
        double colour, outlineColour, angle;
        double second; // the second line's text, kNone without headlines
        double lineColour, scale;
    } cases[] = {
        {4, 0, true, true, 181, 65535, 255, 1.5 * 0.25, kNone, 0, 0},
        {4, 0, true, false, 181, 16777215, 255, 0, kNone, 0, 0},
        {4, 1.99, false, true, 177, 255, 0, 1.5 * 0.5, kNone, 0, 0},
        {4, 1.99, false, false, 177, 0, 255, 0, kNone, 0, 0},
        {4, 2, false, true, 178, 0, 255, 1.5 * 0.5, kNone, 0, 0},
        {4, 2, false, false, 178, 65535, 255, 0, kNone, 0, 0},
        {4, 6.99, false, false, 179, 4235519, outline, 0, kNone, 0, 0},
        {4, 7, false, false, 180, 65535, outline, 0, kNone, 0, 0},
        {4, 12, false, true, 180, 0, 255, 1.5 * 0.5, kNone, 0, 0},
        {4, std::numeric_limits<double>::infinity(), false, false, 180, 65535, outline, 0, kNone, 0, 0},
        {4, -1, false, false, kNone, 0, 0, 0, kNone, 0, 0},
        {4.5, 0, false, false, 177, 0, 255, 0, kNone, 0, 0},
        {3, 0, false, false, 182, 255, 0, 0, 183, 255, 1},
        {2, 0, false, false, 184, 4235519, 0, 0, 185, 4235519, 1.5},
        {2, 0, false, true, 184, 0, 255, 1.5 * 0.25, 185, 4235519, 1.5},
        {1, 0, false, false, 186, 65535, 0, 0, 187, 65535, 2},
        {5, 0, false, false, kNone, 0, 0, 0, kNone, 0, 0},
        {-1, 0, false, false, kNone, 0, 0, 0, kNone, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "critical " << c.critical << ", level " << c.level
                                        << (c.rampaging ? ", rampaging" : "") << (c.flashing ? ", flashing" : ""));
        // Set before every draw, since the flash decides the colours, the shake and the angle of
        // the caption.
        Flash(c.rampaging, c.flashing);
        Set(m_Player, VAR(num_critical), c.critical);
        Set(m_Player, VAR(num_level), c.level);
        ClearLog();
        Draw();
        const std::vector<Recorded> texts = OverMeter();
        if (c.text == kNone)
        {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        // Counts 3, 2 and 1 add a headline and a second line to the caption. The others that have
        // a caption show it alone.
        ASSERT_EQ(texts.size(), c.second == kNone ? 1u : 3u);
        const double shake = c.flashing ? 1.5 : 0;
        const Recorded& caption = texts[0];
        EXPECT_EQ(caption.Text(4), Lang(static_cast<int32_t>(c.text)));
        EXPECT_DOUBLE_EQ(caption.Real(0), 640 + shake);
        EXPECT_DOUBLE_EQ(caption.Real(1), kMeterY1 + shake);
        EXPECT_EQ(caption.Real(5), c.colour);
        EXPECT_EQ(caption.Real(8), c.outlineColour);
        EXPECT_DOUBLE_EQ(caption.Real(12), c.angle);
        EXPECT_EQ(caption.Text(9), "FONT_DEFAULT_MEDIUM");
        if (c.second == kNone) continue;
        // Headlines here are offset by y_pos_mod alone.
        EXPECT_EQ(texts[1].Text(4), caption.Text(4));
        EXPECT_EQ(texts[2].Text(4), Lang(static_cast<int32_t>(c.second)));
        for (size_t k = 1; k < 3; ++k)
        {
            EXPECT_EQ(texts[k].Real(5), c.lineColour);
            EXPECT_EQ(texts[k].Real(10), c.scale);
        }
        // The rows match the warning levels: a count of 3 puts the headline at 360 - 200 = 160,
        // counts 2 and 1 at 360 - 150 = 210.
        const double headlineRow = c.critical == 3 ? -1 : -0.75;
        EXPECT_DOUBLE_EQ(texts[1].Real(1), 360 + headlineRow * 200);
    }

    // No critical count left: the closing line, still and unshaken, in the caption's place.
    Flash(false, true);
    // The hit flash set just before would shake and turn an ordinary caption, so the plain
    // position and angle 0 below show that the closing line ignores it.
    Set(m_Player, VAR(num_critical), 0);
    ClearLog();
    Draw();
    const std::vector<Recorded> closing = OverMeter();
    ASSERT_EQ(closing.size(), 1u);
    const Recorded& last = closing[0];
    EXPECT_EQ(last.Text(4), Lang(229));
    EXPECT_DOUBLE_EQ(last.Real(0), 640);
    EXPECT_DOUBLE_EQ(last.Real(1), kMeterY1);
    EXPECT_EQ(last.Real(5), 0);
    EXPECT_EQ(last.Real(8), 255);
    EXPECT_EQ(last.Real(12), 0);
}

TEST_F(Hud, ItsStepRunsTheComboThenTheAnnouncementsUnlessPaused)
{
    RecordScript(Script::scr_combo_update, "combo");
    RecordScript(Script::scr_gib_warning_destroy, "release");
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    vtl_Object_obj_gui_hud_Step_0(m_Hud, m_Hud);
    EXPECT_TRUE(Log().empty());
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    vtl_Object_obj_gui_hud_Step_0(m_Hud, m_Hud);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].name, "combo");
    EXPECT_EQ(Log()[1].name, "release");
    // The combo script must run on the HUD itself, not on the player.
    EXPECT_EQ(Log()[0].self, m_Hud->m_ID);
}

// The building count and its label as they reach the screen, at each graphics scale: the drawing script
// scales every text by the class's GUI scale, and the label keeps to the count's drawn width.
class HudScales : public MenuWorld
{
};

TEST_F(HudScales, TheBuildingLabelStandsJustLeftOfTheCountAtEveryGraphicsScale)
{
    SetGlobal(VAR(SHOW_HUD), 1);
    SetGlobal(VAR(BUILDINGS_DESTROYED), 3);
    SetGlobal(VAR(BUILDINGS_DESTROYED_GOAL), 10);
    // With no player the score, the best score and the captions stay away, so the count and its
    // label are the only yellow texts left to find.
    SetGlobal(VAR(ID_PLAYER), -4);
    // Recorded at the builtin, so the drawing script really runs and its scaling can be read from
    // the arguments.
    Record(BUILTIN(draw_text_ext_transformed_colour), "draw");
    CInstance* hud = Create(Object::obj_gui_hud);
    for (double type : {15.0, 25.0, 50.0, 100.0})
    {
        SCOPED_TRACE(type);
        SetGlobal(VAR(ASSET_TYPE), type);
        // Has to follow the new ASSET_TYPE, from which it works out the scale used by the next
        // draw.
        Run(m_pSelf, Script::scr_asset_types_init, {});
        ClearLog();
        vtl_Object_obj_gui_hud_Draw_64(hud, hud);
        // The yellow texts are the count and its label; their black outline copies come before each.
        std::vector<Recorded> yellow;
        for (const Recorded& r : Calls("draw"))
            if (r.Real(8) == 65535) yellow.push_back(r);
        ASSERT_EQ(yellow.size(), 2u);
        ASSERT_EQ(yellow[0].Text(2), "3/10");
        // string_width measures in the current font, and the draw ended with the label's small
        // one. The count's medium font must be set again before measuring.
        Call(BUILTIN(draw_set_font), m_pSelf, m_pSelf, {Run(m_pSelf, Script::scr_font_scale, {"FONT_DEFAULT_MEDIUM"})});
        const double drawn = Call(BUILTIN(string_width), m_pSelf, m_pSelf, {"3/10"}).Real() * yellow[0].Real(5);
        // Both texts are right-aligned: the count's left edge is its x less its drawn width, and
        // the label's x is its right edge.
        const double countLeft = yellow[0].Real(0) - drawn, labelRight = yellow[1].Real(0);
        EXPECT_LT(labelRight, countLeft) << "the label does not run into the count";
        // Relative to the count's width, so one limit fits all scales. With a width of 40 and a
        // shadow of 1, the count starts at 1239 and the label ends at 1236: a gap of 3, well under
        // 10.
        EXPECT_LT(countLeft - labelRight, drawn * 0.25) << "nor stand apart from it";
    }
}
