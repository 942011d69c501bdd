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

// The row draws its text scaled for the asset class, in the medium font: a long name is cut to what the
// column shows on one line at every class, whatever font the frame before left current.
TEST_F(GameOverName, ANameIsCutToItsColumnAtEveryAssetClass)
{
    const double room = GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.67;
    for (double type : {15.0, 25.0, 50.0, 100.0})
    {
        SCOPED_TRACE(type);
        SetGlobal(VAR(ASSET_TYPE), type);
        FrameworkWorld::Run(Script::scr_asset_types_init);
        const double scale = GetGlobalReal(VAR(GUI_SCALE));
        CInstance* screen = OpenTable();
        ASSERT_EQ(Real(screen, VAR(highscore_current_slot)), 1);
        CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
        ASSERT_NE(window, nullptr);
        CInstance* label = Live(ToIndex(GetAt(window, VAR(array_highscore), 1).Real()));
        ASSERT_NE(label, nullptr);
        Call(BUILTIN(draw_set_font), m_pSelf, m_pSelf,
             {CallScript(Script::scr_font_scale, m_pSelf, m_pSelf, {"FONT_DEFAULT_SMALL"})});
        const std::string typed(120, 'W');
        Set(screen, VAR(keyboard_string), typed.c_str());
        PressKey(1);
        PressKey(13);
        Frame();
        ASSERT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
        const Value stored = Builtin("highscore_name", {1});
        const std::string name = stored.Text() != nullptr ? stored.Text() : "";
        EXPECT_EQ(Text(label, VAR(my_text)), name);
        // What the row draws: the medium font at the class's scale, wrapped at the label's width.
        Call(BUILTIN(draw_set_font), m_pSelf, m_pSelf,
             {CallScript(Script::scr_font_scale, m_pSelf, m_pSelf, {"FONT_DEFAULT_MEDIUM"})});
        const auto drawn = [&](const std::string& text)
        { return Builtin("string_width", {text.c_str()}).Real() * scale; };
        const double wrap = Real(label, VAR(my_width)) / scale;
        EXPECT_EQ(Builtin("string_height_ext", {name.c_str(), -1, wrap}).Real(), Builtin("string_height", {"M"}).Real())
            << "one line";
        EXPECT_LE(drawn(name), room);
        EXPECT_GT(drawn(name + "W"), room) << "only what does not fit is cut: " << name.size() << " kept";
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        With(Object::obj_gui_window, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}
