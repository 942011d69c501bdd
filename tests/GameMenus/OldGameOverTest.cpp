// The two earlier game-over screens that nothing in the game creates, built by hand: the table with the new
// score, the name entry that wakes the buttons, and the trial table with its highlighted row.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class OldGameOver : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        if (HasFatalFailure()) return;
        RecordScript(Script::scr_config_save, "config");
        RecordScript(Script::scr_data_save, "save");
        Record(BUILTIN(show_message), "message");
        // The placeholder of the name, as the language files give it.
        SetGlobalAt(VAR(LANG_CURRENT), ToIndex(Global(VAR(LANG_DATA))), 58, "< ENTER YOUR NAME >");
        Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    }
    std::string Name(int32_t place)
    {
        const Value name = Builtin("highscore_name", {place});
        return name.Text() != nullptr ? name.Text() : "";
    }
    CInstance* WindowOf(CInstance* screen) { return Live(ToIndex(Real(screen, VAR(my_window)))); }
    CInstance* Element(CInstance* window, const VariableSlotRecord& array, int32_t index)
    {
        return Live(ToIndex(GetAt(window, array, index).Real()));
    }
    bool ButtonsAwake(CInstance* window)
    {
        return Real(Element(window, VAR(my_array), 1), VAR(is_locked)) == 0 &&
               Real(Element(window, VAR(my_array), 2), VAR(is_deactivated)) == 0 &&
               Real(Live(ToIndex(Real(window, VAR(my_array_input)))), VAR(can_be_used)) > 0.5;
    }
};

TEST_F(OldGameOver, AScoreOutsideTheTableLeavesTheButtonsAwake)
{
    for (int32_t k = 1; k <= 10; ++k)
        Builtin("highscore_add", {"TOP", 1000.0 * k});
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 5);
    CInstance* screen = Create(Object::obj_gui_menu_game_over_OLD);
    EXPECT_EQ(Real(screen, VAR(highscore_current_slot)), 11);
    EXPECT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ButtonsAwake(window));
    Set(screen, VAR(keyboard_string), "IGNORED");
    PressKey(13);
    Frame();
    EXPECT_TRUE(Calls("config").empty());
    EXPECT_EQ(Name(1), "TOP");
}

TEST_F(OldGameOver, ANewEntryTakesANameBeforeRetryAndBackWake)
{
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 5000);
    SetGlobal(VAR(GAMEPLAY_NUM_EGGS), 3);
    CInstance* screen = Create(Object::obj_gui_menu_game_over_OLD);
    ASSERT_EQ(Real(screen, VAR(highscore_current_slot)), 1);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(ButtonsAwake(window));
    CInstance* label = Element(window, VAR(array_highscore), 1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Text(label, VAR(my_text)), "< ENTER YOUR NAME >");

    PressKey(13);
    Frame();
    EXPECT_TRUE(Calls("config").empty()) << "the placeholder is no name";

    // A "#" never reaches the name; a name too wide loses its last character in the same Step.
    Set(screen, VAR(keyboard_string), "BO#B");
    PressKey(1);
    Frame();
    EXPECT_EQ(Text(screen, VAR(highscore_current_name)), "BOB");
    EXPECT_EQ(Text(label, VAR(my_text)), "BOB");
    const std::string wide(200, 'W');
    Set(screen, VAR(keyboard_string), wide.c_str());
    Frame();
    EXPECT_EQ(Text(screen, VAR(highscore_current_name)).size(), wide.size() - 1);
    Set(screen, VAR(keyboard_string), "BOB");

    PressKey(13);
    Frame();
    EXPECT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    EXPECT_EQ(Name(1), "BOB");
    EXPECT_EQ(Builtin("highscore_value", {1}).Real(), 5000);
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_EGGS)), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)), 0);
    EXPECT_EQ(Calls("config").size(), 1u);
    EXPECT_EQ(Calls("save").size(), 1u);
    EXPECT_FALSE(ButtonsAwake(window)) << "Enter is still held";
    Frame();
    EXPECT_TRUE(ButtonsAwake(window));
    PressKey(13);
    Frame();
    EXPECT_EQ(Calls("config").size(), 1u) << "the entry is committed once";
}

TEST_F(OldGameOver, TheTrialTableHighlightsTheRowOfTheCurrentScore)
{
    const struct
    {
        double current, row;
    } cases[] = {{2e9, 0}, {-1, 11}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        ClearLog();
        SetGlobal(VAR(FSM_GAME), "");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), c.current);
        CInstance* screen = Create(Object::OLD_obj_gui_menu_game_over);
        EXPECT_EQ(Real(screen, VAR(current_highscore_slot)), c.row);
        ASSERT_EQ(Calls("message").size(), 1u);
        EXPECT_EQ(Calls("message")[0].Real(0), c.row);
        CInstance* window = WindowOf(screen);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Real(window, VAR(active_button)), 1);
        Frame();
        EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 1);

        Set(screen, VAR(keyboard_string), "A");
        PressKey(13);
        Frame();
        EXPECT_EQ(Real(screen, VAR(apple)), 0) << "a name needs two characters";
        Set(screen, VAR(keyboard_string), "AB");
        PressKey(13);
        Frame();
        if (c.row == 0)
        {
            EXPECT_EQ(Real(screen, VAR(apple)), 1);
            EXPECT_EQ(Name(1), "AB");
            CInstance* label = Element(window, VAR(array_highscore), 0);
            EXPECT_EQ(Text(label, VAR(my_text)), "AB");
            EXPECT_EQ(Real(label, VAR(my_color_font)), 0x00FFFF);
            EXPECT_EQ(Calls("message").back().Text(0), "is it there?");
        }
        else
            EXPECT_EQ(Real(screen, VAR(apple)), 0) << "without a highlighted row the name has nowhere to go";

        PressKey(35);
        Frame();
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "TITLE [INI]") << "the master controller's title entry";
        Call(BUILTIN(instance_destroy), screen, screen);
    }
}
