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
