// The start-up screens in the running game: the logo plays and is skipped into the title, the title starts
// the main menu and burns on behind it, and the corner link is made once.
#include "Files/IO/IO_Main.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Text(const Game::Value& value)
{
    return value.Text() != nullptr ? value.Text() : "(not a text)";
}
} // namespace

class GameTitleScreens : public GameRunKeys
{
};

TEST_F(GameTitleScreens, EnterSkipsTheLogoAndStartsTheMenuFromTheTitle)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]")) << State();
    CInstance* logo = First(Object::obj_logo_qlm);
    ASSERT_NE(logo, nullptr);
    Frame();
    ASSERT_EQ(First(Object::obj_logo_qlm), logo) << "the logo waits for its animation or a skip";
    EXPECT_EQ(Game::GetReal(logo, VAR(x)), Game::GetGlobalReal(VAR(STAGE_CENTER_X)));
    EXPECT_EQ(Game::GetReal(logo, VAR(y)), Game::GetGlobalReal(VAR(STAGE_CENTER_Y)));
    EXPECT_EQ(s_Animations[logo->m_ID], "animation");
    EXPECT_EQ(Text(Game::Get(logo, VAR(fsm_state))), "IDLE [EXE]");

    Press(13);
    EXPECT_EQ(Count(Object::obj_logo_qlm), 0);
    ASSERT_TRUE(RunUntilState("TITLE [EXE]", 5)) << State();
    CInstance* title = First(Object::obj_title_preTest);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Count(Object::obj_qlm_link), 1);
    Frame();
    EXPECT_EQ(Text(Game::Get(title, VAR(fsm_state))), "IDLE [EXE]");
    EXPECT_TRUE(Game::Get(title, VAR(visible)).Truth());
    EXPECT_EQ(Game::GetReal(title, VAR(x)), Game::GetGlobalReal(VAR(STAGE_CENTER_X)));
    EXPECT_EQ(Count(Object::obj_title_preTest_fg), 1);

    Press(32);
    ASSERT_TRUE(RunUntilState("MAIN MENU [EXE]", 5)) << State();
    ASSERT_EQ(First(Object::obj_title_preTest), title) << "the title burns on behind the menus";
    EXPECT_EQ(Text(Game::Get(title, VAR(fsm_state))), "NONE");
    EXPECT_EQ(Count(Object::obj_qlm_link), 1);
}
