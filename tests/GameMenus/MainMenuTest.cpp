// The menu controller and the main menu: screens made for entry states, the two layouts of the main menu,
// a button press leading to another screen while the old one slides out, the back keys, and the return from
// the pause menu to the game.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Adds nothing to MenuWorld; it gives these tests a suite name of their own.
class MainMenu : public MenuWorld
{
};

// Runs the menu logged off and then logged on. The stats button makes the second column one
// longer, so it starts 0.68 rows higher, at -3.48, and ends 0.52 lower, at 4.92; the step between
// buttons stays 1.2 rows.
TEST_F(MainMenu, OpensWithOneColumnOfButtonsFocusedOnStart)
{
    const struct
    {
        bool loggedOn;
        double height;
        // In focus order: the entry at index k must have focus number k + 1, so a new button has
        // to be inserted at its place in the column.
        std::vector<std::pair<const char*, double>> buttons;
    } cases[] = {{false,
                  400 * 1.15,
                  {{"button_start_game", -2.8},
                   {"button_high_scores", -1.6},
                   {"button_achievements", -0.4},
                   {"button_options", 0.8},
                   {"button_development_blog", 2},
                   {"button_pellory", 3.2},
                   {"button_quit_game", 4.4}}},
                 {true,
                  400 * 1.25,
                  {{"button_start_game", -3.48},
                   {"button_high_scores", -2.28},
                   {"button_achievements", -1.08},
                   {"button_stats", 0.12},
                   {"button_options", 1.32},
                   {"button_development_blog", 2.52},
                   {"button_pellory", 3.72},
                   {"button_quit_game", 4.92}}}};
    for (const auto& c : cases)
    {
        SetGlobal(VAR(STEAM_ACTIVE), c.loggedOn ? 1 : 0);
        g_Fake.loggedOn = c.loggedOn;
        CInstance* menus = Menus("MENU MAIN [INI]");
        Frame();
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->m_ObjectIndex, Object::obj_gui_menu_main);
        // One frame takes the controller from the entry state through making the screen to idle.
        EXPECT_EQ(State(menus), "MENU IDLE [EXE]");
        CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Real(window, VAR(my_width)), 400 * 1.55);
        EXPECT_EQ(Real(window, VAR(my_height)), c.height);
        EXPECT_EQ(Real(window, VAR(active_button)), 1);
        // Despite its name, my_array_input holds the id of one instance, which points back to the
        // window through my_parent.
        CInstance* input = Live(ToIndex(Real(window, VAR(my_array_input))));
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(Real(input, VAR(my_parent)), window->m_ID);
        for (size_t k = 0; k < c.buttons.size(); ++k)
        {
            CInstance* button = Widget(window, c.buttons[k].first);
            ASSERT_NE(button, nullptr) << c.buttons[k].first;
            EXPECT_EQ(Real(button, VAR(my_button_id)), double(k + 1));
            EXPECT_EQ(GetAt(window, VAR(my_array), int32_t(k + 1)).Real(), button->m_ID);
            // For the start button when logged off this is -2.8 * 65 + 230 = 48.
            EXPECT_NEAR(Real(button, VAR(my_y)), 100 * 0.65 * c.buttons[k].second + c.height / 2, 1e-9);
            EXPECT_EQ(Real(button, VAR(my_width)), 400 * 1.43);
        }
        // Checks both ways: the button must be there when logged on and absent when logged off.
        EXPECT_EQ(Widget(window, "button_stats") != nullptr, c.loggedOn);
        Frame(20);
        // my_y of the window is its top edge, so a window 460 high rests at 360 - 230 = 130.
        EXPECT_NEAR(Real(window, VAR(my_y)), 360 - c.height / 2, 1e-9) << "slid in to its centred place";
        EXPECT_NEAR(Global(VAR(GUI_SHADOW_ALPHA)), 0.8, 1e-9) << "the stage is dimmed";
        // The controller and its screen are destroyed separately, so that neither is left to act
        // in the next round.
        Call(BUILTIN(instance_destroy), menus, menus);
        Call(BUILTIN(instance_destroy), screen, screen);
        Frame();
    }
}

TEST_F(MainMenu, OptionsButtonSwapsTheScreensWhileTheWindowsPass)
{
    RecordScript(Script::scr_config_save, "config");
    CInstance* menus = Menus("MENU MAIN [INI]");
    Frame(16);
    CInstance* main = Live(ToIndex(Real(menus, VAR(my_window))));
    CInstance* window = Live(ToIndex(Real(main, VAR(my_window))));
    // The id is copied while the instance exists. Later checks go through Live(mainId), since the
    // pointer must not be followed once the menu is gone.
    const int32_t mainId = main->m_ID;
    Click(Widget(window, "button_options"));
    // The window that was clicked is locked while it is on its way out.
    EXPECT_EQ(Real(window, VAR(is_locked)), 1);
    Frame();
    CInstance* options = Live(ToIndex(Real(menus, VAR(my_window))));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->m_ObjectIndex, Object::obj_gui_menu_options);
    EXPECT_NE(Live(mainId), nullptr) << "the main menu slides out meanwhile";
    EXPECT_EQ(State(menus), "MENU IDLE [EXE]");
    Frame(16);
    EXPECT_EQ(Live(mainId), nullptr);
    EXPECT_EQ(Calls("config").size(), 1u) << "the screen's end wrote the settings";
}

TEST_F(MainMenu, StartButtonHandsTheGameANewStage)
{
    CInstance* menus = Menus("MENU MAIN [INI]");
    Frame(16);
    CInstance* window = Live(ToIndex(Real(Live(ToIndex(Real(menus, VAR(my_window)))), VAR(my_window))));
    Click(Widget(window, "button_start_game"));
    // Frame leaves out the master controller's Step, so the state handed to it stays in FSM_GAME
    // and can be read here.
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "STAGE DESTROY [INI]");
    EXPECT_EQ(State(menus), "MENU IDLE [EXE]") << "no new menu is asked for";
}

TEST_F(MainMenu, BackKeysClimbTheMenus)
{
    CInstance* menus = Menus("MENU MAIN [INI]");
    Frame(16);
    PressKey(27);
    // This frame only turns the key into a new state; the controller acts on that state in the
    // next frame, where the dialog appears. That is why the checks are split over two frames.
    Frame();
    EXPECT_EQ(State(menus), "MENU QUIT GAME [INI]");
    Frame();
    CInstance* dialog = Live(ToIndex(Real(menus, VAR(my_window))));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_ObjectIndex, Object::obj_gui_menu_quit_game);
    // The pad's button does the same job as the key, leading back from the dialog to the main
    // menu.
    g_Fake.buttons[0].insert(32770);
    Frame();
    EXPECT_EQ(State(menus), "MENU MAIN [INI]");

    OneAdToShow();
    Create(Object::obj_online_ads_dropDown);
    // The controller still has MENU MAIN [INI] to act on. These frames bring it to rest in idle,
    // so that the state read after the key press shows what the key did.
    Frame(2);
    PressKey(27);
    Frame();
    EXPECT_EQ(State(menus), "MENU IDLE [EXE]") << "the drop-down keeps the back keys";
}

TEST_F(MainMenu, LeavingThePauseMenuFadesTheDimmingAndEndsTheController)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    CInstance* menus = Menus("MENU PAUSE [INI]");
    const int32_t id = menus->m_ID;
    Frame(12);
    // The pause menu rests in an [EXE] state of its own, unlike the main menu, which leaves the
    // controller in MENU IDLE [EXE].
    EXPECT_EQ(State(menus), "MENU PAUSE [EXE]");
    PressKey(27);
    Frame();
    EXPECT_EQ(State(menus), "MENU BACK TO GAME [INI]");
    // The back state lasts one Step: it asks the game to unpause and moves on to DIE [INI], from
    // which the Steps below are counted.
    Frame();
    EXPECT_EQ(State(menus), "DIE [INI]");
    EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "UNPAUSE [INI]");
    Frame(10);
    EXPECT_NE(Live(id), nullptr);
    Frame();
    // The end is pinned from both sides: alive after ten Steps, gone after the eleventh. A change
    // to the length of the fade shows up here.
    EXPECT_EQ(Live(id), nullptr) << "gone eleven Steps after DIE [INI]";
    EXPECT_NEAR(Global(VAR(GUI_SHADOW_ALPHA)), 0, 1e-9);
}

// Sets up an overlap of two controllers, the old one fading out and a new one with its own pause
// menu, and checks that one menu choice opens one screen.
TEST_F(MainMenu, APauseOpenedWhileTheLastOneFadesOutOpensEachMenuOnce)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    CInstance* leaving = Menus("MENU PAUSE [INI]");
    const int32_t leavingId = leaving->m_ID;
    Frame(16);
    PressKey(27);
    Frame(2);
    ASSERT_EQ(State(leaving), "DIE [INI]");
    // The stage runs two Steps and is paused again while the dimming still fades.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    // The old controller needs eleven Steps to go, so after these two it is still alive when the
    // new one is made.
    Frame(2);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    CInstance* menus = Menus("MENU PAUSE [INI]");
    Frame();
    CInstance* window = Live(ToIndex(Real(Live(ToIndex(Real(menus, VAR(my_window)))), VAR(my_window))));
    ASSERT_NE(window, nullptr);
    CInstance* audio = Widget(window, "button_audio");
    // Calls the button's callback directly, without moving the mouse, while both controllers are
    // alive.
    CallScript(Script::scr_callback_menu_options, audio, audio, {"button_audio"});
    // Twenty frames outlast the rest of the old controller's fade, so it has had its chance to
    // open a screen before the count.
    Frame(20);
    int32_t screens = 0;
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(Object::obj_gui_menu_audio, s, o, [&] { ++screens; });
    // A count of 2 would mean that both controllers answered the same choice.
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(Live(leavingId), nullptr) << "the controller that was leaving has gone";
}
