// The debug report of a loop that gave up, the frame-rate read-out's refresh, and whether the mouse lies
// inside the window.
#include "tests/GameFramework/FrameworkWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class DebugTools : public FrameworkWorld
{
protected:
    void SetUp() override
    {
        FrameworkWorld::SetUp();
        StartUp();
        g_Fake.debugLines.clear();
    }
};

TEST_F(DebugTools, ALoopThatGaveUpIsReportedOnlyInDebugMode)
{
    SetGlobal(VAR(DO_EXIT), 0);
    Run(Script::scr_do_debug, {"couldn't find the next ad"});
    EXPECT_TRUE(g_Fake.debugLines.empty()) << "the defaults report nothing";
    SetGlobal(VAR(DEBUG_MODE), 1);
    SetGlobal(VAR(DO_EXIT), 3);
    Run(Script::scr_do_debug, {"still counting"});
    EXPECT_TRUE(g_Fake.debugLines.empty()) << "the loop has not given up";
    SetGlobal(VAR(DO_EXIT), 0);
    Run(Script::scr_do_debug, {"couldn't find the next ad"});
    ASSERT_EQ(g_Fake.debugLines.size(), 1u);
    EXPECT_EQ(g_Fake.debugLines[0].rfind("ERROR: Bailed on loop in object obj_main_engine(", 0), 0u) << g_Fake.debugLines[0];
    EXPECT_NE(g_Fake.debugLines[0].find(") for reason: couldn't find the next ad"), std::string::npos);
}

TEST_F(DebugTools, TheReadOutRefreshesAtOnceAndThenEveryTenthCall)
{
    EXPECT_EQ(Global(VAR(DEBUG_SHOW_FPS)), 0);
    EXPECT_EQ(Global(VAR(DEBUG_AUDIO)), 1);
    Run(Script::scr_fps_update);
    EXPECT_EQ(Get(m_pSelf, VAR(timer_updateFPS)).Real(), 10);
    ASSERT_NE(Get(m_pSelf, VAR(roomSpeed)).Text(), nullptr);
    for (int call = 1; call < 10; ++call)
    {
        Run(Script::scr_fps_update);
        EXPECT_EQ(Get(m_pSelf, VAR(timer_updateFPS)).Real(), 10 - call);
    }
    Run(Script::scr_fps_update);
    EXPECT_EQ(Get(m_pSelf, VAR(timer_updateFPS)).Real(), 10);
}

class MouseInWindow : public FrameworkWorld
{
};

TEST_F(MouseInWindow, TheEdgesCountAsOutside)
{
    SetGlobal(VAR(STAGE_RIGHT), 958);
    SetGlobal(VAR(STAGE_BOTTOM), 638);
    const struct
    {
        double x, y, inside;
    } cases[] = {{1, 1, 1}, {0, 300, 0}, {300, 0, 0}, {957.5, 637, 1}, {958, 300, 0}, {300, 638, 0}, {-5, 300, 0}};
    for (const auto& c : cases)
    {
        Set(m_pSelf, VAR(mouse_screen_x), c.x);
        Set(m_pSelf, VAR(mouse_screen_y), c.y);
        EXPECT_EQ(Run(Script::scr_mouse_in_window_update).Real(), c.inside) << c.x << ", " << c.y;
    }
}
