// The controls screen as the player reads it: the gamepad line and the pad part of every action's text follow
// the pad's connection from one Step to the next, also in the middle of a remap.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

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
