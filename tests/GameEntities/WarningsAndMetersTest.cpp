// The HUD's spawn warnings (shown, counted down, dismissed once spawned) and its egg and meat meters.
#include "tests/GameEntities/EntitiesWorld.h"

#include "Files/Sprite/Sprite_Main.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Checks the scripts behind the HUD's spawn warnings and its egg and meat meters. A warning is
// made by a separate caller instance; its lines are then followed through the ids in the HUD's
// gib_text_warning slots, where -4 means empty, while timer_announcement counts down and goes
// negative once the plain lines are dismissed. Step runs the plain dismissal script once for each
// game step, and the royal lines have a script of their own. The meter tests record the drawing
// built-ins and read the fill from the arguments.
class Warnings : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        const int32_t row = ToIndex(GetGlobalReal(VAR(LANG_DATA)));
        // The warnings name their texts by column in the row that LANG_DATA selects, so 5 and 6 in
        // the tests stand for these two texts.
        SetGlobalAt(VAR(LANG_CURRENT), row, 5, "KNIGHTS!");
        SetGlobalAt(VAR(LANG_CURRENT), row, 6, "They are coming");
        m_Caller = Create(Object::obj_graphics_scale);
    }
    // The HUD as its Create event leaves it.
    CInstance* Hud()
    {
        CInstance* hud = Create(Object::obj_gui_hud);
        for (const VariableSlotRecord* slot : {&VAR(gib_text_warning1), &VAR(gib_text_warning2),
                                               &VAR(gib_text_warning3), &VAR(gib_text_warning4)})
            Set(hud, *slot, -4);
        Set(hud, VAR(timer_announcement), -1000);
        Run(hud, Script::scr_spawn_gibs_init, {1});
        return hud;
    }
    // The slot holds an id, so a test that checks a line after its dismissal must fetch the
    // pointer first: by then the slot is -4.
    CInstance* Line(CInstance* hud, const VariableSlotRecord& slot)
    {
        return FindInstance(ToIndex(GetReal(hud, slot)));
    }
    void Step(CInstance* hud, int32_t steps = 1)
    {
        for (int32_t i = 0; i < steps; ++i)
            Run(hud, Script::scr_gib_warning_destroy);
    }
    CInstance* m_Caller = nullptr;
};

TEST_F(Warnings, PlainWarningShowsTwoBlueLinesOverABackground)
{
    CInstance* hud = Hud();
    // The arguments are text, colour, text, colour. The colours 11 and 12 do not reach the plain
    // lines, which have fixed blues, and the last argument ends up in the caller's blah.
    Run(m_Caller, Script::scr_gib_warning_create, {5, 11, 6, 12});
    EXPECT_EQ(Count(Object::obj_gui_message_bg), 1);
    EXPECT_EQ(Count(Object::obj_gib_text), 2);
    CInstance* first = Line(hud, VAR(gib_text_warning1));
    CInstance* second = Line(hud, VAR(gib_text_warning2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Text(first, VAR(my_text)), "KNIGHTS!");
    EXPECT_EQ(Text(second, VAR(my_text)), "They are coming");
    EXPECT_EQ(Text(first, VAR(my_font)), "FONT_DEFAULT_LARGE");
    EXPECT_EQ(Text(second, VAR(my_font)), "FONT_DEFAULT_MEDIUM");
    // Colours are packed as red + green * 256 + blue * 65536, so this is (80, 200, 255) and the
    // second line is (40, 140, 255).
    EXPECT_EQ(Real(first, VAR(my_color_font)), 80 + 200 * 256 + 255 * 65536);
    EXPECT_EQ(Real(second, VAR(my_color_font)), 40 + 140 * 256 + 255 * 65536);
    EXPECT_EQ(Real(first, VAR(my_blend_mode)), 1);
    const double top = GetGlobalReal(VAR(GUI_TOP)), small = GetGlobalReal(VAR(RULER_SMALL));
    EXPECT_FLOAT_EQ(Real(first, VAR(y)), top + 1.4 * small);
    EXPECT_FLOAT_EQ(Real(second, VAR(y)), top + 1.75 * small);
    EXPECT_EQ(Real(first, VAR(x)), GetGlobalReal(VAR(GUI_CENTER_X)));
    for (CInstance* line : {first, second})
    {
        EXPECT_EQ(Real(line, VAR(depth)), -10100);
        EXPECT_EQ(Text(line, VAR(fsm_state)), "SPAWN WARNING [INI]");
    }
    EXPECT_EQ(Real(first, VAR(updates_timer)), 1);
    EXPECT_EQ(Real(second, VAR(updates_timer)), 0) << "the text's own default";
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), 200);
    EXPECT_EQ(Real(m_Caller, VAR(blah)), 12);
}

TEST_F(Warnings, LinesAreDismissedAfterTheCountdownOnceSpawned)
{
    CInstance* hud = Hud();
    Step(hud, 3);
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), -1000) << "idle while negative";
    Run(m_Caller, Script::scr_gib_warning_create, {5, 0, 6, 0});
    CInstance* first = Line(hud, VAR(gib_text_warning1));
    CInstance* second = Line(hud, VAR(gib_text_warning2));
    Set(first, VAR(has_spawned), 0.9);
    Set(second, VAR(has_spawned), 1);
    // From 200, 199 steps leave 1: nothing is dismissed yet, although the second line has spawned.
    Step(hud, 199);
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), 1);
    EXPECT_EQ(Text(second, VAR(fsm_state)), "SPAWN WARNING [INI]");
    // Two more steps reach 0, not -1: the countdown goes on to -1 only when both slots are empty,
    // and the first line still fills its own.
    Step(hud, 2);
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), 0);
    EXPECT_EQ(Text(second, VAR(fsm_state)), "IDLE NORMAL [EXE]");
    EXPECT_EQ(Real(hud, VAR(gib_text_warning2)), -4);
    EXPECT_EQ(Real(hud, VAR(gib_text_warning1)), first->m_ID) << "0.9 has not spawned (whole part 0)";
    Step(hud, 5);
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), 0) << "retried every step";

    Set(first, VAR(has_spawned), 1);
    Set(first, VAR(fsm_state), "NONE");
    Step(hud);
    EXPECT_EQ(Real(hud, VAR(gib_text_warning1)), first->m_ID) << "a line in state NONE is never dismissed";
    // With the state no longer NONE one step is enough: the last slot is emptied and the countdown
    // goes to -1, which is idle.
    Set(first, VAR(fsm_state), "SPAWN WARNING [EXE]");
    Step(hud);
    EXPECT_EQ(Text(first, VAR(fsm_state)), "IDLE NORMAL [EXE]");
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), -1);
    Step(hud, 3);
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), -1);
}

TEST_F(Warnings, ALineDestroyedByOthersHoldsTheCountdownAtZero)
{
    CInstance* hud = Hud();
    Run(m_Caller, Script::scr_gib_warning_create, {5, 0, 6, 0});
    const double firstId = Real(hud, VAR(gib_text_warning1));
    Set(Line(hud, VAR(gib_text_warning2)), VAR(has_spawned), 1);
    Run(m_Caller, Script::scr_instance_destroy, {firstId});
    // 205 steps outlast the countdown of 200. The second line is dismissed, but the first slot's
    // id finds no instance to dismiss, so the slot is not emptied and the countdown cannot pass 0.
    Step(hud, 205);
    EXPECT_EQ(Real(hud, VAR(gib_text_warning1)), firstId);
    EXPECT_EQ(Real(hud, VAR(gib_text_warning2)), -4);
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), 0);
}

TEST_F(Warnings, RoyalWarningUsesItsOwnSlotsAndColours)
{
    CInstance* hud = Hud();
    // The royal script does use the colours it is given: 255 is pure red and 65535, or 255 + 255 *
    // 256, is yellow.
    Run(m_Caller, Script::scr_gib_warning_create_royal, {5, 255, 6, 65535});
    EXPECT_EQ(Count(Object::obj_gui_message_bg), 0);
    CInstance* first = Line(hud, VAR(gib_text_warning3));
    CInstance* second = Line(hud, VAR(gib_text_warning4));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Real(first, VAR(my_color_font)), 255);
    EXPECT_EQ(Real(second, VAR(my_color_font)), 65535);
    EXPECT_EQ(Real(first, VAR(depth)), -9100);
    EXPECT_EQ(Real(first, VAR(updates_timer)), 1);
    EXPECT_EQ(Real(hud, VAR(timer_announcement)), 200);
    EXPECT_FALSE(Exists(m_Caller, VAR(gib_text_warning1_color))) << "the caller gets no colours";

    Set(first, VAR(has_spawned), 1);
    Set(first, VAR(fsm_state), "NONE");
    // The countdown still stands at 200: this script dismisses a spawned line without waiting for
    // it.
    Run(m_Caller, Script::scr_gib_warning_destroy_royal);
    EXPECT_EQ(Text(first, VAR(fsm_state)), "IDLE NORMAL [EXE]") << "no NONE rule for the royal lines";
    EXPECT_EQ(Real(hud, VAR(gib_text_warning3)), -4);
    EXPECT_EQ(Real(hud, VAR(gib_text_warning4)), second->m_ID);
}

TEST_F(Warnings, WithoutAHudOnlyTheCallersColoursAreSet)
{
    Run(m_Caller, Script::scr_gib_warning_create, {5, 0, 6, 0});
    EXPECT_EQ(Count(Object::obj_gib_text), 0);
    EXPECT_EQ(Count(Object::obj_gui_message_bg), 0);
    EXPECT_EQ(Real(m_Caller, VAR(gib_text_warning1_color)), 80 + 200 * 256 + 255 * 65536);
}

// A slot holding a value that names no instance (beyond 32 bits, NaN) dismisses nothing: neither the HUD
// itself nor any line, and the slot keeps its value.
TEST_F(Warnings, ASlotNamingNoInstanceDismissesNothing)
{
    CInstance* hud = Hud();
    // With has_spawned set the HUD itself could be dismissed, so a slot wrongly resolved to it
    // would show in its fsm_state.
    Set(hud, VAR(has_spawned), 1);
    // 4294967296 is 2^32, whose low 32 bits are all 0: cut to 32 bits it would become the number 0
    // instead of being turned away.
    for (const double slot : {4294967296.0, -4294967296.0, std::nan("")})
    {
        SCOPED_TRACE(slot);
        Set(hud, VAR(fsm_state), "HUD");
        Set(hud, VAR(timer_announcement), 0);
        for (const VariableSlotRecord* each : {&VAR(gib_text_warning1), &VAR(gib_text_warning2),
                                               &VAR(gib_text_warning3), &VAR(gib_text_warning4)})
            Set(hud, *each, slot);
        Step(hud);
        Run(m_Caller, Script::scr_gib_warning_destroy_royal);
        EXPECT_EQ(Text(hud, VAR(fsm_state)), "HUD");
        EXPECT_EQ(std::isnan(slot), std::isnan(Real(hud, VAR(gib_text_warning1))));
        if (!std::isnan(slot))
        {
            EXPECT_EQ(Real(hud, VAR(gib_text_warning1)), slot);
            EXPECT_EQ(Real(hud, VAR(gib_text_warning3)), slot);
        }
        EXPECT_EQ(Real(hud, VAR(timer_announcement)), 0);
    }
}

// Draws both meters for one monster whose numbers give easy fractions. In a recorded part,
// argument 3 is the first sprite row drawn, 5 the number of rows, 7 the y, 8 the horizontal scale,
// 10 the colour and 11 the alpha.
class HudMeters : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        Record(BUILTIN(draw_sprite_part_ext), "part");
        Record(BUILTIN(draw_set_blend_mode), "blend");
        m_Monster = Create(Object::obj_monster_001);
        // The offsets enter the egg's position at half their size: 20 moves it 10 right, -10 moves
        // it 5 up.
        Set(m_Monster, VAR(meter_x_mod), 20);
        Set(m_Monster, VAR(meter_y_mod), -10);
        Set(m_Monster, VAR(GAMEPLAY_SCORE_last_egg), 1000);
        Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg), 3000);
        Set(m_Monster, VAR(num_health), 50);
        Set(m_Monster, VAR(num_health_max), 200);
    }
    // The draws of one call: sprite part calls, with "+" marking those made in additive blending.
    std::vector<Recorded> Draw(double score)
    {
        ClearLog();
        SetGlobal(VAR(GAMEPLAY_SCORE), score);
        Run(m_Monster, Script::scr_draw_hud_egg);
        return Calls("part");
    }
    CInstance* m_Monster = nullptr;
};

TEST_F(HudMeters, TheEggFillsTowardsTheNextEggAndGlowsWhenReached)
{
    EXPECT_EQ(Sprite::spr_egg_001, Sprite_Find("spr_egg_001"));
    EXPECT_EQ(Sprite::spr_meat_001, Sprite_Find("spr_meat_001"));
    const double centre = GetGlobalReal(VAR(GUI_CENTER_X)), bottom = GetGlobalReal(VAR(GUI_BOTTOM));
    const double small = GetGlobalReal(VAR(RULER_SMALL)), tiny = GetGlobalReal(VAR(RULER_TINY));

    // (2000 - 1000) / (3000 - 1000) is one half, and 50 of 200 health is one quarter. Parts 0 to 2
    // are the egg's silhouette, wash and fill, 3 to 5 the meat's.
    std::vector<Recorded> parts = Draw(2000);
    ASSERT_EQ(parts.size(), 6u) << "three layers for each meter";
    // The egg is 40 by 52: half filled, the fill is its lower 26 rows.
    const double eggX = centre + 1.1 * small + 10, eggY = bottom - 1.4 * tiny - 5;
    EXPECT_EQ(parts[0].Real(0), Sprite::spr_egg_001);
    EXPECT_EQ(parts[0].Real(10), 0) << "silhouette";
    EXPECT_EQ(parts[1].Real(10), 255 + 150 * 256 + 150 * 65536);
    EXPECT_EQ(parts[1].Real(11), 0.15);
    EXPECT_DOUBLE_EQ(parts[0].Real(6), eggX);
    EXPECT_DOUBLE_EQ(parts[0].Real(7), eggY);
    EXPECT_EQ(parts[2].Real(3), 26);
    EXPECT_EQ(parts[2].Real(5), 26);
    EXPECT_DOUBLE_EQ(parts[2].Real(7), eggY + 26);
    EXPECT_EQ(parts[2].Real(10), 16777215);
    // The meat is 48 by 40 at three quarters: a quarter of its health fills its lower 10 rows.
    EXPECT_EQ(parts[3].Real(0), Sprite::spr_meat_001);
    EXPECT_EQ(parts[5].Real(3), 30);
    EXPECT_EQ(parts[5].Real(5), 10);
    EXPECT_EQ(parts[5].Real(8), 0.75);
    // The 30 rows cut off move the fill down by 30 * 0.75 = 22.5, since the sprite is drawn
    // scaled.
    EXPECT_DOUBLE_EQ(parts[5].Real(7), bottom - 1.3 * tiny - 5 + 30 * 0.75);
    EXPECT_TRUE(Calls("blend").empty()) << "no glow before the next egg";

    parts = Draw(1000);
    EXPECT_EQ(parts[2].Real(5), 0) << "right after an egg the egg is empty";

    parts = Draw(3000);
    ASSERT_EQ(parts.size(), 9u) << "the full egg's fill three times more";
    // Parts 2 to 5 are the normal fill and the three extra ones, 52 rows each, which pushes the
    // meat's parts back to 6 to 8.
    for (size_t i = 2; i < 6; ++i)
    {
        EXPECT_EQ(parts[i].Real(0), Sprite::spr_egg_001);
        EXPECT_EQ(parts[i].Real(5), 52);
    }
    // Additive blending is switched on for the glow and back to normal after it; left on, it would
    // change later drawing.
    ASSERT_EQ(Calls("blend").size(), 2u);
    EXPECT_EQ(Calls("blend")[0].Real(0), 1);
    EXPECT_EQ(Calls("blend")[1].Real(0), 0);
}

TEST_F(HudMeters, EmptyRangesAndOverflowStayInsideTheSprite)
{
    Set(m_Monster, VAR(num_health), 0);
    std::vector<Recorded> parts = Draw(2000);
    EXPECT_EQ(parts[5].Real(5), 0) << "no health: silhouette and wash only";
    // Health is 0 as well, so a plain division would be 0 / 0.
    Set(m_Monster, VAR(num_health_max), 0);
    parts = Draw(2000);
    EXPECT_EQ(parts[5].Real(5), 0) << "no range: no fill";
    // 400 of 200 is a fraction of 2; unlimited, it would ask for 80 rows of a sprite that has 40,
    // starting at row -40.
    Set(m_Monster, VAR(num_health), 400);
    Set(m_Monster, VAR(num_health_max), 200);
    parts = Draw(2000);
    EXPECT_EQ(parts[5].Real(3), 0);
    EXPECT_EQ(parts[5].Real(5), 40) << "more than full is full";
}

// A progress that is not a number (a score or a health gone NaN) leaves the meter empty: the fill's rows stay
// whole numbers of the sprite, and the egg does not glow, as no score reaches the next egg then.
TEST_F(HudMeters, AProgressThatIsNoNumberShowsAnEmptyMeter)
{
    const double nan = std::nan("");
    Set(m_Monster, VAR(num_health), nan);
    std::vector<Recorded> parts = Draw(nan);
    ASSERT_EQ(parts.size(), 6u) << "no glow for a score that is no number";
    EXPECT_TRUE(Calls("blend").empty());
    for (size_t fill : {2u, 5u})
    {
        SCOPED_TRACE(fill);
        EXPECT_EQ(parts[fill].Real(3), fill == 2 ? 52 : 40) << "no rows above the fill are cut off";
        EXPECT_EQ(parts[fill].Real(5), 0) << "the fill has no rows";
        EXPECT_FALSE(std::isnan(parts[fill].Real(7)));
    }
    // From minus to plus infinity the fraction is infinity / infinity, which is NaN though the
    // score itself is 0.
    Set(m_Monster, VAR(GAMEPLAY_SCORE_last_egg), -HUGE_VAL);
    Set(m_Monster, VAR(GAMEPLAY_SCORE_next_egg), HUGE_VAL);
    parts = Draw(0);
    EXPECT_EQ(parts[2].Real(5), 0) << "an infinite range has no fraction either";
}
