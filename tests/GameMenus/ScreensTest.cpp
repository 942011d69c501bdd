// The screens the controller opens, built in a loaded game: their layouts and preselected answers, the pause
// screen's two forms, and the game-over screen's table and name entry.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Game;

// Drives the menu controller through its states in a loaded game and reads back the windows it
// builds: their widget ids, preselected answers and row contents. Open sets a state, runs a frame
// and follows the links from controller to screen to window, and Ids turns that window into a list
// of names that can be compared. Tests that open several screens destroy the controller and run
// two frames between them, so that no window is left for the next round. The game-over test
// creates its screen directly and works it with key presses, where the number of frames between
// presses matters.
class Screens : public MenuWorld
{
protected:
    // Two links have to be followed: the controller's my_window names the screen, and the screen's
    // own my_window names the window that holds the widgets. The frame comes first because the
    // state is acted on in a Step. The result is null when either instance is not alive, so
    // callers assert on it before reading the window.
    CInstance* Open(const char* state)
    {
        CInstance* menus = Menus(state);
        Frame();
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        return screen != nullptr ? Live(ToIndex(Real(screen, VAR(my_window)))) : nullptr;
    }
    // Widgets are numbered from 1, so slot 0 is skipped: an array of length 3 gives the two ids in
    // slots 1 and 2. A widget that is no longer alive is listed as "?", which keeps the later ids
    // in their places and makes the comparison fail visibly.
    std::vector<std::string> Ids(CInstance* window)
    {
        std::vector<std::string> ids;
        const int32_t n = ToIndex(Call(BUILTIN(array_length_1d), m_pSelf, m_pSelf, {Get(window, VAR(my_array))}).Real());
        for (int32_t k = 1; k < n; ++k)
        {
            CInstance* w = Live(ToIndex(GetAt(window, VAR(my_array), k).Real()));
            ids.push_back(w != nullptr ? Text(w, VAR(my_id)) : "?");
        }
        return ids;
    }
};

TEST_F(Screens, DialogsPreselectTheSafeAnswer)
{
    const struct
    {
        const char* state;
        std::vector<std::string> ids;
        // Counts from 1 like the widget array, so 2 for the quit dialog means
        // "button_back_to_main". The erase dialog lists its way back first, hence 1 there.
        double active;
    } cases[] = {{"MENU QUIT GAME [INI]", {"button_quit_game_yes", "button_back_to_main"}, 2},
                 {"MENU QUIT GAME PAUSE [INI]", {"button_quit_to_main_menu", "button_back_to_pause"}, 2},
                 {"MENU ERASE DATA [INI]", {"button_back_to_options", "button_erase_saved_data_yes"}, 1},
                 {"MENU DATA IS ERASED [INI]", {"button_back_to_options"}, 1},
                 {"MENU HIGH SCORES [INI]", {"button_back"}, 1},
                 {"MENU STAGE SELECT [INI]", {"icon_level_1", "icon_level_2", "icon_level_3", "button_back"}, 1},
                 {"MENU ACHIEVEMENTS [INI]", {"button_prev_page1", "button_back", "button_next_page1"}, 2},
                 {"MENU ACHIEVEMENTS PAGE 2 [INI]", {"button_prev_page2", "button_back", "button_next_page2"}, 2},
                 {"MENU STATS [INI]", {"button_back"}, 1}};
    for (const auto& c : cases)
    {
        CInstance* window = Open(c.state);
        ASSERT_NE(window, nullptr) << c.state;
        EXPECT_EQ(Ids(window), c.ids) << c.state;
        EXPECT_EQ(Real(window, VAR(active_button)), c.active) << c.state;
        // Despite its name, my_array_input is read as the id of one instance, which must be alive
        // along with the window.
        EXPECT_NE(Live(ToIndex(Real(window, VAR(my_array_input)))), nullptr);
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        // With points s and o at each controller it visits, so the lambda destroys that instance
        // and not the test's own self.
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}

TEST_F(Screens, ThePauseScreenHasTheStatisticsOnlyForALoggedOnUser)
{
    for (const bool steam : {false, true})
    {
        g_Fake.loggedOn = steam;
        // The fake's log-on and the game's own flag are switched together, so the two rounds are a
        // full log-on and none at all.
        SetGlobal(VAR(STEAM_ACTIVE), steam ? 1 : 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        CInstance* window = Open("MENU PAUSE [INI]");
        ASSERT_NE(window, nullptr);
        std::vector<std::string> expected = {"button_graphics", "button_audio",        "button_controls",
                                             "button_high_scores", "button_achievements", "button_back_to_game",
                                             "button_quit_game"};
        // Position 5 is just after "button_achievements", so the statistics button pushes
        // "button_back_to_game" and "button_quit_game" one place down.
        if (steam) expected.insert(expected.begin() + 5, "button_stats");
        EXPECT_EQ(Ids(window), expected);
        EXPECT_EQ(Real(window, VAR(active_button)), 1);
        CInstance* graphics = Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
        // Rows are 100 * 0.65 = 65 apart and are placed from the window's middle. With seven
        // buttons the first stands 3 rows above it, at -195; with eight it stands 3.68 rows above,
        // at -239.2.
        EXPECT_NEAR(Real(graphics, VAR(my_y)), 100 * 0.65 * (steam ? -3.68 : -3.0) + Real(window, VAR(my_height)) / 2,
                    1e-9);
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}

TEST_F(Screens, AchievementRowsShowWhatThePlayerHas)
{
    SetGlobal(VAR(STEAM_ACTIVE), 1);
    CInstance* window = Open("MENU ACHIEVEMENTS PAGE 3 [INI]");
    ASSERT_NE(window, nullptr);
    int32_t icons = 0, hidden = 0;
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(TARGET_ALL, s, o,
         [&]
         {
             // The scan visits every kind of instance, so Exists has to be asked before my_parent
             // is read; the second test then keeps only the widgets of this window.
             if (!Exists(s, VAR(my_parent)) || !Equal(GetReal(s, VAR(my_parent)), window->m_ID)) return;
             if (s->m_ObjectIndex == Object::obj_gui_icon)
             {
                 ++icons;
                 EXPECT_EQ(GetReal(s, VAR(is_locked_last)), 1) << "display only";
             }
             if (s->m_ObjectIndex == Object::obj_gui_label && StateIs(Get(s, VAR(my_text)), "???")) ++hidden;
         });
    EXPECT_EQ(icons, 6);
    // Which achievements are missing depends on the loaded game, so only the parity is checked:
    // each missing one must hide two labels.
    EXPECT_EQ(hidden % 2, 0) << "a missing achievement hides its name and its description";
}

// Only a number above a half is an achievement the player has: a text, a half, no number at all and a row
// never written show what is still missing; a whole number or a truth value counts as the real it stands for.
TEST_F(Screens, OnlyANumberAboveAHalfIsAnAchievementHad)
{
    SetGlobal(VAR(STEAM_ACTIVE), 1);
    Value yes = 1;
    // Only the kind is changed; the number held stays 1. That gives a truth value to set beside
    // the plain 1 in the first row.
    yes.Raw()->kind = VALUE_BOOL;
    const struct
    {
        Value flag;
        bool had;
    } rows[] = {{1, true}, {0, false}, {"1", false}, {yes, true},
                {std::nan(""), false}, {0.5, false}};
    // Page 3 shows the achievements 11 to 16, and column 1 of each holds the flag. They are
    // written before the page opens because the widgets take their look as they are built.
    for (int32_t k = 0; k < 6; ++k) SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 11 + k, 1, rows[k].flag);
    CInstance* window = Open("MENU ACHIEVEMENTS PAGE 3 [INI]");
    ASSERT_NE(window, nullptr);
    // The key is a widget's height in the window in whole tiny rulers, so an icon and the labels
    // beside it fall into one group. The map sorts its keys, which makes the groups come out from
    // the top row down, in the order of rows[].
    std::map<double, std::vector<CInstance*>> byRow;
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(TARGET_ALL, s, o,
         [&]
         {
             if (!Exists(s, VAR(my_parent)) || !Equal(GetReal(s, VAR(my_parent)), window->m_ID)) return;
             if (s->m_ObjectIndex == Object::obj_gui_icon || s->m_ObjectIndex == Object::obj_gui_label)
                 byRow[std::round(GetReal(s, VAR(my_y)) / GetGlobalReal(VAR(GUI_RULER_TINY)))].push_back(s);
         });
    int32_t k = 0;
    for (const auto& [y, widgets] : byRow)
    {
        // Any group below the sixth is not an achievement row and has no entry in rows[].
        if (k >= 6) break;
        for (CInstance* w : widgets)
        {
            // An icon shows frame 0 for an achievement the player has and frame 1 for a missing
            // one.
            if (w->m_ObjectIndex == Object::obj_gui_icon)
                EXPECT_EQ(GetReal(w, VAR(image_index)), rows[k].had ? 0 : 1) << "row " << 11 + k;
            else
                EXPECT_EQ(StateIs(Get(w, VAR(my_text)), "???"), !rows[k].had) << "row " << 11 + k;
        }
        ++k;
    }
    // Without this count, a page with no matching widgets would pass, since the loop would check
    // nothing.
    EXPECT_EQ(k, 6);
}

TEST_F(Screens, GameOverTakesANameOnceAndThenOffersRetryAndBack)
{
    RecordScript(Script::scr_config_save, "config");
    // With an empty table the score of 5000 must take the first place, which the slot check below
    // relies on.
    Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    SetGlobal(VAR(GAMEPLAY_SCORE), 5000);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 5000);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0);
    CInstance* screen = Create(Object::obj_gui_menu_game_over);
    // Ten frames bring the timer to 0 and the eleventh to -1; the slot and the window are read
    // after that.
    Frame(10);
    EXPECT_EQ(Real(screen, VAR(timer_gameOver)), 0);
    Frame();
    ASSERT_EQ(Real(screen, VAR(timer_gameOver)), -1);
    EXPECT_EQ(Real(screen, VAR(highscore_current_slot)), 1);
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    CInstance* name = Live(ToIndex(GetAt(window, VAR(array_highscore), 1).Real()));
    ASSERT_NE(name, nullptr);

    PressKey(13);
    Frame();
    EXPECT_EQ(Real(screen, VAR(highscore_current_has_updated)), 0) << "the placeholder cannot be confirmed";

    // The typed text is put straight into the screen's own keyboard_string. The "#" must be
    // dropped, so "ZED#" is kept and shown as "ZED".
    Set(screen, VAR(keyboard_string), "ZED#");
    PressKey(1);
    Frame();
    EXPECT_EQ(Text(screen, VAR(highscore_current_name)), "ZED");
    EXPECT_EQ(Text(name, VAR(my_text)), "ZED");
    PressKey(13);
    Frame();
    EXPECT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    // Text() can give a null pointer, from which a std::string must not be built, so an absent
    // name is compared as an empty one.
    EXPECT_EQ(Builtin("highscore_name", {1}).Text() ? std::string(Builtin("highscore_name", {1}).Text()) : "", "ZED");
    EXPECT_EQ(Global(VAR(GAMEPLAY_SCORE)), 0);
    EXPECT_EQ(Calls("config").size(), 1u);
    // The buttons come one frame after the name is committed, so the same Enter cannot also press
    // one of them.
    Frame();
    EXPECT_EQ(Real(screen, VAR(now_showing_buttons)), 1);
    EXPECT_EQ(Ids(window), (std::vector<std::string>{"button_retry", "button_back"}));
    PressKey(13);
    Frame();
    EXPECT_EQ(Calls("config").size(), 1u) << "a later Enter commits nothing again";
}
