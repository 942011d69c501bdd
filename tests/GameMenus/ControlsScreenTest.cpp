// The controls screen as the player reads it: the gamepad line and the pad part of every action's text follow
// the pad's connection from one Step to the next, also in the middle of a remap.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Game;

GAME_EVENT_DECLARATION(vtl_Object_obj_gui_button_Draw_64);

class ControlsScreen : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        if (HasFatalFailure()) return;
        if (!FilesAvailable()) GTEST_SKIP() << "the runner has no text-file built-ins yet";
        // The shipped English texts: without them the two gamepad lines are both empty.
        g_Fake.language = "en";
        FrameworkWorld::Run(Script::scr_lang_init);
        SetGlobal(VAR(INPUT_LEFT_BIND), 37);
        SetGlobal(VAR(INPUT_LEFT_BIND_GP), 32783);
    }
};

TEST_F(ControlsScreen, TheGamepadLineFollowsThePadEveryStep)
{
    g_Fake.padConnected = false;
    CInstance* menus = Menus("MENU CONTROLS [INI]");
    Frame();
    CInstance* window = Live(ToIndex(Real(Live(ToIndex(Real(menus, VAR(my_window)))), VAR(my_window))));
    ASSERT_NE(window, nullptr);
    CInstance* line = Live(ToIndex(Real(window, VAR(label_gamepad_detect))));
    CInstance* left = Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(left, nullptr);
    const std::string name = Text(left, VAR(my_text_action));
    const struct
    {
        bool connected, remapping;
        const char* line;
        std::string left;
    } steps[] = {{false, false, "NO GAMEPAD CONNECTED", name + " (LEFT)"},
                 {true, false, "GAMEPAD CONNECTED", name + " (LEFT) (pad left)"},
                 {false, false, "NO GAMEPAD CONNECTED", name + " (LEFT)"},
                 // During a remap the prompt gives way to the binding, and the remap goes on.
                 {true, true, "GAMEPAD CONNECTED", name + " (LEFT) (pad left)"},
                 {false, true, "NO GAMEPAD CONNECTED", name + " (LEFT)"}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(std::string(s.connected ? "connected" : "disconnected") + (s.remapping ? ", remapping" : ""));
        if (s.remapping && Text(window, VAR(fsm_state)) == "NONE")
        {
            Run(left, Script::scr_callback_menu_controls, {"button_set_controls_left"});
            Frame();
        }
        g_Fake.padConnected = s.connected;
        Frame();
        EXPECT_EQ(Text(line, VAR(my_text)), s.line);
        EXPECT_EQ(Real(window, VAR(gamepad_detect)), s.connected ? 1 : 0);
        EXPECT_EQ(Text(left, VAR(my_text)), s.left);
        EXPECT_EQ(Text(window, VAR(fsm_state)), s.remapping ? "REMAP [STEP]" : "NONE");
    }
}

// What one Step of a remap takes from the pad and the keyboard together: the later pad button in the polling
// order, both parts when both are free, and nothing at all when either is another action's.
TEST_F(ControlsScreen, ARemapTakesThePadAndTheKeyOfOneStepTogether)
{
    g_Fake.padConnected = true;
    SetGlobal(VAR(INPUT_RIGHT_BIND), 39);
    // The face buttons are the four actions', the cross's sides the moves'; the shoulders are free.
    const std::pair<VariableSlotRecord*, double> pads[] = {
        {&VAR(INPUT_RIGHT_BIND_GP), 32784},   {&VAR(INPUT_ACTION1_BIND_GP), 32769},
        {&VAR(INPUT_ACTION2_BIND_GP), 32771}, {&VAR(INPUT_ACTION3_BIND_GP), 32770},
        {&VAR(INPUT_ACTION4_BIND_GP), 32772}, {&VAR(INPUT_PAUSE_BIND_GP), 32778}};
    for (const auto& [global, button] : pads)
        SetGlobal(*global, button);
    struct Case
    {
        const char* what;
        double key;                  // 0: none
        std::vector<double> buttons; // pressed in the same Step
        double keyAfter, padAfter;
    } cases[] = {
        {"the right shoulder is polled after the left trigger", 0, {32774, 32775}, 37, 32774},
        {"a free button after a taken one", 0, {32772, 32776}, 37, 32776},
        {"a free key and a free button (the down input's)", 65, {32782}, 65, 32782},
        {"a free key with a taken button", 66, {32784}, 37, 32783},
        {"a taken key with a free button", 39, {32773}, 37, 32783},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetGlobal(VAR(INPUT_LEFT_BIND), 37);
        SetGlobal(VAR(INPUT_LEFT_BIND_GP), 32783);
        CInstance* menus = Menus("MENU CONTROLS [INI]");
        Frame();
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
        ASSERT_NE(window, nullptr);
        CInstance* left = Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
        Run(left, Script::scr_callback_menu_controls, {"button_set_controls_left"});
        Frame();
        ASSERT_EQ(Text(window, VAR(fsm_state)), "REMAP [STEP]");
        if (c.key > 0)
        {
            Set(m_Engine, VAR(keyboard_lastkey), c.key);
            PressKey(1);
        }
        for (double b : c.buttons)
            g_Fake.buttons[0].insert(b);
        Frame();
        EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND)), c.keyAfter);
        EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND_GP)), c.padAfter);
        EXPECT_EQ(Global(VAR(INPUT_RIGHT_BIND)), 39) << "the other action keeps its binding";
        EXPECT_EQ(Global(VAR(INPUT_RIGHT_BIND_GP)), 32784);
        CallScript(Script::scr_instance_destroy, m_pSelf, m_pSelf, {Object::obj_gui_menus});
        Frame(2);
    }
}

// The pad button that presses an action's button starts the remap and is not taken as the new binding, as
// the key that does is not: the buttons step before the screen, and clearing the input leaves the pad's
// presses standing for the rest of that Step.
TEST_F(ControlsScreen, ThePadButtonThatStartsARemapIsNotTheNewBinding)
{
    g_Fake.padConnected = true;
    // The first face button presses the focused button; as the first action's it would be refused, and when
    // that action has another one it would become the binding.
    for (double first : {32769.0, 32773.0})
    {
        SCOPED_TRACE(first);
        SetGlobal(VAR(INPUT_ACTION1_BIND_GP), first);
        CInstance* menus = Menus("MENU CONTROLS [INI]");
        Frame(20);
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
        ASSERT_NE(window, nullptr);
        CInstance* left = Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
        ASSERT_EQ(Real(window, VAR(active_button)), 1);
        Set(left, VAR(is_active), 1);
        g_Fake.buttons[0].insert(32769);
        Frame();
        EXPECT_EQ(Text(window, VAR(fsm_state)), "REMAP [STEP]") << "waiting for the new binding";
        Frame(40);
        EXPECT_EQ(Text(window, VAR(fsm_state)), "REMAP [STEP]");
        EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND_GP)), 32783);
        // The next press is the binding.
        g_Fake.buttons[0].insert(32776);
        Frame();
        EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND_GP)), 32776);
        SetGlobal(VAR(INPUT_LEFT_BIND_GP), 32783);
        CallScript(Script::scr_instance_destroy, m_pSelf, m_pSelf, {Object::obj_gui_menus});
        Frame(2);
    }
}

TEST_F(ControlsScreen, ThePromptAndTheNoticeOfARemapCanBeRead)
{
    RecordScript(Script::scr_draw_text_exe, "text");
    SetGlobal(VAR(INPUT_RIGHT_BIND), 39);
    CInstance* menus = Menus("MENU CONTROLS [INI]");
    Frame(20);
    CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
    ASSERT_NE(screen, nullptr);
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    CInstance* left = Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
    CInstance* right = Live(ToIndex(GetAt(window, VAR(my_array), 2).Real()));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const double windowAlpha = Real(window, VAR(window_alpha));
    ASSERT_GT(windowAlpha, 0.5);
    // The caption as drawn this frame: its text, colour and strength.
    auto caption = [&](CInstance* button)
    {
        ClearLog();
        vtl_Object_obj_gui_button_Draw_64(button, button);
        const std::vector<Recorded> texts = Calls("text");
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? Recorded() : texts[0];
    };
    Run(left, Script::scr_callback_menu_controls, {"button_set_controls_left"});
    Frame();
    ASSERT_EQ(Text(window, VAR(fsm_state)), "REMAP [STEP]");
    const std::string prompt = Text(left, VAR(my_text));
    // The button that waits is lit in its highlight colour, so its caption must stand apart from it.
    const double highlight = Real(left, VAR(my_color_border_highlight));
    Recorded waiting = caption(left);
    EXPECT_EQ(waiting.Text(4), prompt);
    EXPECT_EQ(waiting.Real(6), windowAlpha) << "the prompt at the window's strength";
    EXPECT_NE(waiting.Real(5), highlight) << "the prompt in another colour than its lit box";
    EXPECT_EQ(caption(right).Real(6), windowAlpha * 0.25) << "the other buttons wait faded";

    Set(m_Engine, VAR(keyboard_lastkey), 39);
    PressKey(1);
    Frame(2);
    ASSERT_EQ(Text(window, VAR(fsm_state)), "TAKEN [STEP]");
    Recorded notice = caption(left);
    EXPECT_EQ(notice.Text(4), Text(left, VAR(my_text)));
    EXPECT_NE(notice.Text(4), prompt);
    EXPECT_EQ(notice.Real(6), windowAlpha) << "the notice at the window's strength";
    EXPECT_NE(notice.Real(5), highlight);

    Frame(40);
    ASSERT_EQ(Text(window, VAR(fsm_state)), "NONE");
    Set(left, VAR(is_hover), 0);
    Set(left, VAR(is_active), 0);
    EXPECT_EQ(caption(left).Real(6), windowAlpha) << "a free button as before";
}
