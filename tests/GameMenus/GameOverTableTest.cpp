// The game-over table against what it already holds and against the platform user's name: a score that
// stays out of a full table, and a persona name that would break or overflow its row.
#include "tests/GameMenus/MenuWorld.h"

#include "Files/Base/RValue.h"

#include <gtest/gtest.h>

#include <string>

using namespace Game;

namespace
{
std::string s_Persona;
void FakePersona(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetString(result, s_Persona.c_str());
}
} // namespace

class GameOverTable : public MenuWorld
{
protected:
    CInstance* Open(double score)
    {
        SetGlobal(VAR(GAMEPLAY_SCORE), score);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), score);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0);
        CInstance* screen = Create(Object::obj_gui_menu_game_over);
        Frame(11);
        return screen;
    }
    std::string Name(int32_t row)
    {
        const Value v = Builtin("highscore_name", {row});
        return v.Text() != nullptr ? v.Text() : "";
    }
    double Width(const std::string& text) { return Builtin("string_width", {text.c_str()}).Real(); }
};

TEST_F(GameOverTable, AScoreBelowAFullTableOffersTheButtonsAndSavesNothing)
{
    RecordScript(Script::scr_config_save, "config");
    Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    for (int32_t k = 1; k <= 10; ++k)
        Builtin("highscore_add", {"ANNA", 9000 + k});
    CInstance* screen = Open(5000);
    EXPECT_EQ(Real(screen, VAR(highscore_current_slot)), 11);
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(Widget(window, "button_retry"), nullptr);
    PressKey(13);
    Frame(3);
    EXPECT_EQ(Calls("config").size(), 0u);
    EXPECT_EQ(Global(VAR(GAMEPLAY_SCORE)), 5000);
    EXPECT_EQ(Builtin("highscore_value", {10}).Real(), 9001);
}

// The platform's display name is the player's own text: a "#" in it would start a new line over the rows
// below, and a long one would run past the value column.
TEST_F(GameOverTable, APersonaNameKeepsToOneLineOfItsColumn)
{
    g_Fake.loggedOn = true;
    SetGlobal(VAR(STEAM_ACTIVE), 1);
    Fake(BUILTIN(steam_get_persona_name), FakePersona);
    const double room = GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.67;
    const struct
    {
        std::string persona, shown;
        bool cut;
    } cases[] = {{"Bob#Builder", "BobBuilder", false},
                 {"##", "", false},
                 {std::string(120, 'W'), "", true},
                 {"Bob", "Bob", false}};
    for (const auto& c : cases)
    {
        s_Persona = c.persona;
        Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
        CInstance* screen = Open(5000);
        ASSERT_EQ(Real(screen, VAR(highscore_current_slot)), 1) << c.persona;
        CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
        ASSERT_NE(window, nullptr);
        CInstance* label = Live(ToIndex(GetAt(window, VAR(array_highscore), 1).Real()));
        ASSERT_NE(label, nullptr);
        const std::string shown = Text(label, VAR(my_text));
        EXPECT_EQ(shown.find('#'), std::string::npos) << c.persona;
        EXPECT_LE(Width(shown), room) << c.persona;
        if (c.cut)
        {
            EXPECT_FALSE(shown.empty());
            EXPECT_GT(Width(shown + "W"), room) << "only what does not fit is cut";
        }
        else
            EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Name(1), Text(screen, VAR(highscore_current_name))) << c.persona;
        Frame(30);
        EXPECT_EQ(Real(label, VAR(show_text)), 1) << "the name stays steady";
        PressKey(13);
        Frame(2);
        EXPECT_EQ(Name(1), shown) << c.persona;
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}

// Names stored before this run (an older save's "#", a line break, a name wider than the column) are shown on
// one line of their rows, as the high-score screen shows them, while the new score takes its row below them.
TEST_F(GameOverTable, EveryStoredNameKeepsToOneLineOfItsRow)
{
    const std::string wide(200, 'W');
    const struct
    {
        std::string stored, shown; // shown empty: cut to the column
    } cases[] = {{"Bob#Builder", "Bob\\#Builder"}, {"Ann\nLee", "Ann Lee"}, {wide, ""}, {"Zed", "Zed"}};
    Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    int32_t value = 9000;
    for (const auto& c : cases)
        Builtin("highscore_add", {c.stored.c_str(), value--});
    CInstance* screen = Open(5000);
    ASSERT_EQ(Real(screen, VAR(highscore_current_slot)), 5);
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    Call(BUILTIN(draw_set_font), m_pSelf, m_pSelf,
         {CallScript(Script::scr_font_scale, m_pSelf, m_pSelf, {"FONT_DEFAULT_MEDIUM"})});
    const auto lines = [&](CInstance* label, const std::string& text)
    {
        const double width = Real(label, VAR(my_width)) / GetGlobalReal(VAR(GUI_SCALE));
        return Builtin("string_height_ext", {text.c_str(), -1, width}).Real() / Builtin("string_height", {"M"}).Real();
    };
    for (int32_t row = 1; row <= 4; ++row)
    {
        const auto& c = cases[row - 1];
        SCOPED_TRACE(c.stored.substr(0, 12));
        CInstance* label = Live(ToIndex(GetAt(window, VAR(array_highscore), row).Real()));
        ASSERT_NE(label, nullptr);
        const std::string shown = Text(label, VAR(my_text));
        EXPECT_EQ(lines(label, shown), 1);
        if (!c.shown.empty())
            EXPECT_EQ(shown, c.shown);
        else
        {
            EXPECT_EQ(c.stored.compare(0, shown.size(), shown), 0) << "the name keeps what fits";
            EXPECT_EQ(lines(label, shown + "W"), 2) << "only what does not fit is cut";
        }
    }
    Set(screen, VAR(keyboard_string), "EVE");
    PressKey(1);
    Frame();
    PressKey(13);
    Frame(2);
    ASSERT_EQ(Real(screen, VAR(highscore_current_has_updated)), 1);
    for (int32_t row = 1; row <= 4; ++row)
        EXPECT_EQ(Name(row), cases[row - 1].stored) << "the table keeps the names as stored";
    EXPECT_EQ(Name(5), "EVE");
}
