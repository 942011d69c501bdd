// The debug report of a loop that gave up, the overlay and its frame-rate read-out, and whether the mouse lies
// inside the window.
#include "tests/GameFramework/FrameworkWorld.h"

#include "Files/Base/RValue.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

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

// One text of the overlay as scr_draw_text_exe received it.
struct OverlayText
{
    double x, y, halign, valign;
    std::string text;
    double colour, outline;
    std::string font;
};
static std::vector<OverlayText> s_Texts;
static RValue* RecordText(CInstance*, CInstance*, RValue* result, int32_t count, RValue** arguments)
{
    const auto arg = [&](int32_t i) { return Argument(count, arguments, i); };
    const auto text = [&](int32_t i) { return std::string(arg(i).Text() != nullptr ? arg(i).Text() : "?"); };
    s_Texts.push_back({arg(0).Real(), arg(1).Real(), arg(2).Real(), arg(3).Real(), text(4), arg(5).Real(),
                       arg(7).Real(), text(9)});
    return result;
}
static RValue* SevenTweens(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    return Return(result, 7);
}

TEST_F(DebugTools, TheOverlayDrawsEachSectionOnlyUnderItsFlags)
{
    CodeTableEntry* entry = Script_GetData(Script::scr_draw_text_exe)->m_pEntry;
    const PFUNC_EVENT saved = entry->pFunc;
    entry->pFunc = CodeTable_Function(RecordText);
    CodeTableEntry* count = Script_GetData(Script::TweenSystemCount)->m_pEntry;
    const PFUNC_EVENT savedCount = count->pFunc;
    count->pFunc = CodeTable_Function(SevenTweens);
    SetGlobal(VAR(GUI_LEFT), 10);
    SetGlobal(VAR(GUI_TOP), 20);
    SetGlobal(VAR(GUI_RIGHT), 810);
    SetGlobal(VAR(GUI_BOTTOM), 620);
    SetGlobal(VAR(RULER_TINY), 40);
    SetGlobal(VAR(ID_PLAYER), -4);
    SetGlobal(VAR(INPUT_LEFT_HELD), 1);
    struct Case
    {
        double mode, borders, controls, fps;
        std::vector<std::string> texts; // each text's start, in order
    };
    const std::vector<std::string> rows = {"INPUT_UP_HELD      : 0", "INPUT_DOWN_HELD    : 0", "INPUT_LEFT_HELD    : 1",
                                           "INPUT_RIGHT_HELD   : 0", "INPUT_PAUSE_HELD   : 0",
                                           "INPUT_ACTION1_HELD : 0", "INPUT_ACTION2_HELD : 0"};
    const Case cases[] = {
        {0, 0, 0, 0, {}},
        {0, 1, 1, 0, {}},
        {1, 0, 0, 0, {}},
        {1, 1, 0, 0, {"BOTTOM LEFT", "BOTTOM RIGHT", "Tweens: 7"}},
        {1, 0, 1, 0, rows},
        {0, 0, 0, 1, {""}},
    };
    for (const Case& c : cases)
    {
        SetGlobal(VAR(DEBUG_MODE), c.mode);
        SetGlobal(VAR(DEBUG_SHOW_BORDERS), c.borders);
        SetGlobal(VAR(DEBUG_SHOW_CONTROLS), c.controls);
        SetGlobal(VAR(DEBUG_SHOW_FPS), c.fps);
        s_Texts.clear();
        Run(Script::scr_debug_draw);
        const std::string what = std::to_string(int(c.mode)) + std::to_string(int(c.borders)) +
                                 std::to_string(int(c.controls)) + std::to_string(int(c.fps));
        EXPECT_EQ(s_Texts.size(), c.texts.size()) << what;
        for (size_t i = 0; i < std::min(c.texts.size(), s_Texts.size()); ++i)
            EXPECT_EQ(s_Texts[i].text.rfind(c.texts[i], 0), 0u) << what << ": " << s_Texts[i].text;
    }
    entry->pFunc = saved;

    // Where the sections stand: the corner labels at the bottom corners, the tween count a little inside the
    // top right corner, the rows of held flags a ruler apart from the top left, the read-out bottom left.
    SetGlobal(VAR(DEBUG_MODE), 1);
    SetGlobal(VAR(DEBUG_SHOW_BORDERS), 1);
    SetGlobal(VAR(DEBUG_SHOW_CONTROLS), 1);
    SetGlobal(VAR(DEBUG_SHOW_FPS), 1);
    s_Texts.clear();
    entry->pFunc = CodeTable_Function(RecordText);
    Run(Script::scr_debug_draw);
    entry->pFunc = saved;
    count->pFunc = savedCount;
    ASSERT_EQ(s_Texts.size(), 11u);
    const struct
    {
        double x, y, halign, valign, colour, outline;
        const char* font;
    } places[] = {{10, 620, 0, 2, 32768, 0, "FONT_DEFAULT_MEDIUM"}, {810, 620, 2, 2, 32768, 0, "FONT_DEFAULT_MEDIUM"},
                  {800, 40, 2, 0, 32768, 4, "FONT_DEFAULT_SMALL"},   {10, 20, 0, 0, 32768, 0, "FONT_DEFAULT_SMALL"},
                  {10, 60, 0, 0, 32768, 0, "FONT_DEFAULT_SMALL"},    {10, 100, 0, 0, 32768, 0, "FONT_DEFAULT_SMALL"},
                  {10, 140, 0, 0, 32768, 0, "FONT_DEFAULT_SMALL"},   {10, 180, 0, 0, 32768, 0, "FONT_DEFAULT_SMALL"},
                  {10, 220, 0, 0, 32768, 0, "FONT_DEFAULT_SMALL"},   {10, 260, 0, 0, 32768, 0, "FONT_DEFAULT_SMALL"}};
    for (size_t i = 0; i < std::size(places); ++i)
    {
        const OverlayText& t = s_Texts[i];
        EXPECT_EQ(t.x, places[i].x) << i;
        EXPECT_EQ(t.y, places[i].y) << i;
        EXPECT_EQ(t.halign, places[i].halign) << i;
        EXPECT_EQ(t.valign, places[i].valign) << i;
        EXPECT_EQ(t.colour, places[i].colour) << i;
        EXPECT_EQ(t.outline, places[i].outline) << i;
        EXPECT_EQ(t.font, places[i].font) << i;
    }
    const OverlayText& readOut = s_Texts.back();
    EXPECT_EQ(readOut.x, 10);
    EXPECT_EQ(readOut.y, 620);
    EXPECT_EQ(readOut.valign, 2);
    EXPECT_EQ(readOut.outline, 4);
    EXPECT_EQ(readOut.font, "FONT_DEFAULT_MEDIUM");
    // realFPS/roomSpeed(fps), red while the measured rate is more than 5 below the room speed.
    const std::string shown = readOut.text;
    EXPECT_NE(shown.find('/'), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), ')') << shown;
    const double measured = std::atof(shown.c_str());
    const double speed = std::atof(shown.c_str() + shown.find('/') + 1);
    EXPECT_EQ(readOut.colour, measured < speed - 5 ? 255 : 65535) << shown;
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

namespace
{
// The pointer on the display and the window's corner, in display pixels.
double g_PointerX = 0, g_PointerY = 0, g_WindowX = 0, g_WindowY = 0;
void AnswerReal(RValue* result, double value)
{
    result->kind = VALUE_REAL;
    result->val = value;
}
void PointerX(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { AnswerReal(result, g_PointerX); }
void PointerY(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { AnswerReal(result, g_PointerY); }
void WindowX(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { AnswerReal(result, g_WindowX); }
void WindowY(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { AnswerReal(result, g_WindowY); }
} // namespace

TEST_F(MouseInWindow, ThePointerIsMeasuredFromTheWindowsCorner)
{
    Fake(BUILTIN(display_mouse_get_x), PointerX);
    Fake(BUILTIN(display_mouse_get_y), PointerY);
    Fake(BUILTIN(window_get_x), WindowX);
    Fake(BUILTIN(window_get_y), WindowY);
    SetGlobal(VAR(STAGE_RIGHT), 960);
    SetGlobal(VAR(STAGE_BOTTOM), 640);
    const struct
    {
        double pointerX, pointerY, windowX, windowY, x, y, inside;
    } cases[] = {{500, 400, 100, 50, 400, 350, 1},
                 {100, 300, 100, 50, 0, 250, 0},
                 {1200, 300, 240, 50, 960, 250, 0},
                 {40, 30, 100, 50, -60, -20, 0}};
    for (const auto& c : cases)
    {
        g_PointerX = c.pointerX, g_PointerY = c.pointerY, g_WindowX = c.windowX, g_WindowY = c.windowY;
        Run(Script::scr_mouse_in_window_init);
        EXPECT_EQ(Get(m_pSelf, VAR(mouse_screen_x)).Real(), c.x);
        EXPECT_EQ(Get(m_pSelf, VAR(mouse_screen_y)).Real(), c.y);
        // The check tests the last measurement, not the pointer of now.
        g_PointerX = 500, g_PointerY = 400, g_WindowX = 0, g_WindowY = 0;
        EXPECT_EQ(Run(Script::scr_mouse_in_window_update).Real(), c.inside) << c.pointerX << ", " << c.pointerY;
    }
}
