// The stage's other displays in a loaded game: the stage clock and its extensions, the entity health bars, the
// ending banner's pages, the text box and the message panels.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Checks the stage clock, the entity health bars, the ending banner, the text box and the message
// panels, both by what they keep in their variables and by what they draw. The event functions
// declared here are called directly when a single Step or Draw has to be seen alone; Frame is used
// where several objects must work together over time. Drawing calls and scripts are recorded, and
// ClearLog separates one case from the next. Rulers and GUI edges are set to round numbers before
// the objects that use them are created or drawn, so the expected positions can be worked out by
// hand.
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_timer_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_timer_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_meters_Draw_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_meters_OLD_Draw_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_meters_ABOVE_Draw_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_ending_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_ending_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_message_warning_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_message_warning_bg_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_message_bg_Draw_64);

class StageDisplay : public MenuWorld
{
protected:
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked
    // about here before the globals are touched. The three flags are cleared because pause, game
    // over or a rampage would each hold the clock still.
    void SetUp() override
    {
        MenuWorld::SetUp();
        if (HasFatalFailure()) return;
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    }
};

// The clock starts at 30 with its step counter at 60. Sixty steps bring the counter to 0, and the
// step that finds it at 0 takes one unit, so a unit lasts 61 steps.
TEST_F(StageDisplay, TheClockCountsSixtyOneStepsAUnitAndTakesExtensions)
{
    RecordScript(Script::scr_create_gib_text, "announce");
    CInstance* timer = Create(Object::obj_gui_timer);
    auto step = [&](int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) vtl_Object_obj_gui_timer_Step_0(timer, timer);
    };
    step(60);
    EXPECT_EQ(Real(timer, VAR(timer_current)), 30);
    step(1);
    EXPECT_EQ(Real(timer, VAR(timer_current)), 29);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    // 200 steps would take three units if the rampage did not hold the count.
    step(200);
    EXPECT_EQ(Real(timer, VAR(timer_current)), 29) << "a rampage stops the clock";
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);

    const struct
    {
        // An extension is the clock's new time and not an amount to add: at 29, a request for 25
        // gives 25. The result is held to 30, so 45 gives 30, and reaching that limit changes the
        // announcement.
        double extension, after;
        const char* text;
    } cases[] = {{25, 25, "TIME EXTEND!"}, {30, 30, "TIME MAXED!"}, {45, 30, "TIME MAXED!"}};
    for (const auto& c : cases)
    {
        ClearLog();
        Set(timer, VAR(timer_extended), c.extension);
        // Keeps the counter well away from 0, so that the step under test does not also end a unit
        // and take one from the result.
        Set(timer, VAR(timer_second), 10);
        step(1);
        EXPECT_EQ(Real(timer, VAR(timer_current)), c.after);
        EXPECT_EQ(Real(timer, VAR(timer_extended)), 0);
        ASSERT_EQ(Calls("announce").size(), 1u);
        EXPECT_EQ(Calls("announce")[0].Text(7), c.text);
    }
    ClearLog();
    // A request below one is neither taken nor cleared nor announced; the clock keeps the 30 of
    // the last case.
    Set(timer, VAR(timer_extended), 0.5);
    step(1);
    EXPECT_TRUE(Calls("announce").empty());
    EXPECT_EQ(Real(timer, VAR(timer_extended)), 0.5) << "too small a request stays pending";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Set(timer, VAR(timer_extended), 20);
    step(1);
    EXPECT_EQ(Real(timer, VAR(timer_current)), 30) << "paused, nothing is taken";
}

TEST_F(StageDisplay, TheClockAnnouncesInItsCornerAndFreezesAtTheEndOfTheStage)
{
    SetGlobal(VAR(GUI_LEFT), 10);
    SetGlobal(VAR(RULER_TINY), 100);
    // Any live instance will do here. It is what the recorded script returns, so the depth and
    // state that the clock gives its new text can be read from it.
    CInstance* notice = Create(Object::obj_graphics_scale);
    RecordScript(Script::scr_create_gib_text, "announce", notice->m_ID);
    CInstance* timer = Create(Object::obj_gui_timer);
    // The rampage stops the count during this step, so the clock shows exactly 20 and its counter
    // is still 60.
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    Set(timer, VAR(timer_extended), 20);
    vtl_Object_obj_gui_timer_Step_0(timer, timer);
    EXPECT_EQ(Real(timer, VAR(timer_current)), 20) << "a rampage stops the count, not the extensions";
    EXPECT_EQ(Real(timer, VAR(timer_second)), 60);
    const std::vector<Recorded> announced = Calls("announce");
    ASSERT_EQ(announced.size(), 1u);
    const Recorded& a = announced[0];
    // The text stands at 138, which is 128 right of the GUI's left edge at 10, and at 590, which
    // is 130 above 720.
    const double expected[] = {10 + 128, 720 - 130, 0.8, 0.8, 0, double(Object::obj_gib_text), 1};
    for (size_t k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(a.Real(k), expected[k]) << "argument " << k;
    EXPECT_EQ(a.Text(7), "TIME EXTEND!");
    EXPECT_EQ(a.Text(8), "FONT_DEFAULT_MEDIUM");
    const double rest[] = {1, 1, -1, -1, 65535, 0, 0};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(a.Real(9 + k), rest[k]) << "argument " << 9 + k;
    EXPECT_EQ(Real(notice, VAR(depth)), -9995);
    EXPECT_EQ(Text(notice, VAR(fsm_state)), "SPAWN TIMER [INI]");

    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Set(timer, VAR(timer_extended), 25);
    // Both an extension and the end of a unit are now due, so a clock that moved at all after the
    // game is over would show it.
    Set(timer, VAR(timer_second), 0);
    vtl_Object_obj_gui_timer_Step_0(timer, timer);
    EXPECT_EQ(Real(timer, VAR(timer_current)), 20) << "the stage is over: nothing moves";
    EXPECT_EQ(Real(timer, VAR(timer_extended)), 25);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
    // The extension is taken first, 20 to 25, and then the unit that was due ends, 25 to 24, which
    // starts the counter at 60 again. In the other order the result would be 25.
    vtl_Object_obj_gui_timer_Step_0(timer, timer);
    EXPECT_EQ(Real(timer, VAR(timer_current)), 24) << "the extension, then the unit's end, in one step";
    EXPECT_EQ(Real(timer, VAR(timer_second)), 60);
}

TEST_F(StageDisplay, TheClockIsYellowAboveTenAndRedAndShakingFromTenDown)
{
    SetGlobal(VAR(GUI_LEFT), 10);
    SetGlobal(VAR(RULER_TINY), 100);
    RecordScript(Script::scr_draw_text_exe, "text");
    // Every random draw returns 3 whatever its bounds, so a shaking clock moves by a known amount
    // and the bounds can be checked from the log.
    Record(BUILTIN(irandom_range), "shake", 3);
    CInstance* timer = Create(Object::obj_gui_timer);
    Set(timer, VAR(image_alpha), 0.75);
    const struct
    {
        // The amplitude is what the clock leaves in timer_current_reverse. The values for 9, 5 and
        // 2 fit (10 - current) * current / 5, for example 1 * 9 / 5 = 1.8, while 1 has a larger
        // shake of 12. The bound is the whole part of the amplitude, so 1.8 draws from -1 to 1.
        double current, amplitude;
        int32_t bound;  // of each shake draw; -1 when the clock does not shake
    } cases[] = {{30, 0, -1}, {11, 0, -1}, {10.5, 0, -1}, {10, 0, 0}, {9, 1.8, 1},
                 {5, 5, 5},   {2, 3.2, 3}, {1, 12, 12},   {0, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        Set(timer, VAR(timer_current), c.current);
        ClearLog();
        vtl_Object_obj_gui_timer_Draw_64(timer, timer);
        const std::vector<Recorded> texts = Calls("text");
        ASSERT_EQ(texts.size(), 1u) << "one master controller, one clock";
        const Recorded& t = texts[0];
        const bool shakes = c.bound >= 0;
        // At exactly 10 and at 0 the bounds are both 0, but the draws are still made and the
        // recorder still answers 3, so these cases move as well.
        const double moved = shakes ? 3 : 0;
        EXPECT_EQ(t.Real(0), 140 + moved);
        EXPECT_EQ(t.Real(1), 650 + moved);
        EXPECT_EQ(t.Real(2), 1);
        EXPECT_EQ(t.Real(3), 1);
        EXPECT_EQ(t.Real(4), c.current);
        // 255 is red and 65535 yellow. The change comes at 10 itself: 10.5 is still yellow and
        // steady.
        EXPECT_EQ(t.Real(5), shakes ? 255 : 65535);
        EXPECT_EQ(t.Real(6), 0.75);
        EXPECT_EQ(t.Real(7), 1);
        EXPECT_EQ(t.Real(8), 0);
        EXPECT_EQ(t.Text(9), "FONT_COMBO_HUGE");
        EXPECT_EQ(t.Real(10), 0.5);
        EXPECT_EQ(t.Real(11), 0.5);
        EXPECT_EQ(t.Real(12), moved) << "the tilt";
        EXPECT_EQ(t.Real(13), -1);
        const std::vector<Recorded> draws = Calls("shake");
        ASSERT_EQ(draws.size(), shakes ? 3u : 0u) << "x, y and the tilt";
        for (const Recorded& d : draws)
        {
            EXPECT_EQ(d.Real(0), -c.bound);
            EXPECT_EQ(d.Real(1), c.bound);
        }
        if (shakes)
        {
            // The amplitude is compared only for a clock that shakes, as the steady cases make no
            // use of it.
            EXPECT_DOUBLE_EQ(Real(timer, VAR(timer_current_reverse)), c.amplitude);
        }
    }
}

TEST_F(StageDisplay, HealthBarsShowForHurtEntitiesOnly)
{
    RecordScript(Script::scr_draw_meter_exe, "meter");
    SetGlobal(VAR(SHOW_HUD), 1);
    CInstance* meters = Create(Object::obj_gui_meters);
    const struct
    {
        int32_t object;
        // A bar needs a loss to show, so 10 of 10 has none. A maximum of 1 has none either, even
        // at a health of 0.5, and a dying entity loses its bar whatever health is left.
        double health, max;
        const char* state;
        bool bar;
    } cases[] = {{Object::obj_knight_001, 5, 10, "IDLE", true},
                 {Object::obj_knight_001, 10, 10, "IDLE", false},
                 {Object::obj_knight_001, 0.5, 1, "IDLE", false},
                 {Object::obj_knight_001, 5, 10, "DIE [EXE]", false},
                 {Object::obj_house_001, 5, 10, "IDLE", true}};
    for (const auto& c : cases)
    {
        CInstance* entity = Create(c.object, 500, 400);
        Set(entity, VAR(has_health), 1);
        Set(entity, VAR(num_health), c.health);
        Set(entity, VAR(num_health_max), c.max);
        Set(entity, VAR(fsm_state), c.state);
        ClearLog();
        vtl_Object_obj_gui_meters_Draw_0(meters, meters);
        size_t bars = 0;
        // The event draws for every entity with health, so just the calls made as this entity are
        // counted.
        for (const Recorded& r : Calls("meter"))
            if (r.self == entity->m_ID) ++bars;
        EXPECT_EQ(bars, c.bar ? 1u : 0u) << c.object << " " << c.health << "/" << c.max << " " << c.state;
        if (c.object == Object::obj_house_001)
        {
            // The draw event writes width_mod on the entity itself; a house gets 3.
            EXPECT_EQ(Real(entity, VAR(width_mod)), 3);
        }
        // Each entity is removed before the next is made, so that they never stand together at the
        // same place.
        Call(BUILTIN(instance_destroy), entity, entity);
    }
    SetGlobal(VAR(SHOW_HUD), 0);
    ClearLog();
    vtl_Object_obj_gui_meters_Draw_0(meters, meters);
    EXPECT_TRUE(Calls("meter").empty());
}

TEST_F(StageDisplay, AHealthFlagPastThirtyTwoBitsIsStillHealth)
{
    RecordScript(Script::scr_draw_meter_exe, "meter");
    SetGlobal(VAR(SHOW_HUD), 1);
    CInstance* meters = Create(Object::obj_gui_meters);
    const struct
    {
        // 2147483648 is one more than a signed 32-bit integer can hold, and the low 32 bits of
        // 4294967297 are just 1. A check that first cast the number down could lose such values.
        // An infinite flag counts as health too, while 0.99 has a whole part of 0, and a negative
        // or NaN flag counts as none.
        double hasHealth;
        bool bar;
    } cases[] = {{2147483648.0, true}, {4294967297.0, true}, {1e300, true}, {HUGE_VAL, true},
                 {1, true},            {0.99, false},        {-1e300, false}, {NAN, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hasHealth);
        CInstance* knight = Create(Object::obj_knight_001, 500, 400);
        Set(knight, VAR(has_health), c.hasHealth);
        Set(knight, VAR(num_health), 5);
        Set(knight, VAR(num_health_max), 10);
        Set(knight, VAR(fsm_state), "IDLE");
        ClearLog();
        vtl_Object_obj_gui_meters_Draw_0(meters, meters);
        EXPECT_EQ(Calls("meter").size(), c.bar ? 1u : 0u) << "the whole part of has_health above 0 is health";
        Call(BUILTIN(instance_destroy), knight, knight);
    }
}

TEST_F(StageDisplay, HealthBarsStandOverTheirEntityOrUnderTheGroundInTheFiveColours)
{
    RecordScript(Script::scr_draw_meter_exe, "meter");
    SetGlobal(VAR(SHOW_HUD), 1);
    SetGlobal(VAR(RULER_TINY), 100);
    SetGlobal(VAR(ROOM_GROUND), 600);
    CInstance* meters = Create(Object::obj_gui_meters);
    const double background = Call(BUILTIN(make_colour_rgb), m_pSelf, m_pSelf, {29, 49, 79}).Real();
    const struct
    {
        int32_t object;
        double xscale, hasHealth, health;
        // Tells the two layouts apart: a building's bar lies under the ground line, the others
        // above their entity's head.
        bool ground;
        // Divides the width of a ground bar and is 0 where it is not used. With a sprite 100 wide,
        // the house's 3 gives 10 to each side and the turret's 5 gives 6.
        double widthMod;
    } cases[] = {{Object::obj_knight_001, 1, 1, 5, false, 0},  {Object::obj_knight_001, -1, 1, 5, false, 0},
                 {Object::obj_knight_001, 1, 0.9, 5, false, 0}, {Object::obj_egg_001, 1, 1, 10, false, 0},
                 {Object::obj_baby_001, 1, 1, 10, false, 0},   {Object::obj_house_001, 1, 1, 5, true, 3},
                 {Object::obj_barracks_001, 1, 1, 5, true, 2}, {Object::obj_tower_001, 1, 1, 5, true, 1},
                 {Object::obj_turret_001, 1, 1, 5, true, 5},   {Object::obj_wall_001, 1, 1, 5, true, 1},
                 {Object::obj_floorspike_001, 1, 1, 5, true, 1}};
    // The egg and the baby are at 10 of 10 and still expect a bar, unlike the unhurt knight in the
    // test of hurt entities.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.object << " x scale " << c.xscale << " has_health " << c.hasHealth);
        CInstance* entity = Create(c.object, 500, 400);
        // All the cases share one sprite, so that the sizes come from the same picture and are not
        // zero.
        Set(entity, VAR(sprite_index), SpriteIndex("spr_meat_001"));
        Set(entity, VAR(image_xscale), c.xscale);
        Set(entity, VAR(has_health), c.hasHealth);
        Set(entity, VAR(num_health), c.health);
        Set(entity, VAR(num_health_max), 10);
        Set(entity, VAR(fsm_state), "IDLE");
        ClearLog();
        vtl_Object_obj_gui_meters_Draw_0(meters, meters);
        std::vector<Recorded> bars;
        for (const Recorded& r : Calls("meter"))
            if (r.self == entity->m_ID) bars.push_back(r);
        // The size is read before the entity is destroyed. A mirrored entity has a negative
        // sprite_width, and its bar must still run from left to right, hence the absolute value.
        const double width = std::fabs(Real(entity, VAR(sprite_width))), height = Real(entity, VAR(sprite_height));
        Call(BUILTIN(instance_destroy), entity, entity);
        if (c.hasHealth < 1 && c.object == Object::obj_knight_001)
        {
            EXPECT_TRUE(bars.empty()) << "a has_health below one is no health";
            continue;
        }
        ASSERT_EQ(bars.size(), 1u);
        const Recorded& b = bars[0];
        ASSERT_GT(width, 0);
        if (c.ground)
        {
            EXPECT_EQ(Real(entity, VAR(width_mod)), c.widthMod);
            // The left edge is 0.3 of the sprite's width from the centre, divided by width_mod.
            // The height depends on the ground at 600 and not on the entity's y: 638.5 to 658.5.
            EXPECT_DOUBLE_EQ(b.Real(0), 500 - width * 0.3 / c.widthMod);
            EXPECT_DOUBLE_EQ(b.Real(1), 600 + 38.5);
            EXPECT_DOUBLE_EQ(b.Real(2), 500 + width * 0.3 / c.widthMod);
            EXPECT_DOUBLE_EQ(b.Real(3), 600 + 38.5 + 20);
        }
        else
        {
            // For a sprite 100 wide and 50 high at (500, 400), the bar would run from 480 to 520
            // and from 345 to 352.5.
            EXPECT_DOUBLE_EQ(b.Real(0), 500 - width * 0.2);
            EXPECT_DOUBLE_EQ(b.Real(1), 400 - height * 1.1);
            EXPECT_DOUBLE_EQ(b.Real(2), 500 + width * 0.2);
            EXPECT_DOUBLE_EQ(b.Real(3), 400 - height * 1.1 + 7.5);
        }
        EXPECT_EQ(b.Real(4), c.health);
        EXPECT_EQ(b.Real(5), 10);
        // The background colour comes first, then the colours of the bar itself, in the order in
        // which the meter script takes them.
        const double colours[] = {background, 16777215, 65535, 4235519, 255};
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(b.Real(6 + k), colours[k]) << "colour " << k;
    }
}

TEST_F(StageDisplay, TheOlderHealthBarsKeepTheirOwnPlacesAndOrder)
{
    RecordScript(Script::scr_draw_meter_exe, "meter");
    SetGlobal(VAR(RULER_TINY), 100);
    SetGlobal(VAR(RULER_SMALL), 200);
    SetGlobal(VAR(ROOM_GROUND), 600);
    // The older bars are expected although the HUD is switched off, so this flag does not hide
    // them as it does the newer ones.
    SetGlobal(VAR(SHOW_HUD), 0);
    CInstance* knight = Create(Object::obj_knight_001, 100, 400);
    CInstance* house = Create(Object::obj_house_001, 500, 400);
    for (CInstance* e : {knight, house})
    {
        Set(e, VAR(has_health), 1);
        Set(e, VAR(num_health), 1);
        // The maximum is above one and the health below it, which is enough for both entities to
        // count as hurt.
        Set(e, VAR(num_health_max), 1.5);
        Set(e, VAR(fsm_state), "IDLE");
    }
    CInstance* old = Create(Object::obj_gui_meters_OLD);
    CInstance* above = Create(Object::obj_gui_meters_ABOVE);
    const struct
    {
        CInstance* meters;
        bool rampaging;
        // The older meters draw the knight first and drop it during a rampage; the ones above draw
        // the house first and keep both. The knight's bar is the same in the two, 100 over its y
        // of 400, while the house's moves from under the ground at 600 to the top of the screen.
        std::vector<std::vector<double>> bars;  // in drawing order: self, x1, y1, x2, y2
    } cases[] = {
        {old, false, {{double(knight->m_ID), 90, 300, 110, 305}, {double(house->m_ID), 450, 625, 550, 635}}},
        {old, true, {{double(house->m_ID), 450, 625, 550, 635}}},
        {above, true, {{double(house->m_ID), 450, 50, 550, 55}, {double(knight->m_ID), 90, 300, 110, 305}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.meters == old ? (c.rampaging ? "older, rampaging" : "older") : "above");
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging ? 1 : 0);
        ClearLog();
        // The two objects have draw events of their own, so the matching one is called directly
        // and the other stays out of the log.
        if (c.meters == old)
            vtl_Object_obj_gui_meters_OLD_Draw_0(old, old);
        else
            vtl_Object_obj_gui_meters_ABOVE_Draw_0(above, above);
        const std::vector<Recorded> bars = Calls("meter");
        // The number is asserted first, because the loop below uses the same index in both lists.
        ASSERT_EQ(bars.size(), c.bars.size());
        for (size_t i = 0; i < bars.size(); ++i)
        {
            EXPECT_EQ(bars[i].self, c.bars[i][0]);
            for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(bars[i].Real(k), c.bars[i][k + 1]) << "corner " << k;
        }
    }
}

// The banner's timer_gameOver counts the opening down to 0 and then serves as a page number below
// zero: -1 is the first page, -5 the fifth and -6 the closing fade.
TEST_F(StageDisplay, TheEndingBannerShowsOnePagePerPressThenCloses)
{
    CInstance* hud = Create(Object::obj_gui_hud);
    CInstance* banner = Create(Object::obj_gui_ending);
    // The id is kept because the pointer must not be used once the banner has destroyed itself.
    const int32_t id = banner->m_ID;
    EXPECT_EQ(Real(hud, VAR(visible)), 0) << "the HUD is hidden";
    // This press falls into the opening. If it were remembered, the banner would already be past
    // -1 when the pages begin.
    PressKey(13);
    Frame(25);
    EXPECT_EQ(Real(banner, VAR(timer_gameOver)), 0) << "presses during the opening are cleared";
    Frame();
    EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -1);
    // Each round runs one frame without a press, which must leave the page alone, and one with a
    // press, which must turn exactly one.
    for (int32_t page = 2; page <= 5; ++page)
    {
        Frame();
        EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -(page - 1)) << "no press, no page";
        PressKey(32);
        Frame();
        EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -page);
    }
    PressKey(13);
    Frame();
    EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -6);
    Frame(16);
    EXPECT_EQ(Live(id), nullptr) << "gone when its fade ends";
    EXPECT_EQ(Real(hud, VAR(visible)), 0) << "and the HUD stays hidden";
}

TEST_F(StageDisplay, TheEndingBannerCountsTheVillageAndAppendsItsPagesOnEachAdvanceInput)
{
    RecordScript(Script::scr_achievement_set, "achievement");
    // The recorded statistic reads 4, so counting one more village must write 5 to both the
    // player's and the global figure.
    Record(BUILTIN(steam_get_stat_int), "stat", 4);
    Record(BUILTIN(steam_get_achievement), "unlocked", 1);
    // The list of written statistics is compared as a whole, so nothing from the loading of the
    // game may be left in it.
    g_Fake.stats.clear();
    CInstance* banner = Create(Object::obj_gui_ending);
    const std::vector<std::pair<std::string, double>> stats = {{"STAT_VILLAGES_DESTROYED", 5},
                                                               {"GLOBAL_STAT_VILLAGES_DESTROYED", 5}};
    EXPECT_EQ(g_Fake.stats, stats);
    ASSERT_EQ(Calls("achievement").size(), 1u);
    EXPECT_EQ(Calls("achievement")[0].Real(0), 15);

    // Puts the short texts "P1" to "P5" in the places 211 to 215 of the language in use, which the
    // banner reads for its five pages.
    for (int32_t n = 211; n <= 215; ++n)
        SetGlobalAt(VAR(LANG_CURRENT), At(ToIndex(Global(VAR(LANG_DATA))), n), ("P" + std::to_string(n - 210)).c_str());
    // Skips the opening: at 0 the next Step shows the first page.
    Set(banner, VAR(timer_gameOver), 0);
    // Running the banner's Step alone means that it reads the input flags just as they are set
    // here.
    auto step = [&] { vtl_Object_obj_gui_ending_Step_0(banner, banner); };
    step();
    EXPECT_EQ(Text(banner, VAR(my_text)), "P1");
    // Each advance input alone turns one page; a flag's fraction is not a press.
    const struct
    {
        // A pointer to the variable's slot lets the table name the input, which is set and cleared
        // through it.
        const VariableSlotRecord* input;
        double value;
        bool turns;
    } inputs[] = {{&VAR(INPUT_PAUSE_PRESSED), 0.9, false}, {&VAR(INPUT_ACTION1_PRESSED), 1, true},
                  {&VAR(INPUT_ACTION2_PRESSED), 1, true},  {&VAR(INPUT_ACTION3_PRESSED), 1, true},
                  {&VAR(INPUT_ACTION4_PRESSED), 1, true},  {&VAR(INPUT_PAUSE_PRESSED), 1, true}};
    // Pages are added to the text and do not replace it, so after two turns the box must hold
    // "P1P2P3".
    std::string shown = "P1";
    int32_t page = 1;
    for (const auto& in : inputs)
    {
        SetGlobal(*in.input, in.value);
        step();
        // The flag is cleared after its step, so the next input is tried alone.
        SetGlobal(*in.input, 0);
        // The four actions turn to pages 2, 3, 4 and 5. The full pause press comes after the fifth
        // page, so it closes the box and is checked after the loop.
        if (in.turns && page == 5) break;
        if (in.turns) shown += "P" + std::to_string(++page);
        EXPECT_EQ(Text(banner, VAR(my_text)), shown);
        EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -page);
    }
    EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -6) << "the input after the fifth page closes the box";
    EXPECT_EQ(Text(banner, VAR(my_text)), "");
}

TEST_F(StageDisplay, TheEndingBannerDrawsItsBoxGlowTextPointerAndEdges)
{
    SetGlobal(VAR(RULER_LARGE), 400);
    SetGlobal(VAR(RULER_MEDIUM), 200);
    SetGlobal(VAR(RULER_TINY), 100);
    SetGlobal(VAR(GUI_LEFT), 0);
    SetGlobal(VAR(GUI_RIGHT), 1280);
    CInstance* banner = Create(Object::obj_gui_ending);
    Record(BUILTIN(draw_set_blend_mode), "draw_set_blend_mode");
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Record(BUILTIN(draw_rectangle_colour), "draw_rectangle_colour");
    Record(BUILTIN(draw_sprite_ext), "draw_sprite_ext");
    Record(BUILTIN(draw_line_width_colour), "draw_line_width_colour");
    RecordScript(Script::scr_draw_text_exe, "text");
    Set(banner, VAR(image_yscale), 0.5);
    Set(banner, VAR(image_alpha), 0.6);
    Set(banner, VAR(my_text), "STORY");
    Set(banner, VAR(more_text_y), 4);
    vtl_Object_obj_gui_ending_Draw_64(banner, banner);
    // The box: (640, 360) less 400 and 400 across, 240 up and 210 down at half height.
    const double box = 8388608, edge = 16762960, font = 16769535;
    // The order counts as much as the values. The box is filled first at 0.8 of the banner's
    // alpha, 0.6 * 0.8 = 0.48, then again at half of it in blend mode 1 as a glow. Text and
    // pointer follow, and the blend mode is set back to 0 before the two edge lines, which use the
    // full 0.6.
    const std::vector<std::pair<std::string, std::vector<double>>> expected = {
        {"draw_set_blend_mode", {0}},
        {"draw_set_alpha", {0.48}},
        {"draw_rectangle_colour", {240, 240, 1040, 465, box, box, box, box, 0}},
        {"draw_set_blend_mode", {1}},
        {"draw_set_alpha", {0.3}},
        {"draw_rectangle_colour", {240, 240, 1040, 465, box, box, box, box, 0}},
        {"text", {15, 128, 0, 0}},
        {"draw_sprite_ext", {double(Sprite::spr_pointer_king_001), 1, 1250, 616.5, 0.75, 0.75, 0, 16777215, 1}},
        {"draw_set_blend_mode", {0}},
        {"draw_set_alpha", {0.6}},
        {"draw_line_width_colour", {240, 240, 1040, 240, 10, edge, edge}},
        {"draw_line_width_colour", {240, 465, 1040, 465, 10, edge, edge}},
    };
    // Stops here if a call is missing or added, since every later index would then point at the
    // wrong call.
    ASSERT_EQ(Log().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Log()[i].name, expected[i].first);
        for (size_t k = 0; k < expected[i].second.size(); ++k)
            EXPECT_NEAR(Log()[i].Real(k), expected[i].second[k], 1e-6) << "argument " << k; // the alpha is held in single precision
    }
    // The sixth index is the text call. Its later arguments include strings, which the table of
    // numbers cannot hold, so they are compared on their own.
    const Recorded& text = Log()[6];
    EXPECT_EQ(text.Text(4), "STORY");
    const double rest[] = {font, 1, 1, 0};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(text.Real(5 + k), rest[k]);
    EXPECT_EQ(text.Text(9), "FONT_DEFAULT_MEDIUM");
    EXPECT_DOUBLE_EQ(text.Real(10), 0.8);
    EXPECT_DOUBLE_EQ(text.Real(11), 0.8);
    EXPECT_EQ(text.Real(12), 0);
    // The wrapping width is given before scaling: 1280 * 0.95 / 0.8 = 1520, which at a scale of
    // 0.8 covers 1216, or 95 hundredths of the GUI's width.
    EXPECT_DOUBLE_EQ(text.Real(13), 1280 * 0.95 / 0.8);

    ClearLog();
    Set(banner, VAR(my_text), "");
    vtl_Object_obj_gui_ending_Draw_64(banner, banner);
    EXPECT_TRUE(Calls("text").empty()) << "no page, no text";
    EXPECT_EQ(Calls("draw_sprite_ext").size(), 1u) << "the pointer stays";
}

TEST_F(StageDisplay, TheTextBoxPagesThroughItsSetInPanels)
{
    SetGlobal(VAR(STAGE_BOTTOM), 720);
    // The key is read from the binding, so the test does not depend on which key action 1 has by
    // default.
    const double key = Global(VAR(INPUT_ACTION1_BIND));
    // Frames in each of which action 1 is pressed.
    auto pressing = [&](int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
        {
            PressKey(key);
            Frame();
        }
    };
    CInstance* box = Create(Object::obj_gui_textBox);
    const int32_t id = box->m_ID;
    Frame(2);
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
    EXPECT_EQ(Text(box, VAR(fsm_state)), "WAIT [EXE]");
    EXPECT_EQ(Real(box, VAR(num_text)), 1);
    pressing(5);
    EXPECT_EQ(Real(box, VAR(num_text)), 1) << "nothing advances while the panel slides in";
    // With the frames before them, these go past the end of the 15-step slide, after which a press
    // is taken. The key is pressed in every frame, so more than one page may turn and only a lower
    // limit is checked.
    pressing(12);
    EXPECT_GE(Real(box, VAR(num_text)), 2);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    const double page = Real(box, VAR(num_text));
    pressing(5);
    EXPECT_EQ(Real(box, VAR(num_text)), page) << "paused, it waits";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    // The limit of 200 frames ends the loop if the box never closes. The key is pressed in every
    // second frame, so each press is followed by a frame without one.
    for (int32_t i = 0; i < 200 && Live(id) != nullptr; ++i)
    {
        if (i % 2) PressKey(key);
        Frame();
    }
    EXPECT_EQ(Live(id), nullptr) << "the set ends and the text box goes";
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 0);
}

TEST_F(StageDisplay, TheTextBoxShowsOnePagePerPressInItsTwoPanels)
{
    SetGlobal(VAR(STAGE_BOTTOM), 720);
    SetGlobal(VAR(GUI_BOTTOM), 720);
    SetGlobal(VAR(GUI_RIGHT), 1280);
    SetGlobal(VAR(GUI_RULER_SMALL), 50);
    SetGlobal(VAR(GUI_RULER_MEDIUM), 200);
    const double key = Global(VAR(INPUT_ACTION1_BIND));
    CInstance* box = Create(Object::obj_gui_textBox);
    const int32_t id = box->m_ID;
    // The panel is looked up anew at each use, because the box replaces it half way through the
    // set.
    auto panel = [&] { return Live(ToIndex(Real(box, VAR(textBox)))); };
    auto page = [&]
    {
        CInstance* label = Live(ToIndex(Real(panel(), VAR(textBox_text))));
        return label != nullptr ? Text(label, VAR(my_text)) : std::string("(none)");
    };
    // One frame takes the press and a second follows it, so that the checks see the page after the
    // box has dealt with it.
    auto press = [&]
    {
        PressKey(key);
        Frame();
        Frame();
    };
    Frame(2);
    CInstance* first = panel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page().substr(0, 8), "L L  L L") << "the first panel opens on the filler page";
    EXPECT_EQ(Real(first, VAR(my_x)), 50);
    // The panel keeps 50 free on either side, which leaves 1180. Its height runs from 520 to 710,
    // that is 190, and the label's place is worked out from these two numbers.
    EXPECT_EQ(Real(first, VAR(my_width)), 1280 - 50 - 50);
    EXPECT_DOUBLE_EQ(Real(first, VAR(my_height)), (720 - 10) - (720 - 200));
    CInstance* label = Live(ToIndex(Real(first, VAR(textBox_text))));
    // 65 * -6.6 + 590 = 161 from the panel, and for y 65 * -2.34 + 95 = -57.1.
    EXPECT_DOUBLE_EQ(Real(label, VAR(my_x)), 65 * -6.6 + 1180 * 0.5);
    EXPECT_DOUBLE_EQ(Real(label, VAR(my_y)), 65 * -2.34 + 190 * 0.5);
    EXPECT_DOUBLE_EQ(Real(label, VAR(my_width)), 1180 * 0.95);
    Frame(15);
    EXPECT_EQ(Real(first, VAR(my_y)), 720 - 200) << "slid up from the stage's bottom in 15 steps";

    for (const char* expected : {"LINE NUMBER 2", "LINE NUMBER 3", "LINE NUMBER 4"})
    {
        press();
        EXPECT_EQ(page(), expected);
    }
    label = Live(ToIndex(Real(first, VAR(textBox_text))));
    // 65 * -6.65 + 590 = 157.75, which is 3.25 left of the first page's label. The label is
    // fetched again because a page may have brought a new one.
    EXPECT_DOUBLE_EQ(Real(label, VAR(my_x)), 65 * -6.65 + 1180 * 0.5) << "a later page sits a little further left";

    press(); // "[CLOSE TEXTBOX]": the panel closes, and "[OPEN TEXTBOX]" opens the next two Steps on
    Frame(3);
    CInstance* second = panel();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(page(), "LINE NUMBER 5");
    // Both panels are alive at this point. The old one is locked while it slides out, so it is
    // only a picture, and the box already refers to the new one.
    EXPECT_NE(Live(first->m_ID), nullptr) << "the old panel is still sliding out";
    EXPECT_EQ(Real(first, VAR(is_locked)), 1);
    // These two frames still fall within the new panel's slide, so the press must be lost and not
    // kept for later.
    press();
    EXPECT_EQ(page(), "LINE NUMBER 5") << "a press while the panel slides in does nothing";
    Frame(15);
    EXPECT_EQ(Live(first->m_ID), nullptr);
    for (const char* expected :
         {"LINE NUMBER 6", "LINE NUMBER 7", "LINE NUMBER 8", "LINE NUMBER 9 DONE 112312321321312"})
    {
        press();
        EXPECT_EQ(page(), expected);
    }
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
    // The last entry ends the set, but the controls are given back one frame later, in the step
    // that brings the box to "NONE".
    press(); // "[END TEXT]"
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
    Frame();
    EXPECT_EQ(Text(box, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 0);
    int32_t frames = 0;
    // The limit of 40 keeps a box that never goes from hanging the test; the count below then
    // fails.
    while (Live(id) != nullptr && frames < 40)
    {
        Frame();
        ++frames;
    }
    EXPECT_EQ(Live(id), nullptr);
    EXPECT_EQ(frames, 15) << "gone with the end of the last panel's 15-step slide";
}

// The text box holds the controls, which freezes the action flags the master controller reads for the stage:
// the box's own pages still turn on a press of action 1's key or pad button, one page per press, and a press
// made as the box opened turns none after it.
TEST_F(StageDisplay, TheTextBoxTurnsAPagePerActionPressWhileItHoldsTheControls)
{
    SetGlobal(VAR(STAGE_BOTTOM), 720);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
    const double key = Global(VAR(INPUT_ACTION1_BIND));
    // One frame as the game runs it: the master controller reads the controls before the other Steps.
    auto frame = [&](bool press)
    {
        // The press has to be in place before the controls are read, or this frame would miss it.
        if (press) PressKey(key);
        FrameworkWorld::Run(Script::scr_controls_update);
        Frame();
    };
    for (const bool pressedAtOpening : {false, true})
    {
        SCOPED_TRACE(pressedAtOpening ? "action 1 pressed as the box opens" : "no key as the box opens");
        CInstance* box = Create(Object::obj_gui_textBox);
        // The first frame opens the box and takes hold of the controls. In the second round it
        // also carries a press, which must not turn a page later.
        frame(pressedAtOpening);
        EXPECT_EQ(Global(VAR(PAUSE_CONTROLS)), 1);
        // 20 frames outlast the panel's slide, so a press that had been kept would have turned a
        // page by now.
        for (int32_t i = 0; i < 20; ++i) frame(false);
        EXPECT_EQ(Real(box, VAR(num_text)), 1) << "no page turns without a press";
        frame(true);
        frame(false);
        EXPECT_EQ(Real(box, VAR(num_text)), 2) << "one press turns one page";
        for (int32_t i = 0; i < 5; ++i) frame(false);
        EXPECT_EQ(Real(box, VAR(num_text)), 2);
        // Set 0 of the fake's buttons holds the newly pressed ones. The button goes in directly
        // and the key is left alone, so the pad has to turn the page by itself.
        g_Fake.buttons[0].insert(Global(VAR(INPUT_ACTION1_BIND_GP)));
        frame(false);
        frame(false);
        EXPECT_EQ(Real(box, VAR(num_text)), 3) << "and so does the pad's action-1 button";
        Call(BUILTIN(instance_destroy), box, box);
        Frame(20);
        // The box was destroyed before its set ended, so the controls are freed by hand for the
        // next round.
        SetGlobal(VAR(PAUSE_CONTROLS), 0);
    }
}

TEST_F(StageDisplay, AMessageStaysItsTimeThenFadesWithItsBand)
{
    CInstance* clock = Create(Object::obj_gui_timer);
    Set(clock, VAR(timer_current), 12);
    CInstance* warning = Create(Object::obj_gui_message_warning);
    // The request is the clock's time plus 30, 12 + 30 = 42, since the clock takes a request as
    // its new time and not as an addition.
    EXPECT_EQ(Real(clock, VAR(timer_extended)), 42) << "each message gives the clock 30 more";
    CInstance* band = Create(Object::obj_gui_message_warning_bg);
    Set(warning, VAR(my_bg), band->m_ID);
    // The ids outlive the instances, so they are what the checks after the fade can use.
    const int32_t w = warning->m_ID, b = band->m_ID;
    Call(BUILTIN(instance_destroy), clock, clock);
    // A message stands for 300 steps. At 0 its time is up, and the next step that is not paused
    // sets -1 and begins the fade.
    Frame(300);
    EXPECT_EQ(Real(warning, VAR(timer_display)), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Frame(10);
    EXPECT_EQ(Real(warning, VAR(timer_display)), 0) << "paused, the countdown stands";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Frame();
    EXPECT_EQ(Real(warning, VAR(timer_display)), -1);
    Frame(101);
    EXPECT_EQ(Live(w), nullptr);
    EXPECT_EQ(Live(b), nullptr);

    CInstance* lone = Create(Object::obj_gui_message_warning);
    // An id that belongs to no live instance stands for a band that was removed before its
    // message.
    Set(lone, VAR(my_bg), 987654);
    Set(lone, VAR(timer_display), 0);
    Frame();
    EXPECT_EQ(Real(lone, VAR(timer_display)), -1) << "a band already gone is simply not faded";
}

// The end of the stage asks every warning to fade in each of its Steps: the fade begun first runs its course,
// where one begun anew each Step from where the last had come held the text nearly opaque until the first
// ended and removed it.
TEST_F(StageDisplay, AMessageAskedToFadeAgainAndAgainFadesOnce)
{
    CInstance* warning = Create(Object::obj_gui_message_warning);
    CInstance* band = Create(Object::obj_gui_message_warning_bg);
    Set(warning, VAR(my_bg), band->m_ID);
    const int32_t w = warning->m_ID, b = band->m_ID;
    // The message takes 25 steps to rise and appear, so after 30 it is fully opaque and the fade
    // starts from 1.
    Frame(30);
    ASSERT_EQ(Real(warning, VAR(image_alpha)), 1);
    for (int32_t step = 1; step <= 100; ++step)
    {
        ASSERT_NE(Live(w), nullptr) << step;
        // Asks for the fade again before every step, in the way the end of the stage does.
        Set(warning, VAR(timer_display), 0);
        Frame();
        if (step != 50) continue;
        // Text and band fade along different curves: half way through, the text is at about 0.71
        // and the band already at about 0.29.
        EXPECT_NEAR(Real(warning, VAR(image_alpha)), std::cos(M_PI / 4), 0.02) << "half way through its fade";
        EXPECT_NEAR(Real(band, VAR(image_alpha)), 1 - std::sin(M_PI / 4), 0.02);
    }
    Frame();
    EXPECT_EQ(Live(w), nullptr) << "gone 100 Steps after the fade began";
    EXPECT_EQ(Live(b), nullptr);
}

TEST_F(StageDisplay, AMessageRisesIntoPlaceBreathesAndDrawsItsTwoLines)
{
    SetGlobal(VAR(RULER_SMALL), 100);
    SetGlobal(VAR(RULER_TINY), 40);
    SetGlobal(VAR(GUI_CENTER_X), 640);
    SetGlobal(VAR(GUI_CENTER_Y), 360);
    RecordScript(Script::scr_update_timer, "stage timer");
    CInstance* warning = Create(Object::obj_gui_message_warning);
    const int32_t id = warning->m_ID;
    Set(warning, VAR(my_text1), "FIRST");
    Set(warning, VAR(my_text2), "SECOND");
    EXPECT_EQ(Real(warning, VAR(x1)), 640);
    // The two lines stand at 196 and 230, so the larger first line is 34 above the second.
    EXPECT_EQ(Real(warning, VAR(y1)), 360 - 164);
    EXPECT_EQ(Real(warning, VAR(y2)), 360 - 130);
    EXPECT_EQ(Real(warning, VAR(timer_display)), 300);
    Frame();
    EXPECT_GT(Real(warning, VAR(y)), 0);
    EXPECT_LT(Real(warning, VAR(y)), 40) << "it rises from one tiny ruler below";
    // The pulse is an angle in degrees that grows by 50 a step, and the scale follows from it.
    // After one step the width is about 0.9026 and the height about 0.877, so the text widens a
    // little as it flattens.
    EXPECT_EQ(Real(warning, VAR(pulse)), 50);
    EXPECT_NEAR(Real(warning, VAR(image_xscale)), 0.9 + 0.004 * std::cos(50 * M_PI / 180), 1e-6);
    EXPECT_NEAR(Real(warning, VAR(image_yscale)), 0.9 - 0.03 * std::sin(50 * M_PI / 180), 1e-6);
    Frame(24);
    EXPECT_EQ(Real(warning, VAR(y)), 0) << "in place after 25 steps";
    EXPECT_EQ(Real(warning, VAR(image_alpha)), 1);
    // 25 steps of 50 make 1250, which wraps round to 170.
    EXPECT_EQ(Real(warning, VAR(pulse)), 1250 % 360);

    RecordScript(Script::scr_draw_text_exe, "text");
    for (const double paused : {0, 1})
    {
        SetGlobal(VAR(PAUSE_GAMEPLAY), paused);
        Set(warning, VAR(image_alpha), 0.8);
        ClearLog();
        vtl_Object_obj_gui_message_warning_Draw_64(warning, warning);
        const std::vector<Recorded> lines = Calls("text");
        ASSERT_EQ(lines.size(), 2u);
        const struct
        {
            double y;
            const char *text, *font;
            // Colours are built as red + green * 256 + blue * 65536, so the first line is red 80,
            // green 220 and blue 255.
            double colour;
        } expected[] = {{360 - 164, "FIRST", "FONT_DEFAULT_LARGE", 80 + 220 * 256 + 255 * 65536},
                        {360 - 130, "SECOND", "FONT_DEFAULT_MEDIUM", 40 + 160 * 256 + 255 * 65536}};
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(lines[i].Real(0), 640);
            EXPECT_EQ(lines[i].Real(1), expected[i].y);
            EXPECT_EQ(lines[i].Text(4), expected[i].text);
            EXPECT_EQ(lines[i].Real(5), expected[i].colour);
            // While the stage is paused the text is dimmed to 0.15 of its alpha, 0.8 * 0.15 =
            // 0.12, and not hidden.
            EXPECT_NEAR(lines[i].Real(6), paused > 0.5 ? 0.8 * 0.15 : 0.8, 1e-6) << "paused " << paused;
            EXPECT_EQ(lines[i].Real(7), 0) << "no outline";
            EXPECT_EQ(lines[i].Text(9), expected[i].font);
            // The lines take the breathing width from the instance, so they move with the pulse.
            EXPECT_EQ(lines[i].Real(10), Real(warning, VAR(image_xscale)));
        }
    }
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    EXPECT_TRUE(Calls("stage timer").empty());
    // Destroying the message is what runs the stage timer script, so a message removed in any
    // other way than its fade moves the stage on as well.
    Call(BUILTIN(instance_destroy), warning, warning);
    EXPECT_EQ(Live(id), nullptr);
    EXPECT_EQ(Calls("stage timer").size(), 1u) << "the end of a message moves the stage on";
}

TEST_F(StageDisplay, TheBandsSpanTheGuiAndFadeWhilePaused)
{
    SetGlobal(VAR(RULER_SMALL), 100);
    SetGlobal(VAR(RULER_TINY), 40);
    SetGlobal(VAR(GUI_CENTER_Y), 360);
    SetGlobal(VAR(GUI_LEFT), 0);
    SetGlobal(VAR(GUI_RIGHT), 1280);
    CInstance* band = Create(Object::obj_gui_message_warning_bg);
    // The warning band starts its own sound when it is created and keeps the id, by which the fake
    // holds the pitch and gain.
    const double sound = Real(band, VAR(id_sfx_menu));
    EXPECT_EQ(g_Fake.pitches[sound], 2);
    EXPECT_EQ(g_Fake.gains[sound], 1);
    CInstance* lone = Create(Object::obj_gui_message_bg);
    Frame(25);
    // The recorders are put in after the 25 frames in which the bands settle, so that they log the
    // draws made below.
    Record(BUILTIN(draw_rectangle_colour), "rectangle");
    Record(BUILTIN(draw_line_width_colour), "line");
    Record(BUILTIN(draw_set_alpha), "alpha");
    Record(BUILTIN(draw_set_blend_mode), "blend");
    const struct
    {
        bool lone;
        double paused, y;
        double fill, edge;
        // Shares of the band's own alpha for the fill, the glow and the edges. Pausing dims the
        // warning band to a tenth for fill and glow and to a quarter for the edges; the lone
        // band's shares are the same in both states.
        std::vector<double> alphas;
    } cases[] = {{false, 0, 30, 8388608, 80 + 200 * 256 + 255 * 65536, {0.5, 0.5, 1}},
                 {false, 1, 30, 8388608, 80 + 200 * 256 + 255 * 65536, {0.05, 0.05, 0.25}},
                 {true, 0, 30, 16711680, 160 * 256 + 255 * 65536, {0.8, 0.5, 0.5}},
                 {true, 1, 30, 16711680, 160 * 256 + 255 * 65536, {0.8, 0.5, 0.5}}};
    for (const auto& c : cases)
    {
        SetGlobal(VAR(PAUSE_GAMEPLAY), c.paused);
        CInstance* which = c.lone ? lone : band;
        Set(which, VAR(image_alpha), 0.8);
        Set(which, VAR(y), c.y);
        ClearLog();
        if (c.lone)
            vtl_Object_obj_gui_message_bg_Draw_64(which, which);
        else
            vtl_Object_obj_gui_message_warning_bg_Draw_64(which, which);
        const std::string what = std::string(c.lone ? "lone band" : "warning band") + (c.paused > 0.5 ? " paused" : "");
        // Only the warning band adds its own y. At 30 it runs from 195 to 285, while the lone band
        // stays between 165 and 255 whatever its y.
        const double shift = c.lone ? 0 : c.y;
        const double top = shift + 360 - 195, bottom = shift + 360 - 105;
        const std::vector<Recorded> rectangles = Calls("rectangle");
        ASSERT_EQ(rectangles.size(), 2u) << what;
        for (const Recorded& r : rectangles)
        {
            // The band reaches 100 past the GUI on either side, from -100 to 1380, so its ends are
            // out of view.
            const double at[] = {-100, top, 1380, bottom, c.fill};
            for (size_t k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(r.Real(k), at[k]) << what << " #" << k;
        }
        const std::vector<Recorded> lines = Calls("line");
        ASSERT_EQ(lines.size(), 2u) << what;
        for (size_t i = 0; i < 2; ++i)
        {
            const double edgeY = i == 0 ? top : bottom;
            const double at[] = {-100, edgeY, 1380, edgeY, 4, c.edge, c.edge};
            for (size_t k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(lines[i].Real(k), at[k]) << what << " line " << i;
        }
        std::vector<double> alphas;
        // Dividing by the alpha of 0.8 turns the recorded values back into the shares of the
        // table: 0.4 becomes 0.5.
        for (const Recorded& r : Calls("alpha")) alphas.push_back(r.Real(0) / 0.8);
        ASSERT_EQ(alphas.size(), c.alphas.size()) << what;
        for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], c.alphas[i], 1e-6) << what << " #" << i;
        std::vector<double> blends;
        for (const Recorded& r : Calls("blend")) blends.push_back(r.Real(0));
        // Normal blending for the fill, mode 1 for the glow, and normal again for the edges and
        // for whatever is drawn next.
        EXPECT_EQ(blends, (std::vector<double>{0, 1, 0})) << what;
    }
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
}

TEST_F(StageDisplay, TheLoneBandCountsItsDrawnFramesThenFadesAndGoes)
{
    CInstance* lone = Create(Object::obj_gui_message_bg);
    const int32_t id = lone->m_ID;
    Record(BUILTIN(draw_rectangle_colour), "rectangle");
    Record(BUILTIN(draw_line_width_colour), "line");
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // This band counts in its Draw event and not in its Step. 299 draws take the counter from 300
    // to 1, and the pause does not hold them back.
    for (int32_t i = 0; i < 299; ++i) vtl_Object_obj_gui_message_bg_Draw_64(lone, lone);
    EXPECT_EQ(Real(lone, VAR(fuck_this)), 1) << "it counts while the stage is paused too";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    // Frame runs no Draw event here, so these five leave the counter alone and the band opaque.
    Frame(5);
    EXPECT_EQ(Real(lone, VAR(image_alpha)), 1) << "nothing fades before the count runs out";
    // The three hundredth draw brings the counter to 0 and marks it -1 at once, which begins the
    // fade.
    vtl_Object_obj_gui_message_bg_Draw_64(lone, lone);
    EXPECT_EQ(Real(lone, VAR(fuck_this)), -1);
    // After 99 of the 100 steps the band must still be alive and partly visible; the next step
    // removes it.
    Frame(99);
    ASSERT_NE(Live(id), nullptr);
    EXPECT_GT(Real(lone, VAR(image_alpha)), 0);
    EXPECT_LT(Real(lone, VAR(image_alpha)), 1);
    Frame();
    EXPECT_EQ(Live(id), nullptr) << "gone after a 100-step fade";
}

// An advance flag is pressed when its whole part is above 0, however large: past 32 bits and infinite too. A
// key and a pad press in the same step turn one page only.
TEST_F(StageDisplay, TheEndingBannerTakesAnAdvanceFlagOfAnySizeAndOnePagePerStep)
{
    CInstance* banner = Create(Object::obj_gui_ending);
    // The Step is called alone, so the flags written below are read as they stand.
    auto step = [&] { vtl_Object_obj_gui_ending_Step_0(banner, banner); };
    for (double value : {4294967297.0, 1e300, HUGE_VAL})
    {
        SCOPED_TRACE(value);
        // Back to the first page before each value, so that a turn always shows as -2.
        Set(banner, VAR(timer_gameOver), -1);
        SetGlobal(VAR(INPUT_ACTION3_PRESSED), value);
        step();
        SetGlobal(VAR(INPUT_ACTION3_PRESSED), 0);
        EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -2);
    }
    Set(banner, VAR(timer_gameOver), -1);
    // The key and the action flag are both set before a single step; if each turned a page, the
    // timer would reach -3.
    PressKey(13);
    SetGlobal(VAR(INPUT_ACTION1_PRESSED), 1);
    step();
    SetGlobal(VAR(INPUT_ACTION1_PRESSED), 0);
    EXPECT_EQ(Real(banner, VAR(timer_gameOver)), -2) << "one page for the two presses";
}
