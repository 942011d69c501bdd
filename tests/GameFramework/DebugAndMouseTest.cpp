// The debug report of a loop that gave up, the overlay and its frame-rate read-out, and whether the mouse lies
// inside the window.
#include "tests/GameFramework/FrameworkWorld.h"

#include "Files/Base/RValue.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace Game;

// Checks the debug scripts by capturing what they report and draw, and the mouse check by feeding
// it pointer and window positions. For the overlay, the table entry of scr_draw_text_exe is
// pointed at a recorder that appends to s_Texts, which has to be cleared before each draw that is
// examined. The fullest test also replaces the getters of the frame-rate variables and records
// rectangles and blend modes in g_Calls. Replaced script entries and getters are saved first and
// put back at the end, so that later tests get the real ones. Debug lines written during start-up
// are dropped before a test begins.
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
    // DO_EXIT is the loop's remaining count: 0 means that it ran out, and 3 below means that it
    // has not given up. A report needs both a zero count and DEBUG_MODE.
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
    // rfind with position 0 matches only at the start of the text. The line is checked in two
    // pieces because the instance number between the parentheses is not fixed.
    EXPECT_EQ(g_Fake.debugLines[0].rfind("ERROR: Bailed on loop in object obj_main_engine(", 0), 0u) << g_Fake.debugLines[0];
    EXPECT_NE(g_Fake.debugLines[0].find(") for reason: couldn't find the next ad"), std::string::npos);
}

TEST_F(DebugTools, TheReadOutRefreshesAtOnceAndThenEveryTenthCall)
{
    EXPECT_EQ(Global(VAR(DEBUG_SHOW_FPS)), 0);
    EXPECT_EQ(Global(VAR(DEBUG_AUDIO)), 1);
    Run(Script::scr_fps_update);
    // The first call finds no running countdown, so it refreshes the text at once and sets the
    // timer to 10.
    EXPECT_EQ(Get(m_pSelf, VAR(timer_updateFPS)).Real(), 10);
    ASSERT_NE(Get(m_pSelf, VAR(roomSpeed)).Text(), nullptr);
    // Nine calls take the timer from 9 down to 1 without a refresh. The tenth, after the loop,
    // uses up the last count and starts again at 10.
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
    // For the alignments, 0 is left or top and 2 is right or bottom. The field order matters,
    // since RecordText and the expected table fill the struct by position.
    double x, y, halign, valign;
    std::string text;
    double colour, outline;
    std::string font;
};
static std::vector<OverlayText> s_Texts;
// Stands in for scr_draw_text_exe with the signature of a compiled script. It keeps arguments 0 to
// 5, 7 and 9; the tests do not look at 6 and 8.
static RValue* RecordText(CInstance*, CInstance*, RValue* result, int32_t count, RValue** arguments)
{
    const auto arg = [&](int32_t i) { return Argument(count, arguments, i); };
    // A missing text becomes "?", because a std::string must not be built from a null pointer.
    const auto text = [&](int32_t i) { return std::string(arg(i).Text() != nullptr ? arg(i).Text() : "?"); };
    s_Texts.push_back({arg(0).Real(), arg(1).Real(), arg(2).Real(), arg(3).Real(), text(4), arg(5).Real(),
                       arg(7).Real(), text(9)});
    return result;
}
// Gives the tween count a fixed value, so that the overlay's line can be compared as "Tweens: 7".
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
    // With -4 there is no player instance, which keeps the player's lines out of the counts below.
    SetGlobal(VAR(ID_PLAYER), -4);
    // One held flag among zeros shows that each row prints its own flag and not a neighbour's.
    SetGlobal(VAR(INPUT_LEFT_HELD), 1);
    struct Case
    {
        double mode, borders, controls, fps;
        std::vector<std::string> texts; // each text's start, in order
    };
    const std::vector<std::string> rows = {"INPUT_UP_HELD      : 0", "INPUT_DOWN_HELD    : 0", "INPUT_LEFT_HELD    : 1",
                                           "INPUT_RIGHT_HELD   : 0", "INPUT_PAUSE_HELD   : 0",
                                           "INPUT_ACTION1_HELD : 0", "INPUT_ACTION2_HELD : 0"};
    // Borders and controls draw nothing unless DEBUG_MODE is on as well, while the frame-rate
    // read-out needs only its own flag. Its expected text is empty, which matches any start, so
    // that case checks just that one text is drawn.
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
        // Names the case by its four flags, such as 1100 for debug mode with borders.
        const std::string what = std::to_string(int(c.mode)) + std::to_string(int(c.borders)) +
                                 std::to_string(int(c.controls)) + std::to_string(int(c.fps));
        EXPECT_EQ(s_Texts.size(), c.texts.size()) << what;
        // Stops at the shorter list, so a wrong number of texts is reported above without reading
        // past the end here.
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
    // Two corner labels, the tween count, seven rows of held flags and the read-out make 11. The
    // table below covers the first ten, and the read-out is checked on its own.
    ASSERT_EQ(s_Texts.size(), 11u);
    const struct
    {
        // The places follow from the GUI edges and the ruler of 40: the rows start at GUI_TOP, 20,
        // and the seventh stands at 20 + 6 * 40 = 260. The tween count is 10 in from the right
        // edge and 20 below the top.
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
    // atof stops at the first character that is not part of a number, so it reads the rate before
    // the slash and then the room speed up to the parenthesis. The rates are the engine's own
    // here, so the expected colour has to be worked out from the text.
    const double measured = std::atof(shown.c_str());
    const double speed = std::atof(shown.c_str() + shown.find('/') + 1);
    // Colours keep red in the lowest byte: 255 is red, and 65535 is red with green, which is
    // yellow.
    EXPECT_EQ(readOut.colour, measured < speed - 5 ? 255 : 65535) << shown;
}

namespace
{
// Built-in variables answered by the test: the frame rates and the room speed the read-out shows.
double g_FpsReal = 0, g_Fps = 0, g_RoomSpeed = 0;
// Has the form of a built-in variable's getter, so it can be put in the variable table. It writes
// both kind and value, since the result arrives without a usable type.
bool FpsReal(CInstance*, int32_t, RValue* result)
{
    result->kind = VALUE_REAL;
    result->val = g_FpsReal;
    return true;
}
bool Fps(CInstance*, int32_t, RValue* result)
{
    result->kind = VALUE_REAL;
    result->val = g_Fps;
    return true;
}
bool RoomSpeed(CInstance*, int32_t, RValue* result)
{
    result->kind = VALUE_REAL;
    result->val = g_RoomSpeed;
    return true;
}
std::vector<std::string> g_Calls; // rectangles and blend modes, in order
// Writes the call as one line of whole numbers, with fractions cut off, so that the order of
// drawing and blending can be compared as a list of strings.
void Rectangle(RValue*, CInstance*, CInstance*, int32_t n, RValue* a)
{
    std::string call = "rectangle";
    for (int32_t i = 0; i < n; ++i)
        call += " " + std::to_string(static_cast<int64_t>(ZVGetReal(a, i)));
    g_Calls.push_back(call);
}
void Blend(RValue*, CInstance*, CInstance*, int32_t n, RValue* a)
{
    // A call without arguments is recorded as -1, which keeps it apart from mode 0.
    g_Calls.push_back("blend " + std::to_string(n > 0 ? static_cast<int>(ZVGetReal(a, 0)) : -1));
}
} // namespace

// Every line of the overlay with every flag on and a spawned player: its exact text, place, colour and font,
// and the blending around each section.
TEST_F(DebugTools, EveryLineOfTheFullOverlay)
{
    // One replaced variable: its name, the getter to install and the one to put back.
    struct Patch
    {
        const char* name;
        BuiltinVariableGetter getter;
        BuiltinVariableGetter saved;
    } patches[] = {{"fps_real", FpsReal, nullptr}, {"fps", Fps, nullptr}, {"room_speed", RoomSpeed, nullptr}};
    for (Patch& patch : patches)
    {
        const int32_t id = BuiltinVariable_Find(patch.name);
        // The id is used as an index into the variable table, so a name that is not found must end
        // the test first.
        ASSERT_GE(id, 0) << patch.name;
        patch.saved = g_BuiltinVariables[id].m_pGetter;
        g_BuiltinVariables[id].m_pGetter = patch.getter;
    }
    CodeTableEntry* entry = Script_GetData(Script::scr_draw_text_exe)->m_pEntry;
    const PFUNC_EVENT saved = entry->pFunc;
    entry->pFunc = CodeTable_Function(RecordText);
    CodeTableEntry* count = Script_GetData(Script::TweenSystemCount)->m_pEntry;
    const PFUNC_EVENT savedCount = count->pFunc;
    count->pFunc = CodeTable_Function(SevenTweens);
    Fake(BUILTIN(draw_rectangle_colour), Rectangle);
    Fake(BUILTIN(draw_set_blend_mode), Blend);
    // The master controller, whose stage timer the overlay shows; its creation runs the start-up again.
    const Value engine = Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {0, 0, Object::obj_main_engine});
    ASSERT_TRUE(engine.IsNumber());
    Set(FindInstance(ToIndex(engine.Real())), VAR(timer_gameplay), 1234);

    // These globals are set after the controller is created, because the start-up that its
    // creation runs could replace them.
    SetGlobal(VAR(GUI_LEFT), 10);
    SetGlobal(VAR(GUI_TOP), 20);
    SetGlobal(VAR(GUI_RIGHT), 810);
    SetGlobal(VAR(GUI_BOTTOM), 620);
    SetGlobal(VAR(RULER_TINY), 40);
    // The third and fourth action flags are held too, yet the expected texts have no row for them.
    const std::pair<const VariableSlotRecord*, double> held[] = {
        {&VAR(INPUT_UP_HELD), 0},    {&VAR(INPUT_DOWN_HELD), 1},    {&VAR(INPUT_LEFT_HELD), 0},
        {&VAR(INPUT_RIGHT_HELD), 1}, {&VAR(INPUT_PAUSE_HELD), 0},   {&VAR(INPUT_ACTION1_HELD), 1},
        {&VAR(INPUT_ACTION2_HELD), 1}, {&VAR(INPUT_ACTION3_HELD), 1}, {&VAR(INPUT_ACTION4_HELD), 1}};
    for (const auto& [flag, value] : held)
        SetGlobal(*flag, value);
    // The spawn table's rows 0 and 1: name in column 1, count in column 3, limit in column 4.
    const std::tuple<const char*, double, double> entities[] = {{"PEASANT", 3, 12}, {"KNIGHT", 0, 2.5}};
    for (int32_t row = 0; row < 2; ++row)
    {
        SetGlobalAt(VAR(ENTITIES_ARRAY), At(row, 1), std::get<0>(entities[row]));
        SetGlobalAt(VAR(ENTITIES_ARRAY), At(row, 3), std::get<1>(entities[row]));
        SetGlobalAt(VAR(ENTITIES_ARRAY), At(row, 4), std::get<2>(entities[row]));
    }
    // NUM_ENTITIES is the last row's index and not a count: with 1, rows 0 and 1 are both drawn.
    SetGlobal(VAR(NUM_ENTITIES), 1);
    // The player here is just an instance that carries the variables the overlay reads.
    const Value player = Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {0, 0, Object::obj_graphics_scale});
    CInstance* monster = FindInstance(ToIndex(player.Real()));
    ASSERT_NE(monster, nullptr);
    Set(monster, VAR(has_spawned), 1);
    // Whole numbers are shown without decimals and others with two, so 0.5 appears as "0.50" and 2
    // as "2".
    Set(monster, VAR(num_health_cost_attack_fire), 0.5);
    Set(monster, VAR(num_health_cost_jump), 2);
    Set(monster, VAR(num_health_cost_dash), 3);
    SetGlobal(VAR(ID_PLAYER), player);
    SetGlobal(VAR(DEBUG_MODE), 1);
    SetGlobal(VAR(DEBUG_SHOW_BORDERS), 1);
    SetGlobal(VAR(DEBUG_SHOW_CONTROLS), 1);
    SetGlobal(VAR(DEBUG_SHOW_FPS), 1);
    g_FpsReal = 54.4, g_Fps = 58, g_RoomSpeed = 60;
    // With one count left, the next draw refreshes the read-out and picks up the rates set above.
    Set(m_pSelf, VAR(timer_updateFPS), 1);
    s_Texts.clear();
    g_Calls.clear();
    Run(Script::scr_debug_draw);

    // The entries are in drawing order. 54.4 is shown as 54, which is below 60 - 5 = 55, so the
    // read-out at the end is red.
    const OverlayText expected[] = {
        {10, 620, 0, 2, "BOTTOM LEFT", 32768, 0, "FONT_DEFAULT_MEDIUM"},
        {810, 620, 2, 2, "BOTTOM RIGHT", 32768, 0, "FONT_DEFAULT_MEDIUM"},
        {800, 40, 2, 0, "Tweens: 7", 32768, 4, "FONT_DEFAULT_SMALL"},
        {10, 20, 0, 0, "INPUT_UP_HELD      : 0", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 60, 0, 0, "INPUT_DOWN_HELD    : 1", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 100, 0, 0, "INPUT_LEFT_HELD    : 0", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 140, 0, 0, "INPUT_RIGHT_HELD   : 1", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 180, 0, 0, "INPUT_PAUSE_HELD   : 0", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 220, 0, 0, "INPUT_ACTION1_HELD : 1", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 260, 0, 0, "INPUT_ACTION2_HELD : 1", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 20, 0, 0, "PEASANT: 3 / 12", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 30, 0, 0, "KNIGHT: 0 / 2.50", 32768, 0, "FONT_DEFAULT_SMALL"},
        {810, 60, 2, 0, "timer_gameplay: 1234", 65280, 0, "FONT_DEFAULT_SMALL"},
        {810, 120, 2, 0, "FIRE: 0.50", 32768, 0, "FONT_DEFAULT_SMALL"},
        {810, 140, 2, 0, "JUMP: 2", 32768, 0, "FONT_DEFAULT_SMALL"},
        {810, 160, 2, 0, "DASH: 3", 32768, 0, "FONT_DEFAULT_SMALL"},
        {10, 620, 0, 2, "54/60(58)", 255, 4, "FONT_DEFAULT_MEDIUM"},
    };
    EXPECT_EQ(s_Texts.size(), std::size(expected));
    for (size_t i = 0; i < std::min(std::size(expected), s_Texts.size()); ++i)
    {
        const OverlayText& t = s_Texts[i];
        const OverlayText& e = expected[i];
        EXPECT_EQ(t.text, e.text) << i;
        EXPECT_EQ(t.x, e.x) << e.text;
        EXPECT_EQ(t.y, e.y) << e.text;
        EXPECT_EQ(t.halign, e.halign) << e.text;
        EXPECT_EQ(t.valign, e.valign) << e.text;
        EXPECT_EQ(t.colour, e.colour) << e.text;
        EXPECT_EQ(t.outline, e.outline) << e.text;
        EXPECT_EQ(t.font, e.font) << e.text;
    }
    // Mode 1 is additive and 0 is normal blending. The rectangle is the GUI border, with one
    // colour for each corner and a final 1 for outline only. The list ends with normal blending,
    // so later drawing is not left additive.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"blend 1", "rectangle 10 20 810 620 65280 65280 65280 65280 1",
                                                 "blend 1", "blend 0", "blend 1", "blend 0", "blend 1", "blend 0"}));
    EXPECT_STREQ(Get(m_pSelf, VAR(infoFPS)).Text(), "54/60(58)");

    // The read-out turns red only more than 5 below the room speed, and refreshes every tenth frame.
    const struct
    {
        // The colour goes by the rounded rate: 54.6 is shown as 55 and stays yellow although it is
        // itself below 55, while 54.49 becomes 54 and turns red.
        double measured;
        const char* shown;
        double colour;
    } rates[] = {{55, "55/60(58)", 65535}, {54.6, "55/60(58)", 65535}, {54.49, "54/60(58)", 255}, {61, "61/60(58)", 65535}};
    // With DEBUG_MODE off just the read-out remains, which is why one text is expected for each
    // rate.
    SetGlobal(VAR(DEBUG_MODE), 0);
    for (const auto& rate : rates)
    {
        g_FpsReal = rate.measured;
        Set(m_pSelf, VAR(timer_updateFPS), 1);
        s_Texts.clear();
        Run(Script::scr_debug_draw);
        ASSERT_EQ(s_Texts.size(), 1u) << rate.measured;
        EXPECT_EQ(s_Texts[0].text, rate.shown) << rate.measured;
        EXPECT_EQ(s_Texts[0].colour, rate.colour) << rate.measured;
    }
    // The timer is not set to 1 this time. The last refresh left it at 10, so this draw only
    // counts down and repeats the text of rate 61.
    g_FpsReal = 20;
    s_Texts.clear();
    Run(Script::scr_debug_draw);
    ASSERT_EQ(s_Texts.size(), 1u);
    EXPECT_EQ(s_Texts[0].text, "61/60(58)") << "no refresh until the tenth frame";

    entry->pFunc = saved;
    count->pFunc = savedCount;
    for (const Patch& patch : patches)
        g_BuiltinVariables[BuiltinVariable_Find(patch.name)].m_pGetter = patch.saved;
}

// Does not run the game's start-up, so each test sets the stage limits it needs.
class MouseInWindow : public FrameworkWorld
{
};

TEST_F(MouseInWindow, TheEdgesCountAsOutside)
{
    // A point is inside when it lies strictly between 0 and the limit on both axes: 957.5 is still
    // inside with a limit of 958, and 958 itself is not.
    SetGlobal(VAR(STAGE_RIGHT), 958);
    SetGlobal(VAR(STAGE_BOTTOM), 638);
    const struct
    {
        double x, y, inside;
    } cases[] = {{1, 1, 1}, {0, 300, 0}, {300, 0, 0}, {957.5, 637, 1}, {958, 300, 0}, {300, 638, 0}, {-5, 300, 0}};
    for (const auto& c : cases)
    {
        // Writes the stored position directly, so the edges are tested without a measurement.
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
// The four functions below replace the engine's pointer and window queries and answer from the
// globals above at the time of the call.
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
        // x and y are the pointer minus the window's corner: 1200 - 240 = 960 equals STAGE_RIGHT
        // and is outside, and 40 - 100 = -60 shows that a pointer left of the window gives a
        // negative position.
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
        // The moved pointer would be at 500, 400 and so inside. The three outside cases would fail
        // here if the check measured again.
        EXPECT_EQ(Run(Script::scr_mouse_in_window_update).Real(), c.inside) << c.pointerX << ", " << c.pointerY;
    }
}
