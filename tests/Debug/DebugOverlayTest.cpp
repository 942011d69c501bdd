// The debug overlay's statistics and exit report, the scale of its timing bars, its text helpers and the
// hidden click sequences with the switches they reveal.
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/IO_Main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
std::string Report()
{
    testing::internal::CaptureStdout();
    DebugOverlay_ReportFPS();
    return testing::internal::GetCapturedStdout();
}

const std::string kDashes(63, '-');

// A click space of 200 x 100: grid cells are 20 x 10.
constexpr int32_t kW = 200, kH = 100;
struct Click
{
    int32_t x, y;
};
const Click kMenuClicks[] = {{5, 5}, {195, 5}, {195, 95}, {5, 95}, {5, 5}, {100, 50}, {5, 5}};
const Click kSwitchClicks[] = {{5, 5}, {5, 95}, {195, 95}, {195, 5}, {5, 5}, {5, 95}, {195, 95}, {195, 5}};
} // namespace

TEST(DebugOverlay, ExitReportOnlyOnceAFrameHasCounted)
{
    DebugOverlay_ResetStatistics();
    for (int32_t i = 0; i < 100; ++i)
        DebugOverlay_RecordFrame(16667);
    EXPECT_EQ(Report(), "") << "no frame counted yet: no figures to report";
    DebugOverlay_RecordFrame(16667);
    EXPECT_EQ(Report(), "") << "the 101st frame still counts not";
    DebugOverlay_RecordFrame(16667);
    EXPECT_EQ(Report(), kDashes + "\nminFPS, maxFPS, avgFPS\n59, 59, 44\n" + kDashes + "\n");
}

TEST(DebugOverlay, RatesAndStatistics)
{
    DebugOverlay_ResetStatistics();
    EXPECT_EQ(DebugOverlay_RecordFrame(16667), 59) << "16,667 microseconds is just under 60 a second";
    EXPECT_NEAR(DebugOverlay_GetLastRate(), 59.998f, 0.01f);
    for (int32_t i = 0; i < 100; ++i)
        DebugOverlay_RecordFrame(16667);
    DebugOverlay_RecordFrame(10000);  // 100: avg (100 + 30) / 2 = 65
    DebugOverlay_RecordFrame(50000);  // 20: avg (20 + 65) / 2 = 42
    DebugOverlay_RecordFrame(0);      // no time at all counts as 0, never a division by zero
    EXPECT_NE(Report().find("\n0, 100, 21\n"), std::string::npos) << Report();
    DebugOverlay_ResetStatistics();
}

TEST(DebugOverlay, BarsSpanTheWidthInSixtiethsOfASecond)
{
    EXPECT_NEAR(DebugOverlay_BarX(1000 + 16667, 1000, 400), 100.0f, 0.01f) << "a sixtieth is a quarter";
    EXPECT_EQ(DebugOverlay_BarX(1000, 1000, 400), 0.0f);
    EXPECT_NEAR(DebugOverlay_BarX(66667, 0, 640), 640.0f, 0.01f);
}

TEST(DebugOverlay, TextHelpers)
{
    DebugOverlay_Init();
    const int32_t blank = g_BuiltinGlyphs[0][2];
    const int32_t a = g_BuiltinGlyphs['A' - BUILTIN_GLYPH_FIRST][2];
    EXPECT_EQ(DebugOverlay_TextWidth("A A", 3), 2 * a + blank);
    EXPECT_EQ(DebugOverlay_TextWidth("A A", 1), a) << "at most n characters";
    EXPECT_EQ(DebugOverlay_TextWidth("\xF0", 1), blank) << "a code above 136 advances as a blank";
    EXPECT_EQ(DebugOverlay_Print(10, 0, 0, 0, "\t"), 64 - 10 + 2) << "a tab at x 10 moves to 64";
    EXPECT_EQ(DebugOverlay_Print(70, 0, 0, 0, "\tA"), 128 - 70 + a + 2);
    EXPECT_EQ(DebugOverlay_GetLineHeight(), float(g_BuiltinGlyphs[0][3] + 2));
}

TEST(DebugOverlay, HiddenClicksOpenTheMenuAndItsSwitches)
{
    const int32_t saved = g_OverlayFlags;
    g_OverlayFlags = 0;
    DebugOverlay_ResetStatistics();
    // A wrong click restarts the sequence; a click outside the window leaves it as it is.
    for (size_t i = 0; i < 3; ++i)
        DebugOverlay_HandleClick(kMenuClicks[i].x, kMenuClicks[i].y, kW, kH);
    DebugOverlay_HandleClick(100, 50, kW, kH);
    for (size_t i = 0; i < 6; ++i)
    {
        DebugOverlay_HandleClick(kMenuClicks[i].x, kMenuClicks[i].y, kW, kH);
        DebugOverlay_HandleClick(-5, 500, kW, kH);
    }
    EXPECT_EQ(g_OverlayFlags, 0);
    DebugOverlay_HandleClick(kMenuClicks[6].x, kMenuClicks[6].y, kW, kH);
    EXPECT_EQ(g_OverlayFlags, DEBUG_OVERLAY_MENU) << "seven cells open the menu";

    for (const Click& c : kSwitchClicks)
        DebugOverlay_HandleClick(c.x, c.y, kW, kH);
    EXPECT_EQ(g_OverlayFlags, DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES) << "eight more show the switches";

    struct Case
    {
        const char* name;
        int32_t x, y;
        int32_t flags;
    } cases[] = {
        {"11, 11 turns the bars on", 11, 11, DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES | DEBUG_OVERLAY_BARS},
        {"73, 25 turns them off", 73, 25, DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES},
        {"10, 31 does nothing: the audio switch starts at 11", 10, 31, DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES},
        {"11, 31 turns the audio view on", 11, 31, DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES | DEBUG_OVERLAY_AUDIO},
        {"CLOSE hides the band and the switches", kW - 50, 88, DEBUG_OVERLAY_AUDIO},
    };
    for (const Case& c : cases)
    {
        DebugOverlay_HandleClick(c.x, c.y, kW, kH);
        EXPECT_EQ(g_OverlayFlags, c.flags) << c.name;
    }
    g_OverlayFlags = saved;
}

TEST(DebugOverlay, ACloseClickAlsoCountsTowardsTheSwitchSequence)
{
    const int32_t saved = g_OverlayFlags;
    g_OverlayFlags = DEBUG_OVERLAY_MENU;
    DebugOverlay_ResetStatistics();
    // Seven of the eight switch cells, then "CLOSE": the close click is not the eighth cell, so the switch
    // sequence starts again and, with the menu opened anew, the missing cell alone shows nothing.
    for (size_t i = 0; i < 7; ++i)
        DebugOverlay_HandleClick(kSwitchClicks[i].x, kSwitchClicks[i].y, kW, kH);
    DebugOverlay_HandleClick(kW - 50, 88, kW, kH);
    EXPECT_EQ(g_OverlayFlags, 0);
    g_OverlayFlags = DEBUG_OVERLAY_MENU;
    DebugOverlay_HandleClick(kSwitchClicks[7].x, kSwitchClicks[7].y, kW, kH);
    EXPECT_EQ(g_OverlayFlags, DEBUG_OVERLAY_MENU);
    for (const Click& c : kSwitchClicks)
        DebugOverlay_HandleClick(c.x, c.y, kW, kH);
    EXPECT_EQ(g_OverlayFlags, DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES);
    g_OverlayFlags = saved;
    DebugOverlay_ResetStatistics();
}

// The next game of the restart loop starts its graphics again: its exit report gives its own frames only,
// the first hundred of them left out as for the first game.
TEST(DebugOverlay, EachGameReportsItsOwnFrameRates)
{
    const auto run = [](int32_t frames, int64_t micros)
    {
        for (int32_t i = 0; i < frames; ++i)
            DebugOverlay_RecordFrame(micros);
    };
    DebugOverlay_ResetStatistics();
    run(150, 16667);
    const std::string alone = Report();
    ASSERT_NE(alone, "");

    DebugOverlay_ResetStatistics();
    run(300, 10000);
    DebugOverlay_Init();
    EXPECT_EQ(Report(), "") << "the game before's frames";
    run(150, 16667);
    EXPECT_EQ(Report(), alone);
    DebugOverlay_ResetStatistics();
}

// A frame that stops at a stage (a room change, the end of the game) leaves the run loop's bar open: the
// frame's time is still the whole of it, not the present alone.
TEST(DebugOverlay, AFrameEndedWithABarOpenTakesItsWholeTime)
{
    DebugOverlay_ResetStatistics();
    DebugOverlay_BeginFrame();
    DebugOverlay_PushTimer("Update", 0xFF0000FFu);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DebugOverlay_EndFrame();
    EXPECT_LE(DebugOverlay_GetLastRate(), 50.0f);
    EXPECT_GT(DebugOverlay_GetLastRate(), 0.0f) << "a frame of no time";
    DebugOverlay_ResetStatistics();
}

// Past the bars a frame can hold, a bar is not kept, and closing it closes nothing: the bars still open, the
// frame's own among them, run on to their own ends.
TEST(DebugOverlay, BarsBeyondTheLimitLeaveTheOpenBarsOpen)
{
    DebugOverlay_ResetStatistics();
    DebugOverlay_BeginFrame();
    DebugOverlay_PushTimer("Update", 0xFF0000FFu);
    for (int32_t i = 0; i < 1100; ++i)
    {
        DebugOverlay_PushTimer("Text", 0x00FFFF00u);
        DebugOverlay_PopTimer();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DebugOverlay_PopTimer();
    DebugOverlay_EndFrame();
    EXPECT_LE(DebugOverlay_GetLastRate(), 50.0f) << "the frame's bar closed with the texts";
    EXPECT_GT(DebugOverlay_GetLastRate(), 0.0f) << "the frame's bar closed with the texts";
    DebugOverlay_ResetStatistics();
}

// A room or view port as wide as a game may set (a billion pixels) is a click space like any other: the
// clicks find their cells.
TEST(DebugOverlay, HiddenClicksFindTheirCellsInAHugeClickSpace)
{
    const int32_t saved = g_OverlayFlags;
    g_OverlayFlags = 0;
    DebugOverlay_ResetStatistics();
    constexpr int32_t huge = 1 << 30;
    for (const Click& c : kMenuClicks)
        DebugOverlay_HandleClick(int32_t(int64_t(c.x) * huge / kW), int32_t(int64_t(c.y) * huge / kH), huge, huge);
    EXPECT_EQ(g_OverlayFlags, DEBUG_OVERLAY_MENU);
    g_OverlayFlags = saved;
    DebugOverlay_ResetStatistics();
}

// A frame presented in the middle of a stage (action_sleep's redraw, leaving full screen for a dialog) ends the
// bars open then; the stage's own close later comes inside the next frame, whose bar it must not close: that
// frame's time runs to its end.
TEST(DebugOverlay, AStageClosedAfterAPresentInsideItLeavesTheNextFramesBarOpen)
{
    DebugOverlay_ResetStatistics();
    DebugOverlay_BeginFrame();
    DebugOverlay_PushTimer("Update", 0xFF0000FFu);
    DebugOverlay_EndFrame();
    DebugOverlay_BeginFrame();
    DebugOverlay_PopTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DebugOverlay_EndFrame();
    EXPECT_LE(DebugOverlay_GetLastRate(), 50.0f) << "the frame's bar closed with the stage opened before it";
    EXPECT_GT(DebugOverlay_GetLastRate(), 0.0f) << "the frame's bar closed with the stage opened before it";
    DebugOverlay_ResetStatistics();
}

// A frame presented inside a stage ends twice for one input frame: its click is taken once, so a switch it
// hits is turned over once, and the next input frame's click is taken again.
TEST(DebugOverlay, AClickIsTakenOnceWhenItsFrameIsPresentedTwice)
{
    const int32_t saved = g_OverlayFlags, clientW = g_ClientWidth, clientH = g_ClientHeight;
    g_ClientWidth = kW;
    g_ClientHeight = kH;
    IO_Init();
    g_OverlayFlags = DEBUG_OVERLAY_MENU | DEBUG_OVERLAY_SWITCHES;
    IO_SetPendingMousePosition(20, 15); // on the frame-rate switch
    for (int32_t click = 1; click <= 2; ++click)
    {
        IO_OnMouseDown(1, 20, 15);
        IO_Update();
        IO_OnMouseUp(1, 20, 15);
        IO_Update();
        ASSERT_TRUE(IO_ButtonReleased(1, 0));
        for (int32_t present = 0; present < 2; ++present)
        {
            DebugOverlay_BeginFrame();
            DebugOverlay_EndFrame();
        }
        EXPECT_EQ(g_OverlayFlags & DEBUG_OVERLAY_BARS, click == 1 ? DEBUG_OVERLAY_BARS : 0) << "click " << click;
    }
    IO_Clear();
    IO_Update();
    IO_Shutdown();
    g_OverlayFlags = saved;
    g_ClientWidth = clientW;
    g_ClientHeight = clientH;
    DebugOverlay_ResetStatistics();
}
