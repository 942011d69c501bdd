// The name typed on the game-over table: what is confirmed fits its column, however the text arrived.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <string>

using namespace Game;

class GameOverName : public MenuWorld
{
protected:
    // The table after a first score of 5,000, which takes its first row; the settings' saves are recorded.
    CInstance* OpenTable()
    {
        RecordScript(Script::scr_config_save, "config");
        Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
        SetGlobal(VAR(GAMEPLAY_SCORE), 5000);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 5000);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0);
        CInstance* screen = Create(Object::obj_gui_menu_game_over);
        Frame(11);
        return screen;
    }
};

// Text that arrives many characters in one Step (an input method or a paste), confirmed in that same Step.
TEST_F(GameOverName, ANameConfirmedTheStepItArrivesFitsItsColumn)
{
    CInstance* screen = OpenTable();
    ASSERT_EQ(Real(screen, VAR(highscore_current_slot)), 1);
    const double room = GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.67;
    auto width = [&](const std::string& text) { return Builtin("string_width", {text.c_str()}).Real(); };

    const std::string pasted = std::string(120, 'W') + "Ä€";
    ASSERT_GT(width(pasted), room);
    Set(screen, VAR(keyboard_string), pasted.c_str());
    PressKey(1);
    PressKey(13);
    Frame();
    ASSERT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    const Value stored = Builtin("highscore_name", {1});
    const std::string name = stored.Text() != nullptr ? stored.Text() : "";
    EXPECT_FALSE(name.empty());
    EXPECT_LE(width(name), room) << name.size() << " bytes kept";
    EXPECT_EQ(pasted.compare(0, name.size(), name), 0) << "the name keeps the characters typed first";
    EXPECT_GT(width(name + "W"), room) << "only what does not fit is cut";
}

// A held key repeats its character without a new press: a "#" that arrives so is dropped all the same, and a
// pad button (no key at all) confirms the name without it.
TEST_F(GameOverName, AHashThatArrivesWithoutAKeyPressNeverReachesTheName)
{
    CInstance* screen = OpenTable();
    ASSERT_EQ(Real(screen, VAR(highscore_current_slot)), 1);
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    CInstance* label = Live(ToIndex(GetAt(window, VAR(array_highscore), 1).Real()));
    ASSERT_NE(label, nullptr);

    Set(screen, VAR(keyboard_string), "ZED###");
    Frame();
    EXPECT_EQ(Text(label, VAR(my_text)), "ZED");
    g_Fake.buttons[0].insert(32769);
    g_Fake.buttons[1].insert(32769);
    Frame();
    ASSERT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    const Value stored = Builtin("highscore_name", {1});
    EXPECT_EQ(std::string(stored.Text() != nullptr ? stored.Text() : ""), "ZED");
}

// Text that comes with no key press of its own (an input method's committed word, a held key's repeats) while
// the blinking placeholder is hidden shows as it arrives: only the placeholder blinks.
TEST_F(GameOverName, ANameTypedWhileThePlaceholderIsHiddenIsShown)
{
    CInstance* screen = OpenTable();
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    CInstance* label = Live(ToIndex(GetAt(window, VAR(array_highscore), 1).Real()));
    ASSERT_NE(label, nullptr);
    int32_t steps = 0;
    while (Real(label, VAR(show_text)) > 0.5 && steps < 60)
    {
        Frame();
        ++steps;
    }
    ASSERT_EQ(Real(label, VAR(show_text)), 0) << "the placeholder blinks";

    Set(screen, VAR(keyboard_string), "ZED");
    Frame();
    EXPECT_EQ(Text(label, VAR(my_text)), "ZED");
    EXPECT_EQ(Real(label, VAR(show_text)), 1);
}
