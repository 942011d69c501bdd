// The navigation object of a window: moving the focus with the arrow keys and the pad, neighbour links,
// searches that wrap and skip locked widgets, and held keys stepping a focused slider.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Drives a window's navigation object with fake keys and pad buttons and reads the result from the
// window's active_button. Build fills my_array from slot 1, sets the focus and ties the navigator
// to the window; Press then runs a single step of the navigator alone, so changes to the focus or
// to is_active come from it and not from the widgets' own steps. The slider test steps the
// navigator the same way with a key held down, while the last test steps window, navigator and
// widgets together, because there the order within a frame matters.
class Navigation : public GuiWorld
{
protected:
    // A window with the given number of buttons at 1.. in my_array, focus on `active`, and its navigation object.
    void Build(int32_t buttons, double active)
    {
        m_Window = Window();
        for (int32_t i = 1; i <= buttons; ++i)
        {
            CInstance* b = Button(m_Window, 0, i - 2, i, "button");
            SetAt(m_Window, VAR(my_array), i, b->m_ID);
            // The vector counts from 0 and my_array from 1, so m_Widgets[0] is the button with id
            // 1. A further Build appends to the vector, so these indexes suit tests that build
            // buttons once.
            m_Widgets.push_back(b);
        }
        Set(m_Window, VAR(active_button), active);
        m_Input = Create(Object::obj_gui_button_input);
        Set(m_Input, VAR(my_parent), m_Window->m_ID);
    }
    // One Step of the navigation object with one key pressed (0: none).
    double Press(double key, double padButton = 0)
    {
        // Clearing before and after keeps a press to exactly one step, so consecutive calls count
        // as separate presses.
        ClearInput();
        if (key != 0) PressKey(key);
        if (padButton != 0) g_Fake.buttons[0].insert(padButton);
        StepAll({m_Input->m_ID});
        ClearInput();
        return Real(m_Window, VAR(active_button));
    }
    CInstance* m_Window = nullptr;
    CInstance* m_Input = nullptr;
    std::vector<CInstance*> m_Widgets;
};

TEST_F(Navigation, WithoutLinksTheFocusWalksTheListAndWraps)
{
    Build(4, 4);
    EXPECT_EQ(Real(m_Input, VAR(timer_key_held)), 3);
    EXPECT_EQ(Real(m_Input, VAR(can_be_used)), 1);
    EXPECT_EQ(Press(40), 1) << "down from the last wraps to the first";
    EXPECT_EQ(Press(38), 4) << "up from the first wraps to the last";
    EXPECT_EQ(Press(0, 32783), 3) << "the pad's left searches backwards";
    EXPECT_EQ(Press(0, 32784), 4);
    for (size_t i = 0; i < m_Widgets.size(); ++i)
        EXPECT_EQ(Real(m_Widgets[i], VAR(is_active)), i == 3 ? 1 : 0) << "only the focused widget is active";
    Set(m_Widgets[0], VAR(is_locked), 1);
    // From 4 the search wraps to 1, finds it locked and goes on to 2.
    EXPECT_EQ(Press(39), 2) << "locked widgets are skipped";
}

TEST_F(Navigation, NeighbourLinksWinEvenOverALockedTarget)
{
    Build(4, 1);
    Set(m_Widgets[0], VAR(my_button_id_down), 3);
    Set(m_Widgets[2], VAR(is_locked), 1);
    // The plain walk from 1 would give 2; the link sends the focus to 3 although that widget is
    // locked.
    EXPECT_EQ(Press(40), 3);
    Set(m_Widgets[2], VAR(my_button_id_up), 1);
    // The focus stays where it is: it neither takes the link to 1 nor walks back to the unlocked
    // 2.
    EXPECT_EQ(Press(38), 3) << "a locked widget does not follow its own link";
}

TEST_F(Navigation, AllLockedGivesUpAfterTheLoopGuard)
{
    Build(3, 1);
    for (CInstance* w : m_Widgets) Set(w, VAR(is_locked), 1);
    // 100 tries from 1 over three widgets: forwards they stop on 2, backwards on 3.
    const struct
    {
        double key;
        const char* message;
        double stopped;
    } cases[] = {{40, "Had to bail on INPUT_DOWN_PRESSED", 2},
                 {39, "Had to bail on INPUT_RIGHT_PRESSED", 2},
                 {38, "Had to bail on INPUT_UP_PRESSED", 3},
                 {37, "Had to bail on INPUT_LEFT_PRESSED", 3}};
    for (const auto& c : cases)
    {
        // The search leaves the focus on the widget where it gave up, so each key has to start
        // from 1 again.
        Set(m_Window, VAR(active_button), 1);
        g_Fake.debugLines.clear();
        // 100 tries are 33 full rounds of three plus one step, so the focus ends one place from
        // where it began: 2 going forwards, 3 going backwards.
        EXPECT_EQ(Press(c.key), c.stopped) << c.message;
        ASSERT_EQ(g_Fake.debugLines.size(), 1u) << c.message;
        EXPECT_EQ(g_Fake.debugLines.back(), c.message);
        EXPECT_EQ(Global(VAR(DO_EXIT)), 0);
    }
}

TEST_F(Navigation, IdleWhileUnusableOrTheWindowIsLocked)
{
    Build(3, 2);
    // The active mark is put on widget 1 while the focus is on 2. A working step would move the
    // mark to the focused widget, so finding it unmoved shows that the step did nothing.
    Set(m_Widgets[1], VAR(is_active), 0);
    Set(m_Widgets[0], VAR(is_active), 1);
    Set(m_Input, VAR(can_be_used), 0);
    EXPECT_EQ(Press(40), 2);
    EXPECT_EQ(Real(m_Widgets[0], VAR(is_active)), 1) << "nothing is cleared while unusable";
    Set(m_Input, VAR(can_be_used), 1);
    Set(m_Window, VAR(is_locked), 1);
    EXPECT_EQ(Press(40), 2);
    Set(m_Window, VAR(is_locked), 0);
    // The same key moves the focus once both obstacles are gone, so the two refusals above were
    // due to them.
    EXPECT_EQ(Press(40), 3);
    Call(BUILTIN(instance_destroy), m_Window, m_Window);
    const int32_t input = m_Input->m_ID;
    StepAll({input});
    EXPECT_EQ(Live(input), nullptr) << "the navigation object dies with its window";
}

TEST_F(Navigation, HeldKeysStepAFocusedSlider)
{
    const struct
    {
        // In the second case a tenth of the range would be 0.1, but the expected step is 0, so the
        // value stays at 1 through all the frames.
        double low, high, divisions, start;
        double key;
        double interval, step, end;
    } cases[] = {{0, 100, 10, 50, 39, 4, 10, 100}, {0, 1, 10, 1, 37, 2, 0, 1}, {0, 10, 10, 3, 37, 4, 1, 0}};
    for (const auto& c : cases)
    {
        Build(1, 1);
        const Value slider = Run(m_Window, Script::scr_gui_create_slider,
                                 {0, 0, 2, 0, 0, 0, 0, 400, 5, "slider", Script::scr_callback_menu_main, "DEFAULT",
                                  c.low, c.high, c.start, c.divisions});
        // The slider replaces the button in slot 1. It was built with button id 2, so the
        // navigator reaches it through its place in my_array.
        SetAt(m_Window, VAR(my_array), 1, slider);
        CInstance* s = FindInstance(ToIndex(slider.Real()));
        ClearInput();
        // The key goes only into the set of held keys, without a fresh press, so the steps come
        // from the repeat timer.
        g_Fake.keys[1].insert(c.key);
        std::vector<double> values;
        for (int32_t i = 0; i < 60; ++i)
        {
            StepAll({m_Input->m_ID});
            values.push_back(Real(s, VAR(my_value)));
        }
        ClearInput();
        EXPECT_EQ(Real(m_Window, VAR(active_button)), 1) << "left and right do not move the focus off a slider";
        EXPECT_EQ(Real(m_Input, VAR(timer_key_held_init)), c.interval);
        const double sign = c.key == 39 ? 1 : -1;
        EXPECT_EQ(values[0], c.start);
        EXPECT_EQ(values[1], c.start) << "the countdown of 3 runs out first";
        // In the first case the value is 50 in frames 0 and 1, 60 in frame 2 and, with an interval
        // of 4, 70 in frame 6.
        EXPECT_EQ(values[2], c.start + sign * c.step);
        if (c.step != 0)
        {
            EXPECT_EQ(values[2 + int32_t(c.interval)], c.start + sign * 2 * c.step);
        }
        // Sixty frames are more than the way to the end needs: 100 is reached in frame 18 of the
        // first case and 0 in frame 10 of the third, and the value then has to stay there.
        EXPECT_EQ(values.back(), c.end);
    }
}

// An action key goes to the widget that held the focus when the frame began, even when the mouse moves onto
// another widget of the window in that frame: one press runs one callback (the navigator steps first).
TEST_F(Navigation, AnActionKeyPressedAsTheMouseMovesOnActivatesOneWidget)
{
    RecordCallbacks();
    Record(BUILTIN(string_width), "width", 40);
    Record(BUILTIN(string_height), "height", 12);
    SetGlobal(VAR(ASSET_TYPE), 50);
    SetGlobal(VAR(ASSET_SCALE), 0.5);
    // Kinds 0 to 3 are button, toggle, radio option and icon. Both widgets of a pair share one
    // callback and one text id, so only the calling instance tells them apart.
    auto make = [&](int32_t kind, CInstance* window, double row, double buttonId)
    {
        const Value callback = Script::scr_callback_menu_main;
        Value id;
        if (kind == 0)
            id = Run(
                window, Script::scr_gui_create_button,
                {0, row, buttonId, 0, 0, 0, 0, "OK", "FONT_DEFAULT_MEDIUM", 200, 50, "button", callback, "DEFAULT"});
        else if (kind == 1)
            id = Run(
                window, Script::scr_gui_create_toggle,
                {0, row, buttonId, 0, 0, 0, 0, "ON", "FONT_DEFAULT_MEDIUM", -1, -1, "toggle", callback, "DEFAULT", 0});
        else if (kind == 2)
            id = Run(window, Script::scr_gui_create_radio,
                     {0, row, buttonId, 0, 0, 0, 0, "LOW", "FONT_DEFAULT_MEDIUM", -1, -1, "radio", callback, "DEFAULT",
                      buttonId, 0});
        else
            id = Run(window, Script::scr_gui_create_icon,
                     {0, row, buttonId, 0, 0, 0, 0, 80, 60, "icon", callback, Sprite::spr_logo_qlm_001_100,
                      Sprite::spr_logo_qlm_001_50, Sprite::spr_logo_qlm_001_25, Sprite::spr_logo_qlm_001_15});
        return FindInstance(ToIndex(id.Real()));
    };
    for (int32_t kind = 0; kind < 4; ++kind)
        for (const bool ontoOther : {true, false})
        {
            SCOPED_TRACE(std::string("kind ") + std::to_string(kind) +
                         (ontoOther ? ", the mouse onto the other widget" : ", the mouse within the focused one"));
            // No buttons are built; the focus is set to 1, and the two widgets made below are
            // entered in my_array by hand.
            Build(0, 1);
            CInstance* first = make(kind, m_Window, -2, 1);
            CInstance* second = make(kind, m_Window, 2, 2);
            SetAt(m_Window, VAR(my_array), 1, first->m_ID);
            SetAt(m_Window, VAR(my_array), 2, second->m_ID);
            // The order is part of the test: the navigator steps after the window and before both
            // widgets.
            const std::initializer_list<int32_t> frame = {m_Window->m_ID, m_Input->m_ID, first->m_ID, second->m_ID};
            g_Mouse = FakeMouse();
            // This first frame gives the widgets their positions, which the mouse coordinates
            // below are taken from.
            StepAll(frame);
            CInstance* target = ontoOther ? second : first;
            g_Mouse.x = Real(target, VAR(x)) - 2;
            g_Mouse.y = Real(target, VAR(y));
            s_Callbacks.clear();
            PressKey(13);
            StepAll(frame);
            ClearInput();
            std::vector<int32_t> callers;
            for (const Callback& c : s_Callbacks)
                callers.push_back(c.self);
            // Comparing the whole list catches a wrong caller as well as a second callback from
            // the same key press.
            EXPECT_EQ(callers, std::vector<int32_t>{first->m_ID}) << "the widget focused before the frame answers";
            Call(BUILTIN(instance_destroy), m_Screen, m_Screen);
            StepAll(frame);
        }
}
