// The high-score screen against the names the table holds: whatever was stored (an older save's display
// name with a "#", a line break, a name wider than its column) keeps to one line of its row.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Game;

class HighScores : public MenuWorld
{
protected:
    // The name labels of the ten rows, best first.
    std::vector<CInstance*> NameLabels(CInstance* window)
    {
        std::vector<CInstance*> labels;
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_label, s, o,
             [&]
             {
                 if (Real(s, VAR(my_parent)) == Real(window, VAR(id)) && Real(s, VAR(font_halign)) == 0)
                     labels.push_back(s);
             });
        std::sort(labels.begin(), labels.end(),
                  [&](CInstance* a, CInstance* b) { return Real(a, VAR(my_y)) < Real(b, VAR(my_y)); });
        return labels;
    }
    // The lines the label lays its text out in, at the width it draws with.
    double Lines(CInstance* label)
    {
        Call(BUILTIN(draw_set_font), m_pSelf, m_pSelf,
             {CallScript(Script::scr_font_scale, m_pSelf, m_pSelf, {"FONT_DEFAULT_MEDIUM"})});
        const double width = Real(label, VAR(my_width)) / GetGlobalReal(VAR(GUI_SCALE));
        const Value text = Get(label, VAR(my_text));
        return Builtin("string_height_ext", {text, -1, width}).Real() / Builtin("string_height", {"M"}).Real();
    }
};

// An older save's display name with a "#", a line break, a name wider than the column: each is shown on one
// line of its row.
TEST_F(HighScores, EveryStoredNameKeepsToOneLineOfItsRow)
{
    const std::string wide(200, 'W');
    const struct
    {
        std::string stored, shown; // shown empty: cut to the column
    } cases[] = {{"Bob#Builder", "Bob\\#Builder"},
                 {"Ann\nLee", "Ann Lee"},
                 {"Ann\r\nLee", "Ann  Lee"},
                 {"Zed", "Zed"},
                 {wide, ""},
                 {"long words " + wide, ""}};
    Call(BUILTIN(highscore_clear), m_pSelf, m_pSelf);
    int32_t value = 1000;
    for (const auto& c : cases)
        Builtin("highscore_add", {c.stored.c_str(), value--});
    const auto check = [&](const std::vector<CInstance*>& labels, const char* screen)
    {
        ASSERT_EQ(labels.size(), 10u) << screen;
        for (size_t k = 0; k < std::size(cases); ++k)
        {
            ASSERT_NE(labels[k], nullptr) << screen;
            const std::string shown = Text(labels[k], VAR(my_text));
            EXPECT_EQ(Lines(labels[k]), 1) << screen << ": " << cases[k].stored;
            if (!cases[k].shown.empty())
                EXPECT_EQ(shown, cases[k].shown) << screen;
            else
            {
                EXPECT_EQ(cases[k].stored.compare(0, shown.size(), shown), 0) << screen << ": the name keeps what fits";
                CInstance* l = labels[k];
                Set(l, VAR(my_text), (shown + "W").c_str());
                EXPECT_EQ(Lines(l), 2) << screen << ": only what does not fit is cut";
            }
        }
    };

    Menus("MENU HIGH SCORES [INI]");
    Frame();
    CInstance* screen = First(Object::obj_gui_menu_high_scores);
    ASSERT_NE(screen, nullptr);
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    check(NameLabels(window), "high scores");

    const Value stored = Builtin("highscore_name", {1});
    EXPECT_STREQ(stored.Text(), "Bob#Builder") << "the table keeps the name as stored";
}
