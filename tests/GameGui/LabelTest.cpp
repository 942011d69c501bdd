// Text labels inside a window: the builder's measuring and styles, following and dimming with the window,
// and what the Draw GUI event hands to the text routine.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Builds labels by running the builder script as the window instance, then either reads back the
// fields it set or steps and draws the label by hand. The first test fixes the text measurements,
// so size, place, depth and colours can be compared with exact numbers for four styles. The second
// steps the window before the label in each frame and reads the arguments of the draw event from
// recorded calls.
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_label_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_label_Draw_64);

class Labels : public GuiWorld
{
protected:
    // A width of -1 leaves the measuring to the builder, and the height is -1 for every label
    // built here. The script returns an instance id, which has to be looked up to get the pointer.
    CInstance* Label(CInstance* window, const char* text, const char* style, double width = -1, double background = 0)
    {
        const Value id = Run(window, Script::scr_gui_create_label,
                             {0, 0, text, "FONT_DEFAULT_SMALL", width, -1, style, 1, 1, background});
        return FindInstance(ToIndex(id.Real()));
    }
};

TEST_F(Labels, BuilderFitsTheTextAndSetsTheStyle)
{
    Record(BUILTIN(string_width), "width", 40);
    Record(BUILTIN(string_height), "height", 12);
    SetGlobal(VAR(GUI_SCALE), 2);
    CInstance* window = Window();
    const struct
    {
        const char* style;
        double font, background, alpha;
    } cases[] = {{"OLD_DEFAULT", 65535, 4235519, 0.5},
                 {"WARNING", 16777215, 255, 1},
                 {"ACHIEVED", 65535, 180, 0.9},
                 {"STAT METER", 65535, -9999, 0.5}};
    for (const auto& c : cases)
    {
        CInstance* label = Label(window, "Volume", c.style);
        ASSERT_NE(label, nullptr);
        // The window's my_child names the newest label, so this holds again for each style
        // although the loop removes none of the earlier ones.
        EXPECT_EQ(Real(window, VAR(my_child)), label->m_ID);
        // The recorded 40 by 12 text doubles to 80 by 24 under the scale of 2, and the margin of
        // 10 makes it 90 by 34.
        EXPECT_DOUBLE_EQ(Real(label, VAR(my_width)), 40 * 2 + 100 * 0.1) << c.style;
        EXPECT_DOUBLE_EQ(Real(label, VAR(my_height)), 12 * 2 + 100 * 0.1);
        EXPECT_EQ(Real(label, VAR(my_x)), 300) << "column 0 is the window's centre";
        EXPECT_EQ(Real(label, VAR(my_y)), 200);
        EXPECT_EQ(Real(label, VAR(depth)), Real(window, VAR(depth)) - 1);
        EXPECT_EQ(Real(label, VAR(my_color_font)), c.font) << c.style;
        EXPECT_EQ(Real(label, VAR(my_color_bg)), c.background) << c.style;
        EXPECT_EQ(Real(label, VAR(my_alpha_bg)), c.alpha) << c.style;
        EXPECT_EQ(Real(label, VAR(show_text)), 1);
    }
    EXPECT_EQ(Real(Label(window, "Volume", "DEFAULT", 250), VAR(my_width)), 250);
}

TEST_F(Labels, FollowsDimsWithAndDiesAfterItsWindow)
{
    RecordScript(Script::scr_draw_text_exe, "text");
    Record(BUILTIN(draw_rectangle_colour), "rectangle");
    CInstance* window = Window();
    // Ids are kept because the last frame runs after the window is destroyed, so the label must be
    // looked up again before it is stepped.
    const int32_t windowId = window->m_ID;
    const int32_t label = Label(window, "Quit?", "STAT METER", 200, 1)->m_ID;
    auto frame = [&]
    {
        Step(windowId, {});
        if (CInstance* l = Live(label)) vtl_Object_obj_gui_label_Step_0(l, l);
    };
    frame();
    CInstance* l = Live(label);
    EXPECT_EQ(Real(l, VAR(visible)), 1);
    EXPECT_EQ(Real(l, VAR(x)), Real(window, VAR(x)) + 300);
    Run(m_Screen, Script::scr_gui_lock_window, {windowId});
    frame();
    EXPECT_EQ(Real(l, VAR(is_locked)), 1);
    Set(l, VAR(text_y_offset), 7);
    vtl_Object_obj_gui_label_Draw_64(l, l);
    const std::vector<Recorded> texts = Calls("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Real(1), std::round(Real(l, VAR(y))) + 7);
    EXPECT_EQ(texts[0].Real(6), 0.15) << "the text takes the locked window's opacity";
    EXPECT_EQ(texts[0].Real(7), 1) << "a style without a background colour outlines the text";
    EXPECT_EQ(texts[0].Real(13), 200) << "wraps at the label's width";
    const std::vector<Recorded> boxes = Calls("rectangle");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Real(1), std::round(Real(l, VAR(y)))) << "the offset moves only the text";

    Call(BUILTIN(instance_destroy), window, window);
    frame();
    EXPECT_EQ(Live(label), nullptr);
}
