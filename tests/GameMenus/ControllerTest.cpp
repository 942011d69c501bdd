// The menu controller's back keys on every screen it opens: the menu one level up, in the main menus and over
// the paused stage, the graphics scale restored when a scale dialog is left, and nothing while the controls
// screen waits for a key.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Puts the menu controller into one state after another, gives it a single back input and compares
// the state it holds one Step later. The fixture adds only a way to destroy the controller, so
// that one test can build a fresh one for each table row. Two links of the same name, my_window,
// lead from the controller to its screen and from the screen to the window whose lock and remap
// state are checked. The other tests hold a running remap against the back keys, give the
// controller a state it has no screen for, and sample the dimming during a fade.
class Controller : public MenuWorld
{
protected:
    void CloseAll()
    {
        // With works on local copies, so m_pSelf itself stays what it was for later calls.
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
};

TEST_F(Controller, BackKeysLeadOneLevelUpFromEveryScreen)
{
    const struct
    {
        const char* state;
        const char* idle;  // nullptr: the state stays
        const char* pause; // nullptr: the state stays
        bool restoresScale, changesRooms;
    } cases[] = {
        {"MENU MAIN [INI]", "MENU QUIT GAME [INI]", nullptr, false, false},
        {"MENU OPTIONS [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU GRAPHICS [INI]", "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU GRAPHICS SCALE [INI]", "MENU GRAPHICS [INI]", "MENU PAUSE [INI]", true, false},
        {"MENU GRAPHICS CONFIRM [INI]", "MENU GRAPHICS [INI]", "MENU PAUSE [INI]", true, true},
        {"MENU AUDIO [INI]", "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU CONTROLS [INI]", "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU QUIT GAME [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU QUIT GAME PAUSE [INI]", nullptr, "MENU PAUSE [INI]", false, false},
        {"MENU ERASE DATA [INI]", "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU DATA IS ERASED [INI]", "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU HIGH SCORES [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU HIGH SCORES PAUSE [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU CREDITS [INI]", "MENU OPTIONS [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU ACHIEVEMENTS [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU ACHIEVEMENTS PAGE 2 [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU ACHIEVEMENTS PAGE 3 [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU STATS [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU STAGE SELECT [INI]", "MENU MAIN [INI]", "MENU PAUSE [INI]", false, false},
        {"MENU PAUSE [INI]", nullptr, "MENU BACK TO GAME [INI]", false, false}};
    // Escape, then the pad's second and fourth face buttons: each one alone is a back key.
    const std::pair<bool, double> keys[] = {{true, 27}, {false, 32770}, {false, 32772}};
    for (const auto& c : cases)
        for (const bool paused : {false, true})
        {
            // The row number picks the key, so the three take turns instead of tripling the cases:
            // row 0 gets 27, row 1 32770, row 2 32772, row 3 27 again. Inserting a row shifts the
            // keys of the rows below it.
            const auto& key = keys[(&c - cases) % 3];
            SCOPED_TRACE(std::string(c.state) + (paused ? " over the paused stage" : " in the main menus") +
                         " with back key " + std::to_string(int32_t(key.second)));
            SetGlobal(VAR(PAUSE_GAMEPLAY), paused ? 1 : 0);
            // The two scales must differ, or a restore would look like no change: LOW afterwards
            // means the last scale was put back, HD that nothing touched it.
            SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HD");
            SetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST), "LOW");
            // Cleared for each row, because the confirm dialog's row leaves a room change here
            // that the next row would find.
            SetGlobal(VAR(FSM_GAME), "");
            CInstance* menus = Menus(c.state);
            Frame();
            CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
            ASSERT_NE(screen, nullptr);
            CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
            ASSERT_NE(window, nullptr);
            const std::string mode = paused ? "MENU PAUSE [EXE]" : "MENU IDLE [EXE]";
            // The key may only come once the [INI] state has been worked off; pressed earlier, it
            // would meet a different state than the row describes.
            ASSERT_EQ(State(menus), mode);
            if (key.first)
                PressKey(key.second);
            else
                g_Fake.buttons[0].insert(key.second);
            Frame();
            const char* next = paused ? c.pause : c.idle;
            // A null target expects the mode reached above, as for the main menu over the paused
            // stage.
            EXPECT_EQ(State(menus), next ? next : mode);
            EXPECT_EQ(Real(window, VAR(is_locked)), 1) << "the screen's window closes in any case";
            EXPECT_EQ(GlobalText(VAR(OPTION_GRAPHICS_SCALE)), c.restoresScale && next ? "LOW" : "HD");
            EXPECT_EQ(GlobalText(VAR(FSM_GAME)),
                      c.changesRooms && next ? "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]" : "");
            CloseAll();
        }
}

TEST_F(Controller, TheControlsScreenKeepsTheBackKeysWhileItWaitsForAKey)
{
    CInstance* menus = Menus("MENU CONTROLS [INI]");
    Frame();
    CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    CInstance* left = Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
    const std::pair<bool, double> keys[] = {{true, 27}, {false, 32770}, {false, 32772}};
    for (const auto& key : keys)
    {
        // Running the callback directly starts the remap without a press that could itself be
        // taken for input.
        Run(left, Script::scr_callback_menu_controls, {"button_set_controls_left"});
        Frame();
        ASSERT_EQ(Text(window, VAR(fsm_state)), "REMAP [STEP]");
        if (key.first)
        {
            // The test platform reports "any key" only for the code 1 itself.
            Set(m_Engine, VAR(keyboard_lastkey), key.second);
            // Code 27 is what the controller could take as back; code 1 makes the remap look at
            // keyboard_lastkey. With only the second, the controller would have nothing to ignore.
            PressKey(key.second);
            PressKey(1);
        }
        else
            g_Fake.buttons[0].insert(key.second);
        Frame();
        EXPECT_EQ(State(menus), "MENU IDLE [EXE]") << key.second;
        EXPECT_EQ(Real(window, VAR(is_locked)), 0) << "the window stays open";
        // The press went to the remap: bound, or refused as another action's; either way the remap ends.
        Frame(40);
        // The next key starts its own remap on the same window, so this one has to be over.
        ASSERT_EQ(Text(window, VAR(fsm_state)), "NONE");
    }
    // The same key that was ignored above now works, which ties the earlier silence to the remap.
    PressKey(27);
    Frame();
    EXPECT_EQ(State(menus), "MENU OPTIONS [INI]") << "once the remap is over, Escape leaves";
}

TEST_F(Controller, AStateWithoutAScreenKeepsTheCurrentOne)
{
    CInstance* menus = Menus("MENU MAIN [INI]");
    Frame();
    // The screen's id is kept, since an unchanged id shows that no other screen took its place.
    const double main = Real(menus, VAR(my_window));
    Set(menus, VAR(fsm_state), "MENU NOWHERE [INI]");
    Frame();
    EXPECT_EQ(Real(menus, VAR(my_window)), main);
    EXPECT_EQ(State(menus), "MENU IDLE [EXE]") << "the screen still shown sets the mode again";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Frame();
    EXPECT_EQ(State(menus), "MENU PAUSE [EXE]") << "the mode follows the pause";
}

TEST_F(Controller, AFadeStartsFromTheDimmingItFinds)
{
    SetGlobal(VAR(GUI_SHADOW_ALPHA), 0.5);
    CInstance* menus = Menus("MENU PAUSE [INI]");
    Frame(2);
    const double first = Global(VAR(GUI_SHADOW_ALPHA));
    // Both bounds together catch the fade under way: past the 0.5 it found, not yet at its end of
    // 0.8. Nine more Steps must bring it there.
    EXPECT_GT(first, 0.5);
    EXPECT_LT(first, 0.8);
    Frame(9);
    EXPECT_NEAR(Global(VAR(GUI_SHADOW_ALPHA)), 0.8, 1e-9);
    // Another screen leaves the dimming as it is.
    Set(menus, VAR(fsm_state), "MENU AUDIO [INI]");
    Frame(3);
    EXPECT_NEAR(Global(VAR(GUI_SHADOW_ALPHA)), 0.8, 1e-9);
}

