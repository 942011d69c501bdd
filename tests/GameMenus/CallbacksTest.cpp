// The callbacks of the menus as a pressed button runs them: which menu each id asks the controller for,
// which state it hands the master controller, and what else it changes.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Adds to MenuWorld a single helper, which finds a button by following the ids that the instances
// hold, from the controller down.
class Callbacks : public MenuWorld
{
protected:
    // A button of a live screen, for a callback to run as.
    CInstance* Pressed(CInstance* menus)
    {
        // The frame comes before the lookups, so the ids are read as the controller and its screen
        // hold them after a frame, not as they stood at creation.
        Frame();
        // The field my_window is read at two levels: on the controller it holds the screen, and on
        // that screen it holds the window whose my_array lists the buttons.
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
        // Slot 1 serves for every id. The tests pass the id to the script themselves, so the
        // button returned need not be the one the id names.
        return Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
    }
};

// Every row runs its script straight from a button of a fresh high scores screen, so a row depends
// on the script, the id and two globals, not on the screen the id belongs to.
TEST_F(Callbacks, EachIdAsksForItsMenuOrGameState)
{
    // The achievements rows cover wrapping at both ends, and the number of pages depends on steam.
    // With it there are three, so going back from page 1 gives page 3 and going on from page 2
    // gives page 3; without it there are two, so the same steps give page 2 and page 1.
    const struct
    {
        int32_t script;
        const char* id;
        // The flag paused decides where button_back leads: to the pause menu when true, to the
        // main menu when false.
        bool paused, steam;
        const char* menu; // nullptr: unchanged
        const char* game; // nullptr: unchanged
    } cases[] = {
        {Script::scr_callback_menu_high_scores, "button_back", true, false, "MENU PAUSE [INI]", nullptr},
        {Script::scr_callback_menu_high_scores, "button_back", false, false, "MENU MAIN [INI]", nullptr},
        {Script::scr_callback_menu_high_scores, "button_other", false, false, nullptr, nullptr},
        {Script::scr_callback_menu_achievements, "button_prev_page1", false, true, "MENU ACHIEVEMENTS PAGE 3 [INI]",
         nullptr},
        {Script::scr_callback_menu_achievements, "button_prev_page1", false, false, "MENU ACHIEVEMENTS PAGE 2 [INI]",
         nullptr},
        {Script::scr_callback_menu_achievements, "button_next_page1", false, true, "MENU ACHIEVEMENTS PAGE 2 [INI]",
         nullptr},
        {Script::scr_callback_menu_achievements, "button_prev_page2", false, true, "MENU ACHIEVEMENTS [INI]", nullptr},
        {Script::scr_callback_menu_achievements, "button_next_page2", false, false, "MENU ACHIEVEMENTS [INI]", nullptr},
        {Script::scr_callback_menu_achievements, "button_next_page2", false, true, "MENU ACHIEVEMENTS PAGE 3 [INI]",
         nullptr},
        {Script::scr_callback_menu_achievements, "button_next_page3", false, true, "MENU ACHIEVEMENTS [INI]", nullptr},
        {Script::scr_callback_menu_achievements, "button_prev_page3", false, true, "MENU ACHIEVEMENTS PAGE 2 [INI]",
         nullptr},
        {Script::scr_callback_menu_achievements, "NONE", false, true, nullptr, nullptr},
        {Script::scr_callback_menu_achievements, "button_back", true, false, "MENU PAUSE [INI]", nullptr},
        {Script::scr_callback_menu_achievements, "button_back", false, false, "MENU MAIN [INI]", nullptr},
        {Script::scr_callback_menu_stage_select, "icon_level_1", false, false, "MENU MAIN [INI]", nullptr},
        {Script::scr_callback_menu_stage_select, "icon_level_2", false, false, nullptr, "STAGE DESTROY [INI]"},
        {Script::scr_callback_menu_stage_select, "icon_level_3", false, false, "MENU MAIN [INI]", nullptr},
        {Script::scr_callback_menu_stage_select, "button_back", false, false, "MENU MAIN [INI]", nullptr},
        {Script::scr_callback_menu_pause, "button_back_to_game", true, false, "MENU BACK TO GAME [INI]", nullptr},
        {Script::scr_callback_menu_pause, "button_quit_game", true, false, "MENU QUIT GAME PAUSE [INI]", nullptr},
        {Script::scr_callback_menu_game_over, "button_retry", false, false, nullptr, "STAGE DESTROY [INI]"},
        {Script::scr_callback_menu_game_over, "button_back", false, false, nullptr, "TITLE [INI]"},
        {Script::scr_callback_menu_popup, "button_back_to_options", false, false, "MENU OPTIONS [INI]", nullptr},
        {Script::scr_callback_menu_popup, "button_back_to_main", false, false, "MENU MAIN [INI]", nullptr},
        {Script::scr_callback_menu_popup, "button_back_to_pause", true, false, "MENU PAUSE [INI]", nullptr},
        {Script::scr_callback_menu_popup, "button_graphics_confirm", false, false, "MENU GRAPHICS [INI]", nullptr},
        {Script::scr_callback_menu_popup, "button_change_graphics_try", false, false, nullptr,
         "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]"},
        {Script::scr_callback_menu_options, "button_high_scores", true, false, "MENU HIGH SCORES PAUSE [INI]", nullptr},
        {Script::scr_callback_menu_options, "button_erase_saved_data", false, false, "MENU ERASE DATA [INI]", nullptr},
        {Script::scr_callback_menu_main, "button_stats", false, true, "MENU STATS [INI]", nullptr},
        {Script::scr_callback_menu_main, "button_start_game", false, false, nullptr, "STAGE DESTROY [INI]"},
        {Script::scr_callback_menu_main, "button_unknown", false, false, nullptr, nullptr}};
    for (const auto& c : cases)
    {
        // Both globals are set before the menu is built, so building it and running the callback
        // see the same values.
        SetGlobal(VAR(PAUSE_GAMEPLAY), c.paused ? 1 : 0);
        SetGlobal(VAR(STEAM_ACTIVE), c.steam ? 1 : 0);
        // Emptied for each row, because a null game is checked as an empty string and a state left
        // by an earlier row would otherwise be taken for this one's.
        SetGlobal(VAR(FSM_GAME), "");
        CInstance* menus = Menus("MENU HIGH SCORES [INI]");
        CInstance* button = Pressed(menus);
        ASSERT_NE(button, nullptr);
        // Read after the frame inside Pressed, so a row with a null menu is compared with the
        // state the controller had just before the callback.
        const std::string before = State(menus);
        Run(button, c.script, {c.id});
        EXPECT_EQ(Text(button, VAR(which_callback)), c.id);
        EXPECT_EQ(State(menus), c.menu ? c.menu : before) << c.id;
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), c.game ? c.game : "") << c.id;
        // The window is expected to be locked once a row asks for a menu or a game state. The one
        // exception is button_change_graphics_try, which sets a game state and leaves the window
        // unlocked. A row with neither, such as button_other, expects 0.
        const bool leaves = c.menu != nullptr || (c.game != nullptr && std::string(c.id) != "button_change_graphics_try");
        CInstance* window = Live(ToIndex(Real(button, VAR(my_parent))));
        EXPECT_EQ(Real(window, VAR(is_locked)), leaves ? 1 : 0) << c.id;
        // The lambda captures s and o by reference and destroys what With has put in them. Working
        // on copies leaves m_pSelf as it was.
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        // Two frames let the old screen and its buttons go before the next row builds its own.
        Frame(2);
    }
}

// Both ids put the last scale back, but only the cancel id goes on to a game state that changes
// rooms; the other just returns to the graphics menu.
TEST_F(Callbacks, TheScaleDialogsRestoreTheLastScale)
{
    for (const char* id : {"button_graphics_cancel", "button_back_to_graphics"})
    {
        // The two scales must differ, or a callback that restored nothing would pass too.
        SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HD");
        SetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST), "LOW");
        SetGlobal(VAR(FSM_GAME), "");
        CInstance* menus = Menus("MENU QUIT GAME [INI]");
        Run(Pressed(menus), Script::scr_callback_menu_popup, {id});
        EXPECT_EQ(GlobalText(VAR(OPTION_GRAPHICS_SCALE)), "LOW") << id;
        if (std::string(id) == "button_graphics_cancel")
        {
            EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
        }
        else
            EXPECT_EQ(State(menus), "MENU GRAPHICS [INI]");
        Call(BUILTIN(instance_destroy), menus, menus);
    }
}

TEST_F(Callbacks, EraseClearsSavesAndReloadsInThatOrder)
{
    RecordScript(Script::scr_data_clear, "clear");
    RecordScript(Script::scr_data_save, "save");
    RecordScript(Script::scr_data_load, "load");
    CInstance* menus = Menus("MENU ERASE DATA [INI]");
    CInstance* button = Pressed(menus);
    // Emptied after the menu is built, so only calls made by the callback count towards the order.
    ClearLog();
    Run(button, Script::scr_callback_menu_popup, {"button_erase_saved_data_yes"});
    std::vector<std::string> order;
    for (const Recorded& r : Log()) order.push_back(r.name);
    // Comparing the whole list also catches a missing, repeated or extra call, not just a wrong
    // order.
    EXPECT_EQ(order, (std::vector<std::string>{"clear", "save", "load"}));
    EXPECT_EQ(State(menus), "MENU DATA IS ERASED [INI]");
}

TEST_F(Callbacks, QuittingHandsOverToTheAdScreenOrTheEndOfTheStage)
{
    CInstance* menus = Menus("MENU QUIT GAME [INI]");
    CInstance* button = Pressed(menus);
    // The id is kept now because the dialog is looked up again after it has gone, when Live gives
    // a null pointer.
    const int32_t dialog = ToIndex(Real(menus, VAR(my_window)));
    Run(button, Script::scr_callback_menu_popup, {"button_quit_game_yes"});
    // Counted before any further frame, so the ad screen must have been created during the
    // callback itself.
    EXPECT_EQ(Count(Object::obj_gui_menu_ad), 1) << "the ad screen comes at once";
    EXPECT_EQ(State(menus), "MENU IDLE [EXE]");
    EXPECT_NE(Live(dialog), nullptr);
    Frame(16);
    EXPECT_EQ(Live(dialog), nullptr) << "the dialog goes when its window has slid out";
    CInstance* ad = First(Object::obj_gui_menu_ad);
    CInstance* window = Live(ToIndex(Real(ad, VAR(my_window))));
    Record(BUILTIN(game_end), "end");
    // Pressed starts from a controller, while here the ad screen is already at hand, so one step
    // through my_window is enough to reach the window and its button in slot 1.
    Run(Live(ToIndex(GetAt(window, VAR(my_array), 1).Real())), Script::scr_callback_menu_ad, {"button_quit_game"});
    EXPECT_EQ(Calls("end").size(), 1u);

    // Set to 0 first, so the 1 expected below can only come from the callback.
    SetGlobal(VAR(PAUSE_QUIT), 0);
    CInstance* pause = Menus("MENU QUIT GAME PAUSE [INI]");
    Run(Pressed(pause), Script::scr_callback_menu_popup, {"button_quit_to_main_menu"});
    EXPECT_EQ(Global(VAR(PAUSE_QUIT)), 1);
    EXPECT_EQ(Count(Object::obj_ENDGAME), 1);
}

TEST_F(Callbacks, CreditLinksOpenTheirRow)
{
    Record(BUILTIN(url_open), "url");
    CInstance* menus = Menus("MENU CREDITS [INI]");
    Frame();
    CInstance* window = Live(ToIndex(Real(Live(ToIndex(Real(menus, VAR(my_window)))), VAR(my_window))));
    EXPECT_EQ(Real(window, VAR(active_button)), 33) << "the back button starts with the focus";
    CInstance* entry = Live(ToIndex(GetAt(window, VAR(my_array), 7).Real()));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Real(entry, VAR(my_id)), 7);
    EXPECT_EQ(Real(entry, VAR(my_button_id_left)), 20);
    // The credits callback takes the entry's number instead of a text id.
    Run(entry, Script::scr_callback_credits, {7});
    const std::vector<Recorded> urls = Calls("url");
    ASSERT_EQ(urls.size(), 1u);
    // The entry's number is also its row in array_credits, and column 1 holds the address: entry 7
    // opens the text at row 7, column 1.
    EXPECT_EQ(urls[0].Text(0), GetAt(window, VAR(array_credits), At(7, 1)).Text());
    EXPECT_EQ(State(menus), "MENU IDLE [EXE]") << "the screen stays";
}

TEST_F(Callbacks, TheCreditsOpenOnTheBackButtonWhereverThePointerRests)
{
    // The credits window and its entry's place on the entries' first Step, while the window slides in.
    const auto open = [&](int32_t row, double* x, double* y)
    {
        Menus("MENU CREDITS [INI]");
        Frame(2);
        CInstance* screen = First(Object::obj_gui_menu_credits);
        CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
        CInstance* entry = Live(ToIndex(GetAt(window, VAR(my_array), row).Real()));
        *x = Real(entry, VAR(x));
        *y = Real(entry, VAR(y));
        return window;
    };
    double x = 0, y = 0;
    // The first opening only measures where entry 1 is after two frames. The second repeats the
    // same steps, so the entry comes to the same place, this time under the pointer.
    open(1, &x, &y);
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
    Frame(2);
    // No button may be left over, or an old one under the pointer could disturb the second
    // opening.
    ASSERT_EQ(First(Object::obj_gui_button), nullptr);

    // The pointer rests where the first entry passes on its first Step.
    g_Mouse.x = x;
    g_Mouse.y = y;
    double unused = 0;
    CInstance* window = open(1, &unused, &unused);
    EXPECT_EQ(Real(window, VAR(active_button)), 33) << "a resting pointer took the focus";
    // The entries slide on while the pointer stays still, so the focus must also hold against
    // those that pass beneath it later.
    Frame(20);
    EXPECT_EQ(Real(window, VAR(active_button)), 33);
    // A real movement onto an entry still takes the focus.
    CInstance* entry = Live(ToIndex(GetAt(window, VAR(my_array), 7).Real()));
    // The place is read only after those frames, since one taken during the slide would no longer
    // match the entry.
    g_Mouse.x = Real(entry, VAR(x));
    g_Mouse.y = Real(entry, VAR(y));
    Frame();
    EXPECT_EQ(Real(window, VAR(active_button)), 7);
}

TEST_F(Callbacks, TheLanguageButtonStepsRoundAndRebuildsTheOptions)
{
    const double rows = Call(BUILTIN(array_height_2d), m_pSelf, m_pSelf, {GetGlobal(VAR(LANG_CURRENT))}).Real();
    // With a single row, the step from 0 would wrap back to 0 and the expected 1 could not be
    // reached.
    ASSERT_GT(rows, 1);
    // The two starts are the ends of the list. With four rows they are 0 and 3, and one press
    // gives 1 from the first and wraps to 0 from the last.
    for (const double start : {0.0, rows - 1})
    {
        SetGlobal(VAR(LANG_DATA), start);
        CInstance* menus = Menus("MENU OPTIONS [INI]");
        CInstance* button = Pressed(menus);
        Run(button, Script::scr_callback_menu_options, {"button_language"});
        EXPECT_EQ(Global(VAR(LANG_DATA)), start == 0 ? 1 : 0);
        EXPECT_EQ(State(menus), "MENU OPTIONS [INI]");
        Frame();
        // Read afresh after the frame, so the focus is checked on the page the controller holds
        // now.
        CInstance* rebuilt = Live(ToIndex(Real(menus, VAR(my_window))));
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(Real(Live(ToIndex(Real(rebuilt, VAR(my_window)))), VAR(active_button)), 5)
            << "the rebuilt page focuses the language button";
        EXPECT_EQ(Global(VAR(MENU_OPTIONS_LANG)), 0);
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}

// Yes in the quit dialog dismisses its window and opens the ad screen itself, while the controller still shows
// the dialog: a back key during the dialog's slide out opens no main menu over the ad screen.
TEST_F(Callbacks, ABackKeyWhileTheQuitAnswerSlidesTheDialogOutOpensNoMenu)
{
    CInstance* menus = Menus("MENU QUIT GAME [INI]");
    Run(Pressed(menus), Script::scr_callback_menu_popup, {"button_quit_game_yes"});
    // Three frames place the key press within the slide, as the dialog may take up to 16 frames to
    // go.
    Frame(3);
    // 27 is the key code of Escape.
    PressKey(27);
    Frame();
    // Cleared so the press lasts for one frame and does not act again in the frames that follow.
    ClearInput();
    EXPECT_EQ(State(menus), "MENU IDLE [EXE]");
    Frame(16);
    // Counted once the slide is over, so a main menu opened late, after the state check above, is
    // caught as well.
    EXPECT_EQ(Count(Object::obj_gui_menu_main), 0);
    EXPECT_EQ(Count(Object::obj_gui_menu_quit_game), 0) << "the dialog went when its slide ended";
    EXPECT_EQ(Count(Object::obj_gui_window), 1) << "only the ad screen's window is left";
}
