// The layout aid of debug mode: what a builder leaves for it, the marks and grid numbers it draws for its
// widget, and how it hides and goes.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Called directly by the tests below, because StepAll's table in GuiWorld.cpp has no row for the
// positioner. A test therefore decides exactly when the positioner steps or draws relative to its
// window and button.
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_debug_positioner_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_debug_positioner_Draw_64);

class DebugPositioner : public GuiWorld
{
};

// Follows one positioner from creation to removal. Building the button in debug mode leaves the
// positioner's id on the window, a frame puts the button in place, and the positioner's own Step
// and Draw are then run by hand against the recorded draw calls.
TEST_F(DebugPositioner, MarksItsWidgetAndWritesItsGridColumnAndRow)
{
    RecordScript(Script::scr_draw_text_exe, "text");
    Record(BUILTIN(draw_line), "line");
    SetGlobal(VAR(GUI_RULER_LARGE), 300);
    SetGlobal(VAR(GUI_RULER_FONT_SHADOW), 2);
    SetGlobal(VAR(DEBUG_MODE), 1);
    CInstance* window = Window(); // 600 x 400 at (340, 160); the screen sits at (0, 0)
    Step(window->m_ID, {});
    CInstance* button = Button(window, 2, -1, 1, "button_ok"); // 200 x 50
    // The id is kept apart from the pointer because the last check asks whether the instance still
    // exists, when the pointer may no longer be used.
    const int32_t positionerId = ToIndex(Real(window, VAR(my_debug_positioner)));
    CInstance* positioner = Live(positionerId);
    ASSERT_NE(positioner, nullptr);
    EXPECT_EQ(Real(positioner, VAR(my_parent)), button->m_ID);
    EXPECT_EQ(Real(positioner, VAR(x)), 340) << "made at the window's offset";
    EXPECT_EQ(Real(positioner, VAR(y)), 160);
    EXPECT_EQ(Real(positioner, VAR(timer_key_held)), 3);
    // With the window's corner at (340, 160), column 2 puts the button's centre at 340 + 300 + 130
    // = 770, and half its width of 200 gives a left edge of 670. Row -1 puts the centre at 360 -
    // 65 = 295, and half its height of 50 gives a top edge of 270.
    EXPECT_DOUBLE_EQ(Real(button, VAR(my_positioning_x)), 340 + 300 + 65 * 2 - 100) << "the grid's left edge";
    EXPECT_DOUBLE_EQ(Real(button, VAR(my_positioning_y)), 160 + 200 - 65 - 25) << "the grid's top edge";

    // The button needs this frame first: the expected marks below are built from its x and y,
    // which its Step sets from the window.
    Step(window->m_ID, {button->m_ID});
    vtl_Object_obj_gui_debug_positioner_Step_0(positioner, positioner);
    EXPECT_EQ(Real(positioner, VAR(visible)), 1);
    const double x = Real(button, VAR(x)), y = Real(button, VAR(y));
    ASSERT_DOUBLE_EQ(x, 340 + 300 + 130);
    vtl_Object_obj_gui_debug_positioner_Draw_64(positioner, positioner);
    const std::vector<Recorded> lines = Calls("line");
    ASSERT_EQ(lines.size(), 2u);
    const double left = 340 + 300 + 130 - 100, top = 160 + 200 - 65 - 25;
    // The first line is vertical through the left edge, from (670, 195) to (670, 395). The second
    // is horizontal through the top edge, from x 470 to x 970; its start is measured from the
    // button's centre and its end from the left edge.
    const double expected[2][4] = {{left, y - 100, left, y + 100}, {x - 300, top, left + 300, top}};
    for (size_t i = 0; i < 2; ++i)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(lines[i].Real(k), expected[i][k]) << "line " << i << " #" << k;
    const std::vector<Recorded> texts = Calls("text");
    ASSERT_EQ(texts.size(), 2u);
    const struct
    {
        double x;
        const char* text;
    } labels[] = {{x - 50, "2"}, {x + 50, "-1"}};
    // The labels stand 50 to either side of the centre, at x 720 and 820, and 15 above it, at y
    // 280. Comparing by index also fixes the order of the two calls.
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ(texts[i].Real(0), labels[i].x);
        EXPECT_DOUBLE_EQ(texts[i].Real(1), y - 50 * 0.3);
        EXPECT_EQ(texts[i].Real(2), 1);
        EXPECT_EQ(texts[i].Real(3), 2);
        EXPECT_EQ(texts[i].Text(4), labels[i].text) << "the column, then the row";
        EXPECT_EQ(texts[i].Real(5), 16777215);
        EXPECT_EQ(texts[i].Real(6), 1);
        EXPECT_EQ(texts[i].Real(7), 2);
        EXPECT_EQ(texts[i].Text(9), "FONT_DEFAULT_SMALL");
    }

    SetGlobal(VAR(DEBUG_MODE), 0);
    vtl_Object_obj_gui_debug_positioner_Step_0(positioner, positioner);
    EXPECT_EQ(Real(positioner, VAR(visible)), 0);
    // Debug mode is back on before the button is destroyed, so the removal checked last can't be
    // put down to the mode being off.
    SetGlobal(VAR(DEBUG_MODE), 1);
    vtl_Object_obj_gui_debug_positioner_Step_0(positioner, positioner);
    EXPECT_EQ(Real(positioner, VAR(visible)), 0) << "hidden for good";
    Call(BUILTIN(instance_destroy), button, button);
    vtl_Object_obj_gui_debug_positioner_Step_0(positioner, positioner);
    EXPECT_EQ(Live(positionerId), nullptr) << "it goes with its widget";
}

// A positioner is made visible with its widget, which stands at the GUI's corner until its first Step has put
// it on its window: the frame that built the widget drew its marks and grid numbers about that corner.
TEST_F(DebugPositioner, MarksItsWidgetOnlyOnceTheWidgetIsShown)
{
    RecordScript(Script::scr_draw_text_exe, "text");
    Record(BUILTIN(draw_line), "line");
    SetGlobal(VAR(GUI_RULER_LARGE), 300);
    SetGlobal(VAR(DEBUG_MODE), 1);
    CInstance* window = Window();
    Step(window->m_ID, {});
    CInstance* button = Button(window, 2, -1, 1, "button_ok");
    CInstance* positioner = Live(ToIndex(Real(window, VAR(my_debug_positioner))));
    ASSERT_NE(positioner, nullptr);
    // The positioner is already visible here, so the empty log that follows has to come from Draw
    // looking at the widget's own state. The positioner's Step is left out of this test for the
    // same reason.
    ASSERT_EQ(Real(positioner, VAR(visible)), 1);
    vtl_Object_obj_gui_debug_positioner_Draw_64(positioner, positioner);
    EXPECT_TRUE(Log().empty()) << "nothing while its widget is hidden";
    Step(window->m_ID, {button->m_ID});
    // Drops whatever the frame recorded, so the counts below belong to a single Draw.
    ClearLog();
    vtl_Object_obj_gui_debug_positioner_Draw_64(positioner, positioner);
    EXPECT_EQ(Calls("line").size(), 2u);
    const std::vector<Recorded> texts = Calls("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text(4), "2");
    EXPECT_EQ(texts[1].Text(4), "-1");
}

// Relies on GuiWorld::SetUp having set DEBUG_MODE to 0. The count is taken after the window is
// made and compared after both a button and a label, so it covers two different creation scripts.
TEST_F(DebugPositioner, NoneIsMadeOutsideDebugMode)
{
    CInstance* window = Window();
    const int32_t before = Count(Object::obj_gui_debug_positioner);
    Button(window, 0, 0, 1, "button_ok");
    Run(window, Script::scr_gui_create_label, {0, 0, "Text", "FONT_DEFAULT_SMALL", -1, -1, "DEFAULT", 1, 1, 0});
    EXPECT_EQ(Count(Object::obj_gui_debug_positioner), before);
}
