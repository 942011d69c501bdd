// Toggles, radio groups and sliders in a window: hot areas, what a click, a key or a drag does to their state,
// and what the callback sees.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class Switches : public GuiWorld
{
protected:
    void SetUp() override
    {
        GuiWorld::SetUp();
        Record(BUILTIN(string_width), "width", 40);
        Record(BUILTIN(string_height), "height", 12);
        RecordCallbacks();
    }
    CInstance* Toggle(CInstance* window, const char* caption, double status, double row = 0)
    {
        const Value id = Run(window, Script::scr_gui_create_toggle,
                             {0, row, 1, 0, 0, 0, 0, caption, "FONT_DEFAULT_MEDIUM", -1, -1, "toggle_fullscreen",
                              Script::scr_callback_menu_main, "DEFAULT", status});
        return FindInstance(ToIndex(id.Real()));
    }
    CInstance* Radio(CInstance* window, double row, double buttonId, const char* value, double status = 0)
    {
        const Value id = Run(window, Script::scr_gui_create_radio,
                             {0, row, buttonId, 0, 0, 0, 0, value, "FONT_DEFAULT_MEDIUM", -1, -1, "radio_effects",
                              Script::scr_callback_menu_main, "DEFAULT", value, status});
        return FindInstance(ToIndex(id.Real()));
    }
    CInstance* Slider(CInstance* window, double low, double high, double value, double divisions)
    {
        const Value id = Run(window, Script::scr_gui_create_slider,
                             {0, 0, 1, 0, 0, 0, 0, 400, 5, "slider_music", Script::scr_callback_menu_main, "DEFAULT",
                              low, high, value, divisions});
        return FindInstance(ToIndex(id.Real()));
    }
    // One frame with the mouse at (x, y); `click` releases the left button there.
    void Frame(std::initializer_list<int32_t> instances, double x, double y, bool click = false)
    {
        g_Mouse.x = x;
        g_Mouse.y = y;
        g_Mouse.released = click;
        StepAll(instances);
        g_Mouse.released = false;
        ClearInput();
    }
};

TEST_F(Switches, ToggleBuilderMeasuresItsCaptionButNotABlank)
{
    CInstance* window = Window();
    CInstance* blank = Toggle(window, " ", 1);
    EXPECT_EQ(Real(blank, VAR(my_width)), 0);
    EXPECT_EQ(Real(blank, VAR(my_height)), 12 + 10);
    EXPECT_EQ(Real(blank, VAR(my_status)), 1);
    EXPECT_EQ(Real(blank, VAR(my_color_font)), 65535);
    EXPECT_EQ(Real(blank, VAR(my_alpha_bg)), 0.5);
    EXPECT_EQ(Real(blank, VAR(depth)), Real(window, VAR(depth)) - 1);
    EXPECT_EQ(Real(Toggle(window, "Full screen", 0), VAR(my_width)), 40 + 10);
    CInstance* option = Radio(window, 0, 1, " ");
    EXPECT_EQ(Real(option, VAR(my_width)), 40 + 10) << "a radio option measures even a blank";
    EXPECT_EQ(Text(option, VAR(my_value)), " ");
    EXPECT_EQ(Real(option, VAR(my_color_font)), 255);
}

TEST_F(Switches, AToggleFlipsOncePerClickOrKeyAndTellsTheNewState)
{
    CInstance* window = Window();
    CInstance* toggle = Toggle(window, "Full screen", 0);
    const int32_t w = window->m_ID, t = toggle->m_ID;
    Frame({w, t}, 0, 0);
    EXPECT_EQ(Real(toggle, VAR(visible)), 1);
    EXPECT_EQ(Real(toggle, VAR(x)), 640);
    // The hot area covers the caption (50 wide) to the left of the switch and 35 right of it.
    Frame({w, t}, 640 - 50 - 35 - 1, 360, true);
    EXPECT_EQ(Real(toggle, VAR(is_active)), 0);
    EXPECT_TRUE(s_Callbacks.empty()) << "a release outside the hot area flips nothing";
    Frame({w, t}, 640 - 50 - 35, 360);
    EXPECT_EQ(Real(toggle, VAR(is_active)), 1);
    EXPECT_EQ(Real(window, VAR(active_button)), 1);
    Frame({w, t}, 640 - 50 - 35, 360, true);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].id, "toggle_fullscreen");
    EXPECT_EQ(s_Callbacks[0].status, 1) << "the callback reads the new state";
    EXPECT_EQ(s_Callbacks[0].self, t);

    PressKey(13);
    g_Mouse.x = 0;
    StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 0) << "a key flips the focused toggle wherever the mouse is";
    ClearInput();
    g_Fake.keys[1].insert(32);
    for (int32_t i = 0; i < 3; ++i) StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 0) << "a held key flips nothing";
    PressKey(32);
    StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 1);
    ClearInput();
    Set(window, VAR(is_locked), 1);
    PressKey(13);
    StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 1) << "a locked window's toggle takes no input";
    EXPECT_EQ(Real(toggle, VAR(is_locked)), 1);
    EXPECT_EQ(s_Callbacks.size(), 3u);
}

TEST_F(Switches, ARadioGroupKeepsOneChoiceAcrossWindows)
{
    CInstance* window = Window();
    CInstance* low = Radio(window, -1, 1, "LOW", 1);
    CInstance* med = Radio(window, 0, 2, "MED");
    CInstance* high = Radio(window, 1, 3, "HIGH", 1);
    CInstance* elsewhere = Radio(Window(300, 200), 3, 1, "OTHER");
    const int32_t w = window->m_ID, other = ToIndex(Real(elsewhere, VAR(my_parent)));
    const std::initializer_list<int32_t> all = {w, other, low->m_ID, med->m_ID, high->m_ID, elsewhere->m_ID};
    Frame(all, 0, 0);
    EXPECT_EQ(Real(low, VAR(my_status)), 1);
    EXPECT_EQ(Real(high, VAR(my_status)), 0) << "the first option on turns the others off";

    const double rowY = 360 + 65;
    Set(elsewhere, VAR(my_status), 1);
    Frame(all, 640, 360);
    Frame(all, 640, 360, true);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].self, med->m_ID);
    EXPECT_EQ(s_Callbacks[0].id, "radio_effects");
    EXPECT_EQ(s_Callbacks[0].valueText, "MED");
    EXPECT_EQ(Real(med, VAR(my_status)), 1);
    EXPECT_EQ(Real(low, VAR(my_status)), 0);
    EXPECT_EQ(Real(elsewhere, VAR(my_status)), 0) << "one id is one group, whatever the window";
    EXPECT_EQ(Real(med, VAR(has_executed)), 0) << "the click's release re-arms it at once";
    Frame(all, 640, 360, true);
    EXPECT_EQ(s_Callbacks.size(), 2u) << "choosing the chosen option tells the callback again";
    EXPECT_EQ(Real(med, VAR(my_status)), 1);

    Frame(all, 640, rowY);
    PressKey(13);
    StepAll(all);
    EXPECT_EQ(Real(high, VAR(my_status)), 1);
    EXPECT_EQ(Real(high, VAR(has_executed)), 1);
    ClearInput();
    PressKey(32);
    StepAll(all);
    EXPECT_EQ(Real(high, VAR(my_status)), 0) << "a second key before the release only flips it off";
    EXPECT_EQ(s_Callbacks.size(), 3u);
    ClearInput();
    ReleaseKey(13);
    StepAll(all);
    EXPECT_EQ(Real(high, VAR(has_executed)), 0);
}

TEST_F(Switches, ASliderSnapsTheDraggedValueToItsGrid)
{
    const struct
    {
        double low, high, divisions, fraction, expected;
    } cases[] = {{0, 10, 10, 0.37, 4},  {0, 10, 10, 0.12, 1},  {0, 10, 10, -0.1, 0}, {0, 10, 10, 1.05, 10},
                 {0, 100, 4, 0.6, 50},  {0, 100, 4, 0.65, 75}, {1, 11, 5, 0.3, 4},   {1, 11, 5, 0.01, 2},
                 {1, 11, 5, 0.99, 10}, {1, 11, 5, -0.01, 1}, {1, 11, 5, 1.01, 11}};
    for (const auto& c : cases)
    {
        CInstance* window = Window();
        CInstance* slider = Slider(window, c.low, c.high, c.low, c.divisions);
        const std::initializer_list<int32_t> both = {window->m_ID, slider->m_ID};
        Frame(both, 640, 360);
        ASSERT_EQ(Real(slider, VAR(is_active)), 1);
        g_Mouse.held = true;
        Frame(both, 641, 360);
        EXPECT_EQ(Real(slider, VAR(is_selected)), 1);
        Frame(both, 440 + 400 * c.fraction, 360 + 200, false);
        EXPECT_EQ(Real(slider, VAR(my_value)), c.expected) << c.low << ".." << c.high << " at " << c.fraction;
        g_Mouse.held = false;
        s_Callbacks.clear();
        Frame(both, 440 + 400 * c.fraction, 360 + 200, true);
        ASSERT_EQ(s_Callbacks.size(), 1u) << "a release anywhere reports while the slider keeps the focus";
        EXPECT_EQ(s_Callbacks[0].value, c.expected);
        EXPECT_EQ(Real(slider, VAR(is_selected)), 0);
        Call(BUILTIN(instance_destroy), m_Screen, m_Screen);
    }
}

TEST_F(Switches, ASliderKeepsAnOffGridValueUntilDraggedAndLosesTheDragOffItsArea)
{
    CInstance* window = Window();
    CInstance* slider = Slider(window, 0, 10, 3.5, 10);
    const std::initializer_list<int32_t> both = {window->m_ID, slider->m_ID};
    Frame(both, 640, 360);
    g_Mouse.held = true;
    Frame(both, 641, 360);
    g_Mouse.held = false;
    EXPECT_EQ(Real(slider, VAR(my_value)), 5);
    Frame(both, 640, 500);
    EXPECT_EQ(Real(slider, VAR(is_selected)), 0) << "moving off with the button up ends the drag";
    Frame(both, 440, 500);
    EXPECT_EQ(Real(slider, VAR(my_value)), 5);
}
