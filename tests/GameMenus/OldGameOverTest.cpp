// The two earlier game-over screens that nothing in the game creates, built by hand: the table with the new
// score, the name entry that wakes the buttons, the trial table with its highlighted row, and where both
// place their rows, lines and buttons.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace Game;

// Both screens are created directly by their object. The configuration, save and message calls are
// recorded, so a test can count commits and read messages.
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
        // Starts each test from an empty table, so the place a score gets depends only on what the
        // test adds.
        Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    }
    std::string Name(int32_t place)
    {
        const Value name = Builtin("highscore_name", {place});
        // The text pointer may be null, and a std::string must not be built from null, so that
        // case becomes an empty string.
        return name.Text() != nullptr ? name.Text() : "";
    }
    CInstance* WindowOf(CInstance* screen) { return Live(ToIndex(Real(screen, VAR(my_window)))); }
    // The array is a parameter because the widgets sit in my_array and the name labels in
    // array_highscore. The result is null when the element is no live instance.
    CInstance* Element(CInstance* window, const VariableSlotRecord& array, int32_t index)
    {
        return Live(ToIndex(GetAt(window, array, index).Real()));
    }
    // Awake means three things at once: button 1 is not locked, button 2 is not deactivated and
    // the window's input instance can be used. The buttons are judged by different variables, so a
    // false result does not tell which part is asleep. Both buttons and the input instance must
    // exist, since they are read without a null check.
    bool ButtonsAwake(CInstance* window)
    {
        return Real(Element(window, VAR(my_array), 1), VAR(is_locked)) == 0 &&
               Real(Element(window, VAR(my_array), 2), VAR(is_deactivated)) == 0 &&
               Real(Live(ToIndex(Real(window, VAR(my_array_input)))), VAR(can_be_used)) > 0.5;
    }
};

TEST_F(OldGameOver, AScoreOutsideTheTableLeavesTheButtonsAwake)
{
    // Fills all ten places with 1000 to 10000, so that the score of 5 below finds no room.
    for (int32_t k = 1; k <= 10; ++k)
        Builtin("highscore_add", {"TOP", 1000.0 * k});
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 5);
    CInstance* screen = Create(Object::obj_gui_menu_game_over_OLD);
    // One past the ten places, which stands for no entry; the updated flag is therefore set from
    // the start and no name is awaited.
    EXPECT_EQ(Real(screen, VAR(highscore_current_slot)), 11);
    EXPECT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ButtonsAwake(window));
    // Typed text and Enter must have no effect here: nothing is written to the settings and the
    // first place keeps its name.
    Set(screen, VAR(keyboard_string), "IGNORED");
    PressKey(13);
    Frame();
    EXPECT_TRUE(Calls("config").empty());
    EXPECT_EQ(Name(1), "TOP");
}

// Follows one entry from the placeholder through typing and cutting to the commit, with the
// buttons asleep until the Step after it. The order matters, as each part starts from the text the
// one before it left.
TEST_F(OldGameOver, ANewEntryTakesANameBeforeRetryAndBackWake)
{
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 5000);
    SetGlobal(VAR(GAMEPLAY_NUM_EGGS), 3);
    CInstance* screen = Create(Object::obj_gui_menu_game_over_OLD);
    // The table is empty, so any score takes the first place.
    ASSERT_EQ(Real(screen, VAR(highscore_current_slot)), 1);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(ButtonsAwake(window));
    // This screen stores the label of place 1 at index 1 of array_highscore; the trial screen
    // starts at 0.
    CInstance* label = Element(window, VAR(array_highscore), 1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Text(label, VAR(my_text)), "< ENTER YOUR NAME >");

    PressKey(13);
    Frame();
    EXPECT_TRUE(Calls("config").empty()) << "the placeholder is no name";

    // A "#" never reaches the name; a name too wide is cut to the column in the same Step.
    Set(screen, VAR(keyboard_string), "BO#B");
    // The "#" arrives together with a key press here; the last test of the file covers text that
    // comes without one.
    PressKey(1);
    Frame();
    EXPECT_EQ(Text(screen, VAR(highscore_current_name)), "BOB");
    EXPECT_EQ(Text(label, VAR(my_text)), "BOB");
    // Two hundred wide letters overrun the column, whose limit is 400 * 0.67 = 268. No key is
    // pressed, so the cut has to come from the Step itself.
    const std::string wide(200, 'W');
    Set(screen, VAR(keyboard_string), wide.c_str());
    Frame();
    EXPECT_LE(Builtin("string_width", {Text(screen, VAR(highscore_current_name)).c_str()}).Real(),
              GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.67);
    // Puts a short name back, because the wide text would otherwise be what Enter commits.
    Set(screen, VAR(keyboard_string), "BOB");

    PressKey(13);
    Frame();
    EXPECT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    EXPECT_EQ(Name(1), "BOB");
    EXPECT_EQ(Builtin("highscore_value", {1}).Real(), 5000);
    // The commit also clears the egg count and the pending score, so neither is left for a later
    // table.
    EXPECT_EQ(Global(VAR(GAMEPLAY_NUM_EGGS)), 0);
    EXPECT_EQ(Global(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)), 0);
    EXPECT_EQ(Calls("config").size(), 1u);
    EXPECT_EQ(Calls("save").size(), 1u);
    EXPECT_FALSE(ButtonsAwake(window)) << "Enter is still held";
    // The buttons wake one Step after the commit, so the Enter that confirmed the name finds them
    // still asleep.
    Frame();
    EXPECT_TRUE(ButtonsAwake(window));
    // Another Enter after the commit must not write the entry, and with it the settings, again.
    PressKey(13);
    Frame();
    EXPECT_EQ(Calls("config").size(), 1u) << "the entry is committed once";
}

// Takes both ends of the trial table: 2e9 lands on row 0, the top, and -1 on 11, which matches no
// row. Rows count from 0 here, while the table's places count from 1.
TEST_F(OldGameOver, TheTrialTableHighlightsTheRowOfTheCurrentScore)
{
    const struct
    {
        double current, row;
    } cases[] = {{2e9, 0}, {-1, 11}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        // The message count below is expected to be exactly 1, so calls from the round before have
        // to be dropped first.
        ClearLog();
        SetGlobal(VAR(FSM_GAME), "");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), c.current);
        CInstance* screen = Create(Object::OLD_obj_gui_menu_game_over);
        EXPECT_EQ(Real(screen, VAR(current_highscore_slot)), c.row);
        // Creating the screen already shows one message, whose argument is the row number; no
        // frame has run yet.
        ASSERT_EQ(Calls("message").size(), 1u);
        EXPECT_EQ(Calls("message")[0].Real(0), c.row);
        CInstance* window = WindowOf(screen);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Real(window, VAR(active_button)), 1);
        Frame();
        // The game is paused by the screen's first Step; the flag was cleared at the top of the
        // round.
        EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY)), 1);

        Set(screen, VAR(keyboard_string), "A");
        PressKey(13);
        Frame();
        // The variable apple turns 1 once a name has been taken, so 0 means that Enter was
        // refused.
        EXPECT_EQ(Real(screen, VAR(apple)), 0) << "a name needs two characters";
        Set(screen, VAR(keyboard_string), "AB");
        PressKey(13);
        Frame();
        if (c.row == 0)
        {
            EXPECT_EQ(Real(screen, VAR(apple)), 1);
            // Row 0 on the screen is place 1 in the table, so the name must have reached the table
            // as well as the label.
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
        // The screen only writes the state. The master controller's Step is left out of Frame, so
        // the text is still there to be read.
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), "TITLE [INI]") << "the master controller's title entry";
        Call(BUILTIN(instance_destroy), screen, screen);
    }
}

// Builds both screens on a full table and compares each label, button and text with the figures in
// cases. Neither screen has an entry to name, so all ten rows show stored names.
TEST_F(OldGameOver, BothTablesPlaceTheirRowsLinesAndButtons)
{
    // Replaces the language texts with their own numbers, so a joined text shows its source: entry
    // 59 followed by 3 eggs reads "T593".
    for (int32_t n = 59; n <= 62; ++n)
        SetGlobalAt(VAR(LANG_CURRENT), ToIndex(Global(VAR(LANG_DATA))), n, ("T" + std::to_string(n)).c_str());
    SetGlobal(VAR(GAMEPLAY_NUM_EGGS), 3);
    SetGlobal(VAR(GAMEPLAY_HIGHEST_COMBO), 1234);
    // A current score of -1 highlights no row in the trial table, which leaves its labels as
    // stored.
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), -1);
    const double unit = 100 * 0.65;
    // The labels of a window on one row, left to right.
    auto row = [&](CInstance* window, double y)
    {
        std::vector<CInstance*> labels;
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_label, s, o,
             [&]
             {
                 if (Real(s, VAR(my_parent)) == window->m_ID && std::fabs(Real(s, VAR(my_y)) - y) < 1e-9)
                     labels.push_back(s);
             });
        // With promises no order from left to right, and the checks below rely on it: index 0 is
        // the place number, 1 the name and 2 the score.
        std::sort(labels.begin(), labels.end(),
                  [](CInstance* a, CInstance* b) { return Real(a, VAR(my_x)) < Real(b, VAR(my_x)); });
        return labels;
    };
    const struct
    {
        int32_t object;
        // The window's width and height are final sizes. rowStep and firstRow count in steps of 65
        // from the window's middle, and nameWidth is a share of the large ruler's 400.
        double width, height, rowStep, firstRow, nameWidth;
        int32_t firstIndex;                                                           // of array_highscore, for place 1
        // x and y count in steps of 65 from the window's middle, while width and height are final
        // sizes.
        std::vector<std::tuple<const char*, double, double, double, double>> buttons; // id, x, y, width, height
    } cases[] = {{Object::obj_gui_menu_game_over_OLD,
                  1.4 * 400,
                  1.23 * 400,
                  0.7,
                  -4.7,
                  0.68,
                  1,
                  {{"button_retry", 0, 4.5, 380, 60}, {"button_back", 0, 5.7, 380, 60}}},
                 {Object::OLD_obj_gui_menu_game_over,
                  1.4 * 400,
                  1.2 * 400,
                  0.75,
                  -4.8,
                  0.71,
                  0,
                  {{"button_retry", 0, 3.6, 380, 60}, {"button_back", 0, 6, 380, 60}}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        // Without this the second round would add its ten scores to the ten of the first.
        Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
        for (int32_t k = 1; k <= 10; ++k)
            Builtin("highscore_add", {("P" + std::to_string(k)).c_str(), 100000.0 * k});
        // 5 is below the lowest stored score of 100000, so the first screen opens without a name
        // entry.
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 5);
        CInstance* screen = Create(c.object);
        CInstance* window = WindowOf(screen);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Real(window, VAR(my_width)), c.width);
        EXPECT_EQ(Real(window, VAR(my_height)), c.height);
        for (int32_t place = 1; place <= 10; ++place)
        {
            SCOPED_TRACE(place);
            // Place 10 of the first screen is on row -4.7 + 0.7 * 9 = 1.6, which gives 104 + 246 =
            // 350.
            const double y = unit * (c.firstRow + c.rowStep * (place - 1)) + c.height / 2;
            const std::vector<CInstance*> labels = row(window, y);
            ASSERT_EQ(labels.size(), 3u);
            // Ties the array to the picture: the label stored for this place must be the middle
            // one of the three found on its row.
            EXPECT_EQ(Element(window, VAR(array_highscore), place - 1 + c.firstIndex), labels[1]);
            // Alignment 2 is right and 0 is left, so the place number and the score end at their x
            // while the name starts at its own.
            const double xs[3] = {-5.7, -5.1, 6.75}, widths[3] = {0.95, c.nameWidth, 0.95}, aligns[3] = {2, 0, 2};
            for (int32_t k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(Real(labels[k], VAR(my_x)), unit * xs[k] + c.width / 2, 1e-9) << k;
                EXPECT_EQ(Real(labels[k], VAR(my_width)), 400 * widths[k]) << k;
                EXPECT_EQ(Real(labels[k], VAR(my_height)), 50) << k;
                EXPECT_EQ(Real(labels[k], VAR(font_halign)), aligns[k]) << k;
            }
            EXPECT_EQ(Text(labels[0], VAR(my_text)), std::to_string(place) + ") ");
            EXPECT_EQ(Text(labels[1], VAR(my_text)), Name(place));
            const double value = Builtin("highscore_value", {place}).Real();
            // The two screens write the score differently: the first groups the digits with
            // commas, the trial one uses the plain number text.
            const Value shown = c.object == Object::obj_gui_menu_game_over_OLD
                                    ? CallScript(Script::scr_num_add_commas, m_pSelf, m_pSelf, {value})
                                    : Call(BUILTIN(string), m_pSelf, m_pSelf, {value});
            ASSERT_NE(shown.Text(), nullptr);
            EXPECT_EQ(Text(labels[2], VAR(my_text)), shown.Text());
        }
        if (c.object == Object::obj_gui_menu_game_over_OLD)
        {
            // The eggs and the best combo share a line with the egg's picture.
            const std::vector<CInstance*> line = row(window, unit * 3.2 + c.height / 2);
            ASSERT_EQ(line.size(), 2u);
            EXPECT_EQ(Text(line[0], VAR(my_text)), "T593");
            EXPECT_EQ(Real(line[0], VAR(font_halign)), 0);
            EXPECT_NEAR(Real(line[0], VAR(my_x)), unit * -5.7 + c.width / 2, 1e-9);
            // Entry 60 followed by the combo of 1234 with its comma.
            EXPECT_EQ(Text(line[1], VAR(my_text)), "T601,234");
            EXPECT_EQ(Real(line[1], VAR(font_halign)), 2);
            EXPECT_NEAR(Real(line[1], VAR(my_x)), unit * 6.75 + c.width / 2, 1e-9);
            CInstance* egg = Widget(window, "icon_egg");
            ASSERT_NE(egg, nullptr);
            EXPECT_NEAR(Real(egg, VAR(my_y)), unit * 3.2 + c.height / 2, 1e-9);
            EXPECT_EQ(Real(egg, VAR(is_locked)), 1);
            EXPECT_EQ(Text(Element(window, VAR(my_array), 1), VAR(my_text)), "T61");
            EXPECT_EQ(Text(Element(window, VAR(my_array), 2), VAR(my_text)), "T62");
        }
        else
        {
            // The trial screen has fixed English texts, so the replaced language entries do not
            // show up in it.
            EXPECT_EQ(Text(Element(window, VAR(my_array), 1), VAR(my_text)), "Retry");
            EXPECT_EQ(Text(Element(window, VAR(my_array), 4), VAR(my_text)), "Main Menu");
            // These two sit between retry and back in the focus order, at 3 steps of 65 either
            // side of the middle: 280 - 195 = 85 and 280 + 195 = 475.
            for (const auto& [index, x] : {std::pair{2, -3.0}, std::pair{3, 3.0}})
            {
                CInstance* social = Element(window, VAR(my_array), index);
                ASSERT_NE(social, nullptr);
                EXPECT_NEAR(Real(social, VAR(my_x)), unit * x + c.width / 2, 1e-9);
                EXPECT_NEAR(Real(social, VAR(my_y)), unit * 4.8 + c.height / 2, 1e-9);
                EXPECT_EQ(Real(social, VAR(my_width)), 100);
                EXPECT_EQ(Real(social, VAR(my_height)), 100);
            }
        }
        for (const auto& [id, x, y, w, h] : c.buttons)
        {
            // Looked up by id because the index differs: button_back is element 2 on the first
            // screen and element 4 on the trial one.
            CInstance* button = Widget(window, id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_NEAR(Real(button, VAR(my_x)), unit * x + c.width / 2, 1e-9) << id;
            EXPECT_NEAR(Real(button, VAR(my_y)), unit * y + c.height / 2, 1e-9) << id;
            EXPECT_EQ(Real(button, VAR(my_width)), w) << id;
            EXPECT_EQ(Real(button, VAR(my_height)), h) << id;
        }
        Frame(20);
        // The window rests with its top at 360 - 246 = 114 on the first screen and at 360 - 240 =
        // 120 on the trial one.
        EXPECT_NEAR(Real(window, VAR(my_y)), 360 - c.height / 2, 1e-9) << "slid in to its centred place";
        Call(BUILTIN(instance_destroy), screen, screen);
        Frame();
    }
}

// A held key types its repeats without a new press, and an input method can bring several characters in
// one Step: on both earlier screens the row never shows a "#", and a name confirmed in the Step a long text
// arrives is kept to the column.
TEST_F(OldGameOver, ANameThatArrivesWithoutAKeyPressKeepsToItsRow)
{
    const struct
    {
        int32_t object;
        // The limit is 0.67 * 400 = 268 for the first screen and 0.69 * 400 = 276 for the trial
        // one.
        double share; // of GUI_RULER_LARGE
    } screens[] = {{Object::obj_gui_menu_game_over_OLD, 0.67}, {Object::OLD_obj_gui_menu_game_over, 0.69}};
    for (const auto& c : screens)
    {
        SCOPED_TRACE(c.share);
        Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
        // The first screen takes its score from the one to save, the trial screen from the current
        // one. Setting both puts either screen's entry at the top of the cleared table.
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 5000);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 2e9);
        CInstance* screen = Create(c.object);
        CInstance* window = WindowOf(screen);
        ASSERT_NE(window, nullptr);
        const bool trial = c.object == Object::OLD_obj_gui_menu_game_over;
        CInstance* label = Element(window, VAR(array_highscore), trial ? 0 : 1);
        ASSERT_NE(label, nullptr);
        Frame();

        // No key is pressed, so the cleaning has to happen in each Step and not only in answer to
        // a key.
        Set(screen, VAR(keyboard_string), "ZED##");
        Frame();
        EXPECT_EQ(Text(label, VAR(my_text)), "ZED");

        const std::string wide = "ZED" + std::string(200, 'W');
        Set(screen, VAR(keyboard_string), wide.c_str());
        // Enter comes in the same Step as the long text, so the name must be cut before it is
        // committed.
        PressKey(13);
        Frame();
        // The first screen is read from the table, which proves the commit; the trial one is read
        // from its label and compared with the table further down.
        const std::string name = trial ? Text(label, VAR(my_text)) : Name(1);
        // A result of 0 means that the name is a prefix of what was typed, so the cut was made at
        // the end.
        EXPECT_EQ(wide.compare(0, name.size(), name), 0) << "the name keeps the characters typed first";
        const double room = GetGlobalReal(VAR(GUI_RULER_LARGE)) * c.share;
        EXPECT_LE(Builtin("string_width", {name.c_str()}).Real(), room);
        // One more W must overflow the column. This also rules out an empty name, which would pass
        // the prefix and the width checks.
        EXPECT_GT(Builtin("string_width", {(name + "W").c_str()}).Real(), room) << "only what does not fit is cut";
        if (trial)
        {
            EXPECT_EQ(Name(1), name);
        }
        // Lets go of Enter, so that the next round's screen does not open with the key still held.
        ReleaseKey(13);
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}
