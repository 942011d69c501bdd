// The running game from its start to a working main menu: the logo is skipped, the title starts the menus,
// and the main menu answers the keyboard.
#include "Files/IO/IO_Main.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

class GameMainMenu : public GameRunKeys
{
protected:
    // The screen that the menu controller shows now.
    CInstance* Screen() const
    {
        // Stays null when no menu controller exists, which Screen() passes on as null instead of
        // reading a variable from nothing.
        CInstance* controller = nullptr;
        CInstance* self = Controller();
        CInstance* other = self;
        Game::With(Object::obj_gui_menus, self, other,
                   [&]
                   {
                       // Game::With points self at each instance in turn. The index is compared
                       // again so that just an instance of exactly this object counts, not one of
                       // an object derived from it.
                       if (self->m_ObjectIndex == Object::obj_gui_menus) controller = self;
                   });
        if (controller == nullptr) return nullptr;
        return FindInstance(Game::ToIndex(Game::GetReal(controller, VAR(my_window))));
    }
};

TEST_F(GameMainMenu, TheTitleLeadsToAMainMenuThatTheKeyboardDrives)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]")) << State();
    // The state has just been reached; one frame lets it take a step before the key arrives.
    Frame();
    Press(13);
    ASSERT_TRUE(RunUntilState("TITLE [EXE]", 5)) << State();
    Frame();
    Press(32);
    ASSERT_TRUE(RunUntilState("MAIN MENU [EXE]", 5)) << State();
    for (int32_t i = 0; i < 20; ++i) Frame();

    CInstance* main = Screen();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_ObjectIndex, Object::obj_gui_menu_main);
    // The same variable is followed twice: the controller's my_window led to the screen, and the
    // screen's my_window leads to the window that holds the focus.
    CInstance* window = FindInstance(Game::ToIndex(Game::GetReal(main, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Game::Get(window, VAR(visible)).Truth());
    EXPECT_EQ(Game::GetReal(window, VAR(active_button)), 1) << "the focus starts on the start button";
    EXPECT_GE(Count(Object::obj_gui_button), 7);

    Press(40);
    EXPECT_EQ(Game::GetReal(window, VAR(active_button)), 2) << "down moves the focus to the high scores";
    Press(13);
    // Press has already run two frames, so the new screen has five in all to appear.
    for (int32_t i = 0; i < 3; ++i) Frame();
    CInstance* next = Screen();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_ObjectIndex, Object::obj_gui_menu_high_scores);
    for (int32_t i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Count(Object::obj_gui_menu_main), 0) << "the main menu slid out and went";
}
