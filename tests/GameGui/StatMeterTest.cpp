// The statistics bar on a window: placed by the window's grid, carried with the window, drawn in its reds
// only while the platform user is logged on, and gone with its window.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

using namespace Game;

GAME_EVENT_DECLARATION(vtl_Object_obj_gui_stat_meter_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_stat_meter_Draw_64);

class StatMeter : public GuiWorld
{
protected:
    CInstance* Meter(CInstance* window, double value, double maximum)
    {
        Run(window, Script::scr_gui_create_stat_meter, {2, 1, value, maximum, 200, 20});
        return FindInstance(ToIndex(Real(window, VAR(my_child))));
    }
    double Rgb(int32_t r, int32_t g, int32_t b) { return Builtin("make_colour_rgb", {r, g, b}).Real(); }
};

TEST_F(StatMeter, FollowsItsWindowAndGoesWithIt)
{
    CInstance* window = Window(600, 400);
    CInstance* meter = Meter(window, 30, 60);
    ASSERT_NE(meter, nullptr);
    // Column 2 and row 1 of the window's grid (0.65 tiny rulers a step, counted from its middle), a fortieth of a
    // ruler lower.
    EXPECT_DOUBLE_EQ(Real(meter, VAR(my_x)), 100 * 0.65 * 2 + 300);
    EXPECT_DOUBLE_EQ(Real(meter, VAR(my_y)), 100 * 0.65 + 200 + 2.5);
    EXPECT_DOUBLE_EQ(Real(meter, VAR(depth)), Real(window, VAR(depth)) - 0.5);
    Set(window, VAR(x), 111);
    Set(window, VAR(y), 222);
    vtl_Object_obj_gui_stat_meter_Step_0(meter, meter);
    EXPECT_DOUBLE_EQ(Real(meter, VAR(x)), 111 + 430);
    EXPECT_DOUBLE_EQ(Real(meter, VAR(y)), 222 + 267.5);

    const int32_t id = meter->m_ID;
    Call(BUILTIN(instance_destroy), window, window);
    vtl_Object_obj_gui_stat_meter_Step_0(meter, meter);
    EXPECT_EQ(Live(id), nullptr);
}

TEST_F(StatMeter, DrawsItsValueInShadesOfRedOnlyWhileLoggedOn)
{
    RecordScript(Script::scr_draw_meter_exe, "meter");
    CInstance* window = Window(600, 400);
    CInstance* meter = Meter(window, 30, 60);
    Set(meter, VAR(x), 500);
    Set(meter, VAR(y), 300);
    g_Fake.loggedOn = false;
    vtl_Object_obj_gui_stat_meter_Draw_64(meter, meter);
    EXPECT_TRUE(Calls("meter").empty());

    g_Fake.loggedOn = true;
    vtl_Object_obj_gui_stat_meter_Draw_64(meter, meter);
    const std::vector<Recorded> drawn = Calls("meter");
    ASSERT_EQ(drawn.size(), 1u);
    const double expected[] = {
        400, 290, 600, 310, 30, 60, Rgb(20, 0, 6), Rgb(255, 0, 0), Rgb(202, 4, 11), Rgb(151, 7, 22), Rgb(100, 11, 33)};
    for (size_t k = 0; k < 11; ++k)
        EXPECT_DOUBLE_EQ(drawn[0].Real(k), expected[k]) << "argument " << k;
    EXPECT_EQ(expected[7], 255);
}
