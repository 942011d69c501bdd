// The statistics screen as the player first sees it: its meters appear on their rows.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Game;

class StatisticsScreen : public MenuWorld
{
};

// Every widget stays hidden until its first Step has put it on its window, and so does the meter: in the frame
// that opens the screen its window still stands at the GUI's corner, and a meter drawn then lay about it.
TEST_F(StatisticsScreen, TheMetersAppearOnTheirRows)
{
    g_Fake.loggedOn = true;
    SetGlobal(VAR(STEAM_ACTIVE), 1);
    RecordScript(Script::scr_draw_meter_exe, "meter");
    Menus("MENU STATS [INI]");
    int32_t shown = 0;
    for (int32_t frame = 0; frame < 4; ++frame)
    {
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
            if (!(Real(meter, VAR(visible)) > 0.5)) continue;
            ++shown;
            PerformInstanceEvent(meter, meter, 8, 64);
            const std::vector<Recorded> drawn = Calls("meter");
            ASSERT_FALSE(drawn.empty());
            const double left = Real(window, VAR(x)) + Real(meter, VAR(my_x)) - Real(meter, VAR(my_width)) / 2;
            EXPECT_NEAR(drawn.back().Real(0), left, 0.01);
            EXPECT_GT(drawn.back().Real(0), Real(window, VAR(x))) << "frame " << frame;
        }
    }
    EXPECT_GT(shown, 0);
}
