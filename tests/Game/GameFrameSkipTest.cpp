// The frame-skip add-on against a clock the test sets: every second frame is left out while the squared
// frame times average over the budget, and never while they fit.
#include "tests/Game/GameRun.h"

#include "Files/Run/Run_Main.h"

#include <gtest/gtest.h>

extern void vtl_Object_RXF_FrameSkip_obj_Step_2(CInstance*, CInstance*);
extern void vtl_Object_RXF_FrameSkip_obj_Destroy_0(CInstance*, CInstance*);

namespace
{
double s_Clock = 0;
void Clock(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = s_Clock;
}
} // namespace

class GameFrameSkip : public GameRun
{
protected:
    // One End Step after a frame that took the given microseconds; true when the next draw is left out.
    bool EndStep(double microseconds)
    {
        s_Clock += microseconds;
        vtl_Object_RXF_FrameSkip_obj_Step_2(m_Skip, m_Skip);
        return Game::GetReal(m_Skip, VAR(skip_frame)) > 0.5;
    }
    void StartAddOn()
    {
        Start();
        ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
        s_Clock = 1000000;
        InstallBuiltin("get_timer", Clock);
        m_Skip = Create(Object::RXF_FrameSkip_obj);
        ASSERT_NE(m_Skip, nullptr);
        ASSERT_EQ(Game::GetReal(m_Skip, VAR(numvals)), 300) << "five seconds at 60 steps";
    }
    CInstance* m_Skip = nullptr;
};

TEST_F(GameFrameSkip, FramesWithinTheBudgetAreAllDrawn)
{
    StartAddOn();
    for (int32_t i = 0; i < 600; ++i)
        ASSERT_FALSE(EndStep(16900)) << "step " << i;
    const Game::Value readout = Game::Get(m_Skip, VAR(debug_txt));
    ASSERT_NE(readout.Text(), nullptr);
    EXPECT_EQ(std::string(readout.Text()).substr(std::string(readout.Text()).size() - 8), "#SKIP: 0");
}

TEST_F(GameFrameSkip, SlowFramesSkipEverySecondDrawOnceTheWindowFills)
{
    StartAddOn();
    int32_t firstSkip = -1;
    std::vector<bool> skips;
    for (int32_t i = 0; i < 700; ++i)
    {
        const bool skip = EndStep(40000);
        skips.push_back(skip);
        if (skip && firstSkip < 0) firstSkip = i;
    }
    // The zeros of a fresh window hold the average down until enough slow frames are in it.
    EXPECT_GT(firstSkip, 10);
    ASSERT_GT(firstSkip, 0);
    for (size_t i = size_t(firstSkip); i + 1 < skips.size(); ++i)
        EXPECT_NE(skips[i], skips[i + 1]) << "drawn and skipped frames alternate, at " << i;
    const Game::Value readout = Game::Get(m_Skip, VAR(debug_txt));
    ASSERT_NE(readout.Text(), nullptr);
    EXPECT_NE(std::string(readout.Text()).find("#SKIP: 1"), std::string::npos) << readout.Text();

    // A room change starts the measurement again, and the add-on going always leaves drawing on.
    extern void vtl_Object_RXF_FrameSkip_obj_Other_4(CInstance*, CInstance*);
    vtl_Object_RXF_FrameSkip_obj_Other_4(m_Skip, m_Skip);
    EXPECT_FALSE(EndStep(40000));
    EXPECT_FALSE(EndStep(40000));
}

TEST_F(GameFrameSkip, OneLongFrameThinsTheDrawsAtOnceAndTheReadoutShowsTheCost)
{
    StartAddOn();
    // The first End Step measures from the reset it makes itself: a sample of 0 whatever the clock says.
    EXPECT_FALSE(EndStep(5000000));
    EXPECT_EQ(Game::GetAt(m_Skip, VAR(vals), 0).Real(), 0);
    // A second of frame weighs 1e12 x 59 / 1e6 in the window of 300: the average is over budget at once, and
    // the frames of odd count are left out from here on, measured or not.
    const bool skips[] = {EndStep(1000000), EndStep(1000), EndStep(1000), EndStep(1000)};
    EXPECT_DOUBLE_EQ(Game::GetAt(m_Skip, VAR(vals), 1).Real(), 59000000);
    EXPECT_TRUE(skips[0]);
    EXPECT_FALSE(skips[1]);
    EXPECT_TRUE(skips[2]);
    EXPECT_FALSE(skips[3]);
    EXPECT_EQ(g_AutomaticDraw, 1);
    const Game::Value readout = Game::Get(m_Skip, VAR(debug_txt));
    ASSERT_NE(readout.Text(), nullptr);
    const std::string text = readout.Text();
    EXPECT_EQ(text.rfind("FPS/ROOM_SPEED/FPS REAL:#", 0), 0u) << text;
    EXPECT_NE(text.find("/60/"), std::string::npos) << text;
    EXPECT_NE(text.find("#Cost: 11.80/1#SKIP: 1"), std::string::npos) << text;

    // Going while a draw is switched off leaves drawing on.
    EXPECT_TRUE(EndStep(1000));
    EXPECT_EQ(g_AutomaticDraw, 0);
    vtl_Object_RXF_FrameSkip_obj_Destroy_0(m_Skip, m_Skip);
    EXPECT_EQ(g_AutomaticDraw, 1);
    EXPECT_EQ(Game::GetReal(m_Skip, VAR(draw_enabled)), 1);
}

TEST_F(GameFrameSkip, LeavingTheRoomOnASkippedFrameLeavesDrawingOn)
{
    StartAddOn();
    EXPECT_FALSE(EndStep(0));
    EXPECT_TRUE(EndStep(1000000));
    ASSERT_EQ(g_AutomaticDraw, 0);
    // The add-on is no part of the next room: no End Step of its own will switch drawing back on there.
    Run_GotoRoom(Room::room_bootup);
    EXPECT_NE(g_RunRoomIndex, Room::rm_gameplay);
    EXPECT_EQ(g_AutomaticDraw, 1) << "the screen would stay undrawn";
}
