// The statistics screen as the player first sees it: its meters stand on their rows from the frame the screen
// opens in.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Game;

class StatisticsScreen : public MenuWorld
{
};

// Every widget but the meter stays hidden until its first Step has put it on its window; the meter is shown
// at once, so the frame that opens the screen draws it where its window carries it, not about the GUI's corner.
TEST_F(StatisticsScreen, TheMetersAreDrawnOnTheirRowsInTheFrameTheScreenOpens)
{
    g_Fake.loggedOn = true;
    SetGlobal(VAR(STEAM_ACTIVE), 1);
    RecordScript(Script::scr_draw_meter_exe, "meter");
    Menus("MENU STATS [INI]");
    Frame();
    std::vector<CInstance*> meters;
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(Object::obj_gui_stat_meter, s, o, [&] { meters.push_back(s); });
    ASSERT_EQ(meters.size(), 5u);
    for (CInstance* meter : meters)
    {
        CInstance* window = Live(ToIndex(Real(meter, VAR(my_parent))));
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(Real(meter, VAR(visible)), 1);
        PerformInstanceEvent(meter, meter, 8, 64);
        const std::vector<Recorded> drawn = Calls("meter");
        ASSERT_FALSE(drawn.empty());
        const double half = Real(meter, VAR(my_width)) / 2, halfHigh = Real(meter, VAR(my_height)) / 2;
        EXPECT_NEAR(drawn.back().Real(0), Real(window, VAR(x)) + Real(meter, VAR(my_x)) - half, 0.01);
        EXPECT_NEAR(drawn.back().Real(1), Real(window, VAR(y)) + Real(meter, VAR(my_y)) - halfHigh, 0.01);
    }
}
