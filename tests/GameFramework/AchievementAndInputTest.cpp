// The achievement states (locked, earned, unlocked) and what the platform hears of them; the action flags
// from keyboard and gamepad, frozen while the controls are paused; the binding labels.
#include "tests/GameFramework/FrameworkWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace Game;

class Achievements : public FrameworkWorld
{
protected:
    void SetUp() override
    {
        FrameworkWorld::SetUp();
        // The tween library starts with the game; the notice an achievement shows slides in with a tween.
        Run(Script::TweenVTS_Init);
        StartUp();
        // The watcher's gib spawner and own offset, set when it is created.
        Run(Script::scr_spawn_gibs_init, {1});
        Set(m_pSelf, VAR(y_mod), GetGlobalReal(VAR(RULER_TINY)) * 0.1);
    }
    std::pair<double, double> State(int32_t row)
    {
        return {GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 0)).Real(),
                GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 1)).Real()};
    }
};

TEST_F(Achievements, EarnedThenShownThenUnlocked)
{
    using S = std::pair<double, double>;
    EXPECT_EQ(State(3), S(0, 0));
    Run(Script::scr_achievement_set, {3});
    EXPECT_EQ(State(3), S(1, 0));
    EXPECT_EQ(Run(Script::scr_achievement_get, {3}).Real(), 1);
    Run(Script::scr_achievements_check);
    EXPECT_EQ(State(3), S(0, 1)) << "the check shows the pop-up and unlocks the row";
    EXPECT_EQ(Run(Script::scr_achievement_get, {3}).Real(), 0);
    // Marked again in a later run of the condition: no second pop-up, and it stays marked.
    Run(Script::scr_achievement_set, {3});
    Run(Script::scr_achievements_check);
    EXPECT_EQ(State(3), S(1, 1));
    EXPECT_EQ(Get(m_pSelf, VAR(achievement_text1)).Real(), -4);
    // Several rows earned in one step are all shown in that step.
    Run(Script::scr_achievement_set, {0});
    Run(Script::scr_achievement_set, {1});
    Run(Script::scr_achievements_check);
    EXPECT_EQ(State(0), S(0, 1));
    EXPECT_EQ(State(1), S(0, 1));
}

TEST_F(Achievements, OnlyALoggedOnUserHearsOfTheSeventeenPlatformRows)
{
    Run(Script::scr_achievement_set, {4});
    EXPECT_TRUE(g_Fake.achievementsSet.empty()) << "no logged-on user: nothing is reported";
    EXPECT_EQ(State(4).first, 1) << "but the row is marked locally";
    g_Fake.loggedOn = true;
    EXPECT_EQ(Run(Script::scr_STEAM_ACTIVE).Real(), 1);
    for (double row : {0.0, 9.9, 16.0, 17.0, 21.0})
        Run(Script::scr_achievement_set, {row});
    EXPECT_EQ(g_Fake.achievementsSet, (std::vector<std::string>{"ACHIEVEMENT_DESTRUCTION", "ACHIEVEMENT_KINGDOM_DESTROYED",
                                                                "ACHIEVEMENT_GLOBAL_COMPLETION"}));
}

TEST_F(Achievements, TheTableTakesItsTextsFromTheCurrentLanguage)
{
    for (int32_t row : {0, 21})
        for (int32_t column = 2; column <= 4; ++column)
        {
            SetGlobalAt(VAR(LANG_CURRENT), At(8, 108 + 3 * row + column - 2),
                        ("KO " + std::to_string(row) + "/" + std::to_string(column)).c_str());
        }
    SetGlobal(VAR(LANG_DATA), 8);
    Run(Script::scr_achievements_init);
    EXPECT_EQ(Text(VAR(ACHIEVEMENT_ARRAY), 0, 2), "KO 0/2");
    EXPECT_EQ(Text(VAR(ACHIEVEMENT_ARRAY), 21, 4), "KO 21/4");
    EXPECT_EQ(Global(VAR(NUM_ACHIEVEMENTS)), 21);
}

// Two rows earned in one step: two lines each, lower row first, both lines the watcher's offset below their
// rulers' height over the GUI's bottom, as the band is drawn its own offset below its place. Both lines of the
// second pair see four notices about, so they stay longer and are drawn in front, their backgrounds just behind
// them.
TEST_F(Achievements, EachPopUpHasItsTwoLinesAndLaterOnesStayLongerInFront)
{
    const int32_t language = ToIndex(Global(VAR(LANG_DATA)));
    const std::pair<int32_t, const char*> texts[] = {{63, "UNLOCKED"}, {108, "NAME0"}, {110, "LINE0"},
                                                     {111, "NAME1"},   {113, "LINE1"}};
    for (const auto& [id, text] : texts)
        SetGlobalAt(VAR(LANG_CURRENT), At(language, id), text);
    SetGlobal(VAR(GUI_CENTER_X), 478);
    SetGlobal(VAR(GUI_BOTTOM), 638);
    SetGlobal(VAR(RULER_SMALL), 100);
    Set(m_pSelf, VAR(y_mod), 10);
    Run(Script::scr_achievement_set, {0});
    Run(Script::scr_achievement_set, {1});
    Run(Script::scr_achievements_check);

    std::vector<CInstance*> notices;
    CInstance* self = m_pSelf;
    CInstance* other = m_pSelf;
    With(Object::obj_gib_achievement, self, other, [&] { notices.push_back(self); });
    std::sort(notices.begin(), notices.end(), [](CInstance* a, CInstance* b) { return a->m_ID < b->m_ID; });
    ASSERT_EQ(notices.size(), 4u);
    struct Expected
    {
        const char* text;
        double y, scale, colour, timer, depth, backgroundDepth; // depth 0: left as created
    };
    const Expected expected[] = {
        {"UNLOCKED: NAME0", 520, 1, 65535, 125, 0, 0},
        {"LINE0", 540, 0.7, 255 | 50 << 8, 125, 0, 0},
        {"UNLOCKED: NAME1", 520, 1, 65535, 225, -9921, -9920},
        {"LINE1", 540, 0.7, 255 | 50 << 8, 225, -9921, -9920},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        CInstance* notice = notices[i];
        const Expected& e = expected[i];
        EXPECT_STREQ(Get(notice, VAR(my_text)).Text(), e.text);
        EXPECT_EQ(GetReal(notice, VAR(x)), 478);
        EXPECT_NEAR(GetReal(notice, VAR(y)), e.y, 1e-9);
        EXPECT_FLOAT_EQ(GetReal(notice, VAR(image_xscale)), e.scale);
        EXPECT_FLOAT_EQ(GetReal(notice, VAR(image_yscale)), e.scale);
        EXPECT_EQ(GetReal(notice, VAR(my_color_font)), e.colour);
        EXPECT_EQ(GetReal(notice, VAR(timer_display)), e.timer);
        EXPECT_EQ(GetReal(notice, VAR(is_gui)), 1);
        if (e.depth == 0) continue;
        EXPECT_EQ(GetReal(notice, VAR(depth)), e.depth);
        CInstance* background = FindInstance(ToIndex(GetReal(notice, VAR(my_bg))));
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(GetReal(background, VAR(depth)), e.backgroundDepth);
    }
    EXPECT_EQ(Get(m_pSelf, VAR(achievement_text2)).Real(), -4);
}

TEST_F(Achievements, TheStageTimerMovesOnlyOnceStarted)
{
    const double timers[] = {0, 4, 5, 9};
    std::vector<CInstance*> controllers;
    for (double timer : timers)
    {
        const Value id = Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {0, 0, Object::obj_main_engine});
        controllers.push_back(FindInstance(ToIndex(id.Real())));
        ASSERT_NE(controllers.back(), nullptr);
        Set(controllers.back(), VAR(timer_gameplay), timer);
    }
    Run(Script::scr_update_timer);
    const double after[] = {0, 4, 6, 10};
    for (size_t i = 0; i < controllers.size(); ++i)
        EXPECT_EQ(GetReal(controllers[i], VAR(timer_gameplay)), after[i]) << timers[i];
}

class Input : public FrameworkWorld
{
protected:
    void SetUp() override
    {
        FrameworkWorld::SetUp();
        StartUp();
    }
    void Step(std::set<double> keysDown, std::set<double> buttonsDown)
    {
        for (auto& s : g_Fake.keys)
            s.clear();
        for (auto& s : g_Fake.buttons)
            s.clear();
        for (double k : keysDown)
        {
            if (!m_Keys.count(k)) g_Fake.keys[0].insert(k);
            g_Fake.keys[1].insert(k);
        }
        for (double k : m_Keys)
            if (!keysDown.count(k)) g_Fake.keys[2].insert(k);
        for (double b : buttonsDown)
        {
            if (!m_Buttons.count(b)) g_Fake.buttons[0].insert(b);
            g_Fake.buttons[1].insert(b);
        }
        for (double b : m_Buttons)
            if (!buttonsDown.count(b)) g_Fake.buttons[2].insert(b);
        m_Keys = keysDown;
        m_Buttons = buttonsDown;
        Run(Script::scr_controls_update);
    }
    std::set<double> m_Keys, m_Buttons;
};

TEST_F(Input, KeyFirstThenTheFirstGamepad)
{
    g_Fake.padConnected = true;
    // X and the first face button in the same step: one action, pressed once.
    Step({88}, {32769});
    EXPECT_EQ(Global(VAR(INPUT_ACTION1_PRESSED)), 1);
    EXPECT_EQ(Global(VAR(INPUT_ACTION1_HELD)), 1);
    // Releasing the key while the button stays down: the button holds the action.
    Step({}, {32769});
    EXPECT_EQ(Global(VAR(INPUT_ACTION1_PRESSED)), 0);
    EXPECT_EQ(Global(VAR(INPUT_ACTION1_HELD)), 1);
    EXPECT_EQ(Global(VAR(INPUT_ACTION1_RELEASED)), 1) << "the key's release counts although the button is down";
    // The down arrow is bound to DOWN and ACTION3.
    Step({40}, {});
    EXPECT_EQ(Global(VAR(INPUT_DOWN_HELD)), 1);
    EXPECT_EQ(Global(VAR(INPUT_ACTION3_HELD)), 1);
    EXPECT_EQ(Global(VAR(INPUT_ACTION1_RELEASED)), 1) << "the button's release this step";
    EXPECT_EQ(Global(VAR(INPUT_UP_HELD)), 0);
    // The pad's direction buttons.
    Step({}, {32783});
    EXPECT_EQ(Global(VAR(INPUT_LEFT_PRESSED)), 1);
    EXPECT_EQ(Global(VAR(INPUT_DOWN_RELEASED)), 1);
}

TEST_F(Input, NoGamepadMeansTheKeyboardAlone)
{
    Step({}, {32769});
    EXPECT_EQ(Global(VAR(INPUT_ACTION1_HELD)), 0);
    Step({27}, {});
    EXPECT_EQ(Global(VAR(INPUT_PAUSE_PRESSED)), 1);
}

TEST_F(Input, PausedControlsFreezeEveryFlag)
{
    Step({37}, {});
    EXPECT_EQ(Global(VAR(INPUT_LEFT_PRESSED)), 1);
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    Step({}, {});
    Step({39}, {});
    EXPECT_EQ(Global(VAR(INPUT_LEFT_PRESSED)), 1) << "a pressed flag stays 1 while frozen";
    EXPECT_EQ(Global(VAR(INPUT_LEFT_HELD)), 1);
    EXPECT_EQ(Global(VAR(INPUT_RIGHT_HELD)), 0);
    SetGlobal(VAR(PAUSE_CONTROLS), 0);
    Step({39}, {});
    EXPECT_EQ(Global(VAR(INPUT_LEFT_HELD)), 0);
    EXPECT_EQ(Global(VAR(INPUT_RIGHT_HELD)), 1);
}

TEST_F(Input, AnotherDeviceKeepsItsBindingsAndFlags)
{
    SetGlobal(VAR(DEVICE_OS), "IOS");
    SetGlobal(VAR(INPUT_UP_BIND), 87);
    Run(Script::scr_controls_init);
    EXPECT_EQ(Global(VAR(INPUT_UP_BIND)), 87);
    Step({87}, {});
    EXPECT_EQ(Global(VAR(INPUT_UP_HELD)), 0);
}

// Shift, Ctrl and Alt reach keyboard_lastkey, and so the controls screen's capture, as their left or right twins
// (160 to 165), which are named as the keys themselves.
TEST_F(Input, BindingLabels)
{
    const struct
    {
        const char* device;
        double code;
        const char* label;
    } cases[] = {{"KEYBOARD", 65, " (A)"},     {"KEYBOARD", 27, " (ESC)"},      {"KEYBOARD", 32, " (SPACE)"},
                 {"KEYBOARD", 40, " (DOWN)"},  {"KEYBOARD", 8, " (BACKSPACE)"}, {"GAMEPAD", 32769, ""},
                 {"PAD", 32769, ""},           {"KEYBOARD", 9, " (TAB)"},       {"KEYBOARD", 13, " (ENTER)"},
                 {"KEYBOARD", 16, " (SHIFT)"}, {"KEYBOARD", 17, " (CTRL)"},     {"KEYBOARD", 18, " (ALT)"},
                 {"KEYBOARD", 37, " (LEFT)"},  {"KEYBOARD", 38, " (UP)"},       {"KEYBOARD", 39, " (RIGHT)"},
                 {"KEYBOARD", 90, " (Z)"},     {"KEYBOARD", 160, " (SHIFT)"},   {"KEYBOARD", 161, " (SHIFT)"},
                 {"KEYBOARD", 162, " (CTRL)"}, {"KEYBOARD", 163, " (CTRL)"},    {"KEYBOARD", 164, " (ALT)"},
                 {"KEYBOARD", 165, " (ALT)"}};
    for (const auto& c : cases)
        EXPECT_STREQ(Run(Script::scr_input_convert, {c.code, c.device}).Text(), c.label) << c.device << c.code;
    g_Fake.padConnected = true;
    const std::pair<double, const char*> buttons[] = {
        {32769, " (btn 1)"},   {32770, " (btn 2)"},    {32771, " (btn 3)"},    {32772, " (btn 4)"},
        {32773, " (shld L)"},  {32774, " (shld R)"},   {32775, " (trig L)"},   {32778, ""},
        {32781, " (pad up)"},  {32782, " (pad down)"}, {32783, " (pad left)"}, {32776, " (trig R)"},
        {32784, " (pad right)"}};
    for (const auto& [code, label] : buttons)
        EXPECT_STREQ(Run(Script::scr_input_convert, {code, "GAMEPAD"}).Text(), label) << code;
    // Another device text answers the last label again.
    EXPECT_STREQ(Run(Script::scr_input_convert, {1, "MOUSE"}).Text(), " (pad right)");
}

// The End key's character is "#", which drawn text takes for a line break: its label is drawn on one line, as
// every other key's, on the controls screen's button and in the hints that name it.
TEST_F(Input, TheEndKeysLabelIsDrawnOnOneLine)
{
    const Value label = Run(Script::scr_input_convert, {35, "KEYBOARD"});
    EXPECT_EQ(Builtin("string_height", {label}).Real(), Builtin("string_height", {" (A)"}).Real()) << label.Text();
    EXPECT_GT(Builtin("string_width", {label}).Real(), Builtin("string_width", {" ()"}).Real()) << "the # is shown";
}

TEST_F(Input, TheControlsTableHoldsSevenActions)
{
    Run(Script::scr_input_array_update);
    const double rows[7][2] = {{37, 32783}, {39, 32784}, {88, 32769}, {67, 32771}, {40, 32770}, {90, 32772}, {27, 32778}};
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t column = 0; column < 2; ++column)
            EXPECT_EQ(GetAt(m_pSelf, VAR(array_controls), At(row + 1, column)).Real(), rows[row][column]) << row;
}

TEST_F(Input, TheDefaultBindingsOfTheNineActions)
{
    const std::tuple<const VariableSlotRecord*, const VariableSlotRecord*, double, double> actions[] = {
        {&VAR(INPUT_UP_BIND), &VAR(INPUT_UP_BIND_GP), 38, 32781},
        {&VAR(INPUT_DOWN_BIND), &VAR(INPUT_DOWN_BIND_GP), 40, 32782},
        {&VAR(INPUT_LEFT_BIND), &VAR(INPUT_LEFT_BIND_GP), 37, 32783},
        {&VAR(INPUT_RIGHT_BIND), &VAR(INPUT_RIGHT_BIND_GP), 39, 32784},
        {&VAR(INPUT_PAUSE_BIND), &VAR(INPUT_PAUSE_BIND_GP), 27, 32778},
        {&VAR(INPUT_ACTION1_BIND), &VAR(INPUT_ACTION1_BIND_GP), 88, 32769},
        {&VAR(INPUT_ACTION2_BIND), &VAR(INPUT_ACTION2_BIND_GP), 67, 32771},
        {&VAR(INPUT_ACTION3_BIND), &VAR(INPUT_ACTION3_BIND_GP), 40, 32770},
        {&VAR(INPUT_ACTION4_BIND), &VAR(INPUT_ACTION4_BIND_GP), 90, 32772},
    };
    for (const auto& [key, button, keyCode, buttonCode] : actions)
    {
        SetGlobal(*key, 0);
        SetGlobal(*button, 0);
    }
    Run(Script::scr_controls_init);
    for (const auto& [key, button, keyCode, buttonCode] : actions)
    {
        EXPECT_EQ(Global(*key), keyCode) << key->pName;
        EXPECT_EQ(Global(*button), buttonCode) << button->pName;
    }
}

namespace
{
int s_Clears = 0;
void CountClear(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_Clears;
}
} // namespace

TEST_F(Input, StartingARemapLocksTheMenusButtonsAndLeavesOnlyTheActiveOneUsable)
{
    s_Clears = 0;
    Fake(BUILTIN(io_clear), CountClear);
    const auto create = [&]
    {
        const Value id = Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {0, 0, Object::obj_graphics_scale});
        return FindInstance(ToIndex(id.Real()));
    };
    CInstance* menu = create();
    std::vector<CInstance*> buttons;
    for (int32_t i = 1; i <= 4; ++i)
    {
        buttons.push_back(create());
        SetAt(menu, VAR(my_array), i, buttons.back()->m_ID);
        Set(buttons.back(), VAR(is_deactivated), 0);
        Set(buttons.back(), VAR(is_locked), 0);
    }
    SetAt(menu, VAR(my_array), 0, -4);
    Set(menu, VAR(active_button), 3);
    Set(menu, VAR(state_remap), "");
    CInstance* caller = buttons[2];
    Set(caller, VAR(my_parent), menu->m_ID);
    Set(caller, VAR(which_key), 88);
    Set(caller, VAR(which_button), 32769);

    CInstance* self = caller;
    CInstance* other = caller;
    CallScript(Script::scr_input_remap, self, other, {"ACTION2"});
    EXPECT_EQ(self, caller) << "the caller is itself again afterwards";
    EXPECT_EQ(s_Clears, 1) << "the press that started the remap is cleared";
    EXPECT_EQ(GetReal(caller, VAR(which_key)), 0);
    EXPECT_EQ(GetReal(caller, VAR(which_button)), 0);
    for (int32_t i = 1; i <= 4; ++i)
    {
        EXPECT_EQ(GetReal(buttons[size_t(i - 1)], VAR(is_locked)), 1) << i;
        EXPECT_EQ(GetReal(buttons[size_t(i - 1)], VAR(is_deactivated)), i == 3 ? 0 : 1) << i;
    }
    EXPECT_STREQ(Get(menu, VAR(state_remap)).Text(), "ACTION2");
    EXPECT_FALSE(Game::Exists(caller, VAR(state_remap))) << "the state is the menu's";
}

// keyboard_lastkey gives the key's code, which is the key's character only for the digits and the letters: the
// other keys a player may bind (function keys, the number pad, the editing keys and the punctuation keys) are
// named as they are written on the key, and a key the game has no name for by its code.
TEST_F(Input, EveryBindableKeyIsLabelledAsWrittenOnIt)
{
    const std::pair<double, const char*> cases[] = {
        {48, " (0)"},         {57, " (9)"},          {112, " (F1)"},       {123, " (F12)"},
        {96, " (NUM 0)"},     {105, " (NUM 9)"},     {106, " (NUM *)"},    {107, " (NUM +)"},
        {109, " (NUM -)"},    {110, " (NUM .)"},     {111, " (NUM /)"},    {33, " (PAGE UP)"},
        {34, " (PAGE DOWN)"}, {35, " (END)"},        {36, " (HOME)"},      {45, " (INSERT)"},
        {46, " (DELETE)"},    {186, " (;)"},         {187, " (=)"},        {188, " (,)"},
        {189, " (-)"},        {190, " (.)"},         {191, " (/)"},        {192, " (`)"},
        {219, " ([)"},        {221, " (])"},         {222, " (')"},        {20, " (CAPS LOCK)"},
        {226, " (KEY 226)"}};
    for (const auto& [code, label] : cases)
        EXPECT_STREQ(Run(Script::scr_input_convert, {code, "KEYBOARD"}).Text(), label) << code;
}
