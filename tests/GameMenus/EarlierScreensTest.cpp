// The earlier main menus and controls pages that nothing in the game opens, built by hand: their layouts,
// the oldest page's remap with its one countdown, and the flag-driven page that captures into its table.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Game;

// Creates the earlier screens directly from their objects, without the menu controller, and checks
// their widgets, focus and remaps. The fixture swaps the language texts for numbered ones and
// gives the actions known binds, so an expected label can be put together from a text id and the
// current binds. One table of actions serves both the layout and the remap checks of the oldest
// controls page. Its remap checks run a button's callback, let a Step pass, supply a key or pad
// button, step again and then read binds, countdown and label. That order matters, because input
// is taken Step by Step.
class EarlierScreens : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built world.
        if (HasFatalFailure()) return;
        // Each text reads as its own id, so that a wrong id cannot pass for the right one.
        for (int32_t n = 0; n <= 240; ++n)
            SetGlobalAt(VAR(LANG_CURRENT), At(ToIndex(Global(VAR(LANG_DATA))), n), ("T" + std::to_string(n)).c_str());
        ResetBinds();
    }
    // Seven actions on keys and pad buttons of their own, up and down on keys of their own.
    static void ResetBinds()
    {
        // No code is used twice, so a press can clash with one action at most. The pad codes
        // 32773, 32775 and 32776 are left out on purpose: the tests below use them as free
        // buttons. Giving one of them to an action would turn their accepted cases into refusals.
        for (const auto& [bind, code] : std::vector<std::pair<const VariableSlotRecord*, double>>{
                 {&VAR(INPUT_LEFT_BIND), 37},          {&VAR(INPUT_LEFT_BIND_GP), 32783},
                 {&VAR(INPUT_RIGHT_BIND), 39},         {&VAR(INPUT_RIGHT_BIND_GP), 32784},
                 {&VAR(INPUT_ACTION1_BIND), 90},       {&VAR(INPUT_ACTION1_BIND_GP), 32769},
                 {&VAR(INPUT_ACTION2_BIND), 88},       {&VAR(INPUT_ACTION2_BIND_GP), 32770},
                 {&VAR(INPUT_ACTION3_BIND), 67},       {&VAR(INPUT_ACTION3_BIND_GP), 32771},
                 {&VAR(INPUT_ACTION4_BIND), 86},       {&VAR(INPUT_ACTION4_BIND_GP), 32772},
                 {&VAR(INPUT_PAUSE_BIND), 80},         {&VAR(INPUT_PAUSE_BIND_GP), 32774},
                 {&VAR(INPUT_UP_BIND), 38},            {&VAR(INPUT_DOWN_BIND), 40}})
            SetGlobal(*bind, code);
    }
    CInstance* WindowOf(CInstance* screen) { return Live(ToIndex(Real(screen, VAR(my_window)))); }
    // Counts from 1, as my_array does; on the controls pages 1 to 7 are the actions and 8 is Back.
    // A slot without a live widget gives nullptr, which the main menu test uses to show that the
    // list ends.
    CInstance* Item(CInstance* window, int32_t k) { return Live(ToIndex(GetAt(window, VAR(my_array), k).Real())); }
    std::string Converted(double code, const char* kind)
    {
        const Value v = CallScript(Script::scr_input_convert, m_pSelf, m_pSelf, {code, kind});
        // A std::string must not be built from a null pointer, so a result that is not text
        // becomes an empty string.
        return v.Text() != nullptr ? v.Text() : "";
    }
    // An action's row label: its name text, then its key and pad button as the player reads them.
    std::string RowLabel(int32_t name, const VariableSlotRecord& key, const VariableSlotRecord& pad)
    {
        // The binds are read at the time of the call, so after a remap the same call gives the new
        // label. For the left action it is T43, then the converted key, then the converted pad
        // button.
        return "T" + std::to_string(name) + Converted(Global(key), "KEYBOARD") + Converted(Global(pad), "GAMEPAD");
    }
    bool AllButtonsFree(CInstance* window)
    {
        // Needs a window with eight live items, as the controls pages have. A single locked or
        // deactivated button is enough for false, so EXPECT_FALSE on this does not say that the
        // whole page is blocked.
        for (int32_t k = 1; k <= 8; ++k)
            if (Real(Item(window, k), VAR(is_locked)) != 0 || Real(Item(window, k), VAR(is_deactivated)) != 0)
                return false;
        return true;
    }
    static void PressPad(double button) { g_Fake.buttons[0].insert(button); }
};

// The slot records live at global scope, and so does this table.
struct Action
{
    // The exact text that state_remap holds on the oldest page while it waits for this action.
    const char* name;
    const char* id;
    // Distance from the window's middle in units of 65. The left action's -4.2 gives 65 * -4.2 +
    // 260 = -13, just above the window's upper edge.
    double row;
    // Text ids for the row's name and for the middle part of its prompt. They do not run on
    // evenly: the fourth action is named by 200 and the pause prompt is 64, so neither can be
    // worked out from the row number.
    int32_t label, prompt;
    // Pointers to the slots rather than copied codes, so a check sees the bind as it is after the
    // remap.
    const VariableSlotRecord* key;
    const VariableSlotRecord* pad;
};
static const Action& ActionRow(int32_t k)
{
    static const Action actions[7] = {
        {"LEFT", "button_set_controls_left", -4.2, 43, 203, &VAR(INPUT_LEFT_BIND), &VAR(INPUT_LEFT_BIND_GP)},
        {"RIGHT", "button_set_controls_right", -3.0, 44, 204, &VAR(INPUT_RIGHT_BIND), &VAR(INPUT_RIGHT_BIND_GP)},
        {"ACTION1", "button_set_controls_action1", -1.8, 45, 205, &VAR(INPUT_ACTION1_BIND),
         &VAR(INPUT_ACTION1_BIND_GP)},
        {"ACTION2", "button_set_controls_action2", -0.6, 46, 206, &VAR(INPUT_ACTION2_BIND),
         &VAR(INPUT_ACTION2_BIND_GP)},
        {"ACTION3", "button_set_controls_action3", 0.6, 47, 207, &VAR(INPUT_ACTION3_BIND),
         &VAR(INPUT_ACTION3_BIND_GP)},
        {"ACTION4", "button_set_controls_action4", 1.8, 200, 208, &VAR(INPUT_ACTION4_BIND),
         &VAR(INPUT_ACTION4_BIND_GP)},
        {"PAUSE", "button_set_controls_pause", 3.0, 48, 64, &VAR(INPUT_PAUSE_BIND), &VAR(INPUT_PAUSE_BIND_GP)}};
    // Takes 1 to 7, to match the button's place in my_array. Back is item 8 and has no row, so
    // callers must deal with it before they ask.
    return actions[k - 1];
}

TEST_F(EarlierScreens, TheEarlierMainMenusKeepTheirOwnLayouts)
{
    const double tiny = Global(VAR(RULER_TINY));
    const struct
    {
        int32_t object;
        // Here lower is how far below the centred position the window comes to rest, and active is
        // the place of the focused button. The feedback button takes place 1 in the first menu,
        // which moves the start button and the focus to 2.
        double height, lower, active;
        std::vector<std::pair<const char*, double>> buttons;
    } cases[] = {{Object::obj_gui_menu_main_Test,
                  400 * 1.1,
                  tiny * 0.5,
                  2,
                  {{"button_feedback_form", -6.4},
                   {"button_start_game", -2.8},
                   {"button_high_scores", -1.6},
                   {"button_achievements", -0.4},
                   {"button_options", 0.8},
                   {"button_development_blog", 2},
                   {"button_pellory", 3.2},
                   {"button_quit_game", 4.4}}},
                 {Object::obj_gui_menu_main_preTest,
                  400 * 1.15,
                  0,
                  1,
                  {{"button_start_game", -2.8},
                   {"button_high_scores", -1.6},
                   {"button_achievements", -0.4},
                   {"button_options", 0.8},
                   {"button_development_blog", 2},
                   {"button_pellory", 3.2},
                   {"button_quit_game", 4.4}}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        CInstance* screen = Create(c.object);
        CInstance* window = WindowOf(screen);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Real(screen, VAR(is_locked)), 0);
        EXPECT_EQ(Real(window, VAR(my_width)), 400);
        EXPECT_EQ(Real(window, VAR(my_height)), c.height);
        EXPECT_EQ(Text(window, VAR(my_text)), "T5");
        EXPECT_EQ(Real(window, VAR(active_button)), c.active);
        ASSERT_NE(Item(window, ToIndex(c.active)), nullptr);
        // The two menus have different focus numbers but must both land on the start button.
        EXPECT_EQ(Text(Item(window, ToIndex(c.active)), VAR(my_id)), "button_start_game") << "the focus";
        CInstance* input = Live(ToIndex(Real(window, VAR(my_array_input))));
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(Real(input, VAR(my_parent)), window->m_ID);
        for (size_t k = 0; k < c.buttons.size(); ++k)
        {
            CInstance* button = Widget(window, c.buttons[k].first);
            ASSERT_NE(button, nullptr) << c.buttons[k].first;
            EXPECT_EQ(Real(button, VAR(my_button_id)), double(k + 1)) << c.buttons[k].first;
            EXPECT_EQ(GetAt(window, VAR(my_array), int32_t(k + 1)).Real(), button->m_ID);
            // Rows are spaced around half the window's height. The start button at -2.8 lies at
            // -182 + 220 = 38 in the 440 high window and at -182 + 230 = 48 in the 460 high one.
            EXPECT_NEAR(Real(button, VAR(my_y)), 100 * 0.65 * c.buttons[k].second + c.height / 2, 1e-9);
            const bool feedback = std::string(c.buttons[k].first) == "button_feedback_form";
            EXPECT_EQ(Real(button, VAR(my_width)), 400 * (feedback ? 1.15 : 0.88)) << c.buttons[k].first;
            EXPECT_EQ(Real(button, VAR(my_callback)), Script::scr_callback_menu_main);
        }
        // One place past the listed buttons must be empty; the loop above would not notice an
        // extra button.
        EXPECT_EQ(Item(window, int32_t(c.buttons.size() + 1)), nullptr) << "no statistics button";
        EXPECT_EQ(Text(Widget(window, "button_start_game"), VAR(my_text)), "T11");
        EXPECT_EQ(Text(Widget(window, "button_quit_game"), VAR(my_text)), "T17");
        // Only the first of the two menus has this button, so the block is skipped for the other.
        if (CInstance* feedback = Widget(window, "button_feedback_form"))
        {
            EXPECT_EQ(Text(feedback, VAR(my_text)), "PLAY-TESTER FEEDBACK FORM");
            EXPECT_NE(Real(feedback, VAR(my_color_bg)), Real(Widget(window, "button_start_game"), VAR(my_color_bg)))
                << "a style of its own";
        }
        Frame(20);
        // The window's middle comes to rest at 360, shifted by lower. For the second menu that
        // puts its top at 360 - 230 = 130.
        EXPECT_NEAR(Real(window, VAR(my_y)), 360 - c.height / 2 + c.lower, 1e-9) << "where the slide-in ends";
        Call(BUILTIN(instance_destroy), screen, screen);
        Frame();
    }
}

TEST_F(EarlierScreens, TheOldestControlsPageLaysOutItsRowsAndAsksForEachActionsKey)
{
    // Recording the script lets the end of the test read which menu Back asked for.
    RecordScript(Script::scr_gui_goto_menu, "goto");
    CInstance* screen = Create(Object::obj_gui_menu_controls_OLD);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Real(screen, VAR(is_alive)), 1);
    EXPECT_EQ(Real(window, VAR(my_width)), 400 * 1.3);
    EXPECT_EQ(Real(window, VAR(my_height)), 400 * 1.3);
    EXPECT_EQ(Text(window, VAR(my_text)), "T10");
    EXPECT_EQ(Real(window, VAR(active_button)), 1);
    EXPECT_EQ(Text(window, VAR(state_remap)), "");
    CInstance* line = Live(ToIndex(Real(window, VAR(label_gamepad_detect))));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Text(line, VAR(my_text)), "T49") << "the pad is connected";
    // The window is 520 high, so 260 is its middle and the line lies at 253.5 + 260 = 513.5.
    EXPECT_NEAR(Real(line, VAR(my_y)), 65 * 3.9 + 260, 1e-9);
    for (int32_t k = 1; k <= 8; ++k)
    {
        CInstance* button = Item(window, k);
        ASSERT_NE(button, nullptr) << k;
        EXPECT_EQ(Real(button, VAR(my_callback)), Script::scr_callback_menu_controls_OLD);
        EXPECT_EQ(Real(button, VAR(my_button_id)), k);
        // Back is checked here and left with continue, because ActionRow has no eighth entry.
        if (k == 8)
        {
            EXPECT_EQ(Text(button, VAR(my_id)), "button_back");
            EXPECT_EQ(Text(button, VAR(my_text)), "T26");
            EXPECT_NEAR(Real(button, VAR(my_y)), 65 * 5.3 + 260, 1e-9);
            EXPECT_EQ(Real(button, VAR(my_width)), 400 * 1.15);
            continue;
        }
        const Action& a = ActionRow(k);
        EXPECT_EQ(Text(button, VAR(my_id)), a.id);
        EXPECT_EQ(Text(button, VAR(my_text)), RowLabel(a.label, *a.key, *a.pad));
        EXPECT_NEAR(Real(button, VAR(my_y)), 65 * a.row + 260, 1e-9);
        EXPECT_EQ(Real(button, VAR(my_width)), 400 * 1.16);
    }
    Frame(20);
    EXPECT_NEAR(Real(window, VAR(my_y)), 360 - 260, 1e-9);
    // The gamepad line follows the pad from one Step to the next.
    g_Fake.padConnected = false;
    // One Step has to do for both the text and the flag, in either direction.
    Frame();
    EXPECT_EQ(Text(line, VAR(my_text)), "T50");
    EXPECT_EQ(Real(window, VAR(gamepad_detect)), 0);
    g_Fake.padConnected = true;
    Frame();
    EXPECT_EQ(Text(line, VAR(my_text)), "T49");
    EXPECT_EQ(Real(window, VAR(gamepad_detect)), 1);

    // Each action's button asks with the action's own prompt and waits for that action; Escape lets it go.
    for (int32_t k = 1; k <= 7; ++k)
    {
        const Action& a = ActionRow(k);
        SCOPED_TRACE(a.name);
        CInstance* button = Item(window, k);
        // The callback is run without a real click, so the focus that a click would go with is set
        // by hand.
        Set(window, VAR(active_button), k);
        Run(button, Script::scr_callback_menu_controls_OLD, {a.id});
        EXPECT_EQ(Text(window, VAR(state_remap)), a.name);
        // The prompt is three texts in a row; for the left action it reads T201T203T202.
        EXPECT_EQ(Text(button, VAR(my_text)), "T201T" + std::to_string(a.prompt) + "T202");
        for (int32_t other = 1; other <= 8; ++other)
        {
            EXPECT_EQ(Real(Item(window, other), VAR(is_locked)), 1) << other;
            // The waiting button is locked like the rest but not deactivated, which is what tells
            // it apart.
            EXPECT_EQ(Real(Item(window, other), VAR(is_deactivated)), other == k ? 0 : 1) << other;
        }
        Frame(3);
        EXPECT_EQ(Text(window, VAR(state_remap)), a.name) << "no time-out";
        // Setting keyboard_lastkey is enough on this page; no press of code 1 is needed, unlike on
        // the flag-driven page.
        Set(m_Engine, VAR(keyboard_lastkey), 27);
        Frame();
        // Escape ends the wait through the same countdown as a binding does: it stands at 1 after
        // the Step that sees the key, and the next Step clears state_remap.
        EXPECT_EQ(Real(window, VAR(timer_key_in_use)), 1);
        Frame();
        EXPECT_EQ(Text(window, VAR(state_remap)), "");
        EXPECT_EQ(Text(button, VAR(my_text)), RowLabel(a.label, *a.key, *a.pad));
        EXPECT_TRUE(AllButtonsFree(window));
    }

    // Back leads to the pause menu over a paused stage, else to the options.
    Set(window, VAR(active_button), 8);
    for (const auto& [paused, menu] : {std::pair{1, "MENU PAUSE [INI]"}, std::pair{0, "MENU OPTIONS [INI]"}})
    {
        // The log is emptied for each pass, so the size of 1 counts this pass's call alone.
        ClearLog();
        SetGlobal(VAR(PAUSE_GAMEPLAY), paused);
        Run(Item(window, 8), Script::scr_callback_menu_controls_OLD, {"button_back"});
        ASSERT_EQ(Calls("goto").size(), 1u);
        EXPECT_EQ(Calls("goto")[0].Text(0), menu);
    }
    ClearLog();
    // An id the callback does not know must neither open a menu nor start a wait.
    Run(Item(window, 8), Script::scr_callback_menu_controls_OLD, {"button_unknown"});
    EXPECT_TRUE(Calls("goto").empty());
    EXPECT_EQ(Text(window, VAR(state_remap)), "");
}

TEST_F(EarlierScreens, TheOldestControlsPageBindsAFreeInputAndRefusesATakenOne)
{
    CInstance* screen = Create(Object::obj_gui_menu_controls_OLD);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    Frame(20);
    struct Case
    {
        const char* what;
        int32_t action;
        // 0 stands for no key, and pads may be empty; an input that is not given leaves its bind
        // as it was.
        double key;
        std::vector<double> pads;
        double newKey, newPad; // the action's binds afterwards
        bool taken;
        const VariableSlotRecord* zeroKey = nullptr; // another action's key bind set to 0 first
    };
    // Actions are numbered as in ActionRow. In the row with two pad buttons 32776 wins although it
    // is listed first, so the polling order decides and not the order of the presses. In the row
    // with a key bind of 0, no key is pressed, yet the captured key of 0 equals the right action's
    // bind, and the free pad button is refused with it.
    const Case cases[] = {
        {"a free key", 1, 65, {}, 65, 32783, false},
        {"another action's key", 1, 39, {}, 37, 32783, true},
        {"another action's pad button", 2, 0, {32783}, 39, 32784, true},
        {"its own key again", 1, 37, {}, 37, 32783, false},
        {"a key and a pad button together", 6, 66, {32773}, 66, 32773, false},
        {"a pad button alone", 7, 0, {32773}, 80, 32773, false},
        {"of two pad buttons the later in the polling order", 1, 0, {32776, 32775}, 37, 32776, false},
        {"a pad button alone against a key bind of 0", 1, 0, {32773}, 37, 32783, true, &VAR(INPUT_RIGHT_BIND)},
        {"the key bound to up is not compared", 1, 38, {}, 38, 32783, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cases that bind something would otherwise change what is free or taken for those after
        // them. The zeroed bind has to follow this call, which would overwrite it.
        ResetBinds();
        if (c.zeroKey != nullptr) SetGlobal(*c.zeroKey, 0);
        const Action& a = ActionRow(c.action);
        CInstance* button = Item(window, c.action);
        Set(window, VAR(active_button), c.action);
        Run(button, Script::scr_callback_menu_controls_OLD, {a.id});
        Frame();
        // Written for pad-only cases too: the 0 removes the key left by the case before, which
        // would otherwise be captured again.
        Set(m_Engine, VAR(keyboard_lastkey), c.key);
        for (double pad : c.pads) PressPad(pad);
        Frame();
        EXPECT_EQ(Global(*a.key), c.newKey);
        EXPECT_EQ(Global(*a.pad), c.newPad);
        // Captured codes and the flag are back at 0 in the same Step, after a refusal as well as
        // after a binding.
        EXPECT_EQ(Real(window, VAR(which_key)), 0);
        EXPECT_EQ(Real(window, VAR(which_button)), 0);
        EXPECT_EQ(Real(window, VAR(is_remapping)), 0);
        if (c.taken)
        {
            EXPECT_EQ(Text(button, VAR(my_text)), "T209");
            // A refusal starts the countdown at 35. The 34 Steps below leave it at 1 with the
            // notice still up, and the single Step after the branches takes it to 0.
            EXPECT_EQ(Real(window, VAR(timer_key_in_use)), 35);
            EXPECT_FALSE(AllButtonsFree(window));
            // A click on another action while the notice shows is ignored.
            Run(Item(window, c.action % 7 + 1), Script::scr_callback_menu_controls_OLD,
                {ActionRow(c.action % 7 + 1).id});
            EXPECT_EQ(Text(window, VAR(state_remap)), a.name);
            Frame(34);
            EXPECT_EQ(Text(button, VAR(my_text)), "T209") << "the notice shows for 35 Steps";
            EXPECT_FALSE(AllButtonsFree(window));
        }
        else
        {
            EXPECT_EQ(Text(button, VAR(my_text)), RowLabel(a.label, *a.key, *a.pad));
            // An accepted input uses the same countdown but starts it at 1, so state_remap is
            // still set in this Step and is cleared by the next.
            EXPECT_EQ(Real(window, VAR(timer_key_in_use)), 1);
            EXPECT_TRUE(AllButtonsFree(window)) << "freed at once";
        }
        Frame();
        EXPECT_EQ(Text(window, VAR(state_remap)), "");
        EXPECT_EQ(Real(window, VAR(timer_key_in_use)), 0);
        EXPECT_EQ(Text(button, VAR(my_text)), RowLabel(a.label, *a.key, *a.pad));
        EXPECT_TRUE(AllButtonsFree(window));
    }
}

// The pad button that presses an action's button starts the wait and is not taken as the new binding: the
// buttons step before the screen, and clearing the input leaves the pad's presses standing in that Step.
TEST_F(EarlierScreens, TheOldestControlsPageDoesNotTakeThePadButtonThatAsked)
{
    CInstance* screen = Create(Object::obj_gui_menu_controls_OLD);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    Frame(20);
    CInstance* left = Item(window, 1);
    Set(window, VAR(active_button), 1);
    // With the button active, the pad press below works it as a player would, instead of the test
    // running the callback.
    Set(left, VAR(is_active), 1);
    PressPad(32769); // the first face button, the first action's
    Frame();
    EXPECT_EQ(Text(window, VAR(state_remap)), "LEFT") << "waiting for the new binding";
    // The pressed button belongs to the first action, so taking it as the new binding would have
    // been refused and the countdown would stand at 35.
    EXPECT_EQ(Real(window, VAR(timer_key_in_use)), 0) << "nothing refused";
    EXPECT_EQ(Text(left, VAR(my_text)), "T201T203T202");
    PressPad(32776);
    // The first Step binds the button, the second runs the countdown out and clears state_remap.
    Frame(2);
    EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND_GP)), 32776);
    EXPECT_EQ(Text(window, VAR(state_remap)), "");
}

TEST_F(EarlierScreens, TheFlagDrivenControlsPageCapturesIntoItsTableOnly)
{
    CInstance* screen = Create(Object::obj_gui_menu_controls_PREFSM);
    CInstance* window = WindowOf(screen);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Real(window, VAR(my_width)), 400 * 1.3);
    // A number on this page, where the oldest page keeps the waiting action's name under the same
    // variable.
    EXPECT_EQ(Real(window, VAR(state_remap)), 0);
    EXPECT_EQ(Real(window, VAR(is_taken)), 0);
    EXPECT_EQ(Real(window, VAR(timer_in_use)), 0);
    CInstance* left = Item(window, 1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(Real(left, VAR(my_callback)), Script::scr_callback_menu_controls);
    EXPECT_EQ(Text(left, VAR(my_text_action)), "T43");
    EXPECT_EQ(Text(Item(window, 8), VAR(my_id)), "button_back");
    // The first Step finds the pad connected, shows it and reads the bindings into the table.
    Frame(2);
    EXPECT_EQ(Text(Live(ToIndex(Real(window, VAR(label_gamepad_detect)))), VAR(my_text)), "T49");
    // Table rows are the actions from 1; column 0 holds the key and column 1 the pad button. Row
    // 2, column 1 is therefore the right action's 32784.
    EXPECT_EQ(GetAt(window, VAR(array_controls), At(1, 0)).Real(), 37);
    EXPECT_EQ(GetAt(window, VAR(array_controls), At(2, 1)).Real(), 32784);
    EXPECT_EQ(Real(window, VAR(timer_in_use)), -2) << "lowered every idle Step, without bound";

    // An action's button locks the page and nothing in its Step ever lets go.
    Run(left, Script::scr_callback_menu_controls, {"button_set_controls_left"});
    Frame(3);
    // The callback locks the page but does not raise the flag that makes its Step capture, so the
    // test raises it by hand below.
    EXPECT_EQ(Real(window, VAR(state_remap)), 0);
    EXPECT_EQ(Real(Item(window, 2), VAR(is_deactivated)), 1);

    // With the flag up, a free key shows on the button while the bindings overwrite the table again.
    Set(window, VAR(state_remap), 1);
    Set(window, VAR(active_button), 1);
    Set(m_Engine, VAR(keyboard_lastkey), 65);
    // Capturing takes both: code 1 tells the page that some key is down, and keyboard_lastkey says
    // which one.
    PressKey(1);
    Frame();
    EXPECT_EQ(Real(window, VAR(is_taken)), 0);
    EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND)), 37);
    EXPECT_EQ(GetAt(window, VAR(array_controls), At(1, 0)).Real(), 37);
    // The label is the one place where the captured 65 shows; the bind and the table both still
    // hold 37.
    EXPECT_EQ(Text(left, VAR(my_text)), "T43" + Converted(65, "KEYBOARD") + Converted(32783, "GAMEPAD"));
    // Another action's key is refused; the flag stays up and the next press is captured again.
    Set(m_Engine, VAR(keyboard_lastkey), 39);
    PressKey(1);
    Frame();
    EXPECT_EQ(Real(window, VAR(is_taken)), 1);
    EXPECT_EQ(Text(left, VAR(my_text)), "T209");
    // The refusal sets the countdown to 5, whatever the idle Steps had lowered it to.
    EXPECT_EQ(Real(window, VAR(timer_in_use)), 5);
    Frame();
    EXPECT_EQ(Real(window, VAR(timer_in_use)), 5) << "not lowered while the flag is up";
    // Here keyboard_lastkey still holds the refused 39, but no key is pressed in this Step, so
    // only the free pad button counts and is_taken falls back to 0.
    PressPad(32773);
    Frame();
    EXPECT_EQ(Real(window, VAR(is_taken)), 0);
    EXPECT_EQ(Real(window, VAR(state_remap)), 1);
    // Even an accepted button never reaches the bind, which keeps its old code while the flag
    // stays up.
    EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND_GP)), 32783);
}
