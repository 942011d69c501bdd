// The local high-score table, read only: ten rows of rank, name and value, and a back button.
#include "game/menus/MenuScreen.h"

#include <string>

using namespace Game;

// Creates the window first and then enters it through With, so the labels, the navigator and the
// back button are made with the window as s. The loop counter and active_button are therefore
// variables of the window, not of the screen object. Ranks, names and values are read from the
// engine's built-in high-score table, one place at a time.
GAME_EVENT(vtl_Object_obj_gui_menu_high_scores_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    const Value window =
        MenuCreateWindow(self, other, large * 1.5, large * 1.17, LanguageText(TextId::high_scores_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             auto label = [&](double column, double row, const Value& text, double width, int32_t align)
             {
                 CallScript(Script::scr_gui_create_label, s, o,
                            {column, row, text, "FONT_DEFAULT_MEDIUM", width, tiny * 0.5, "DEFAULT", align, 0, 0});
             };
             for (Set(s, VAR(which_highscore), 1); GetReal(s, VAR(which_highscore)) <= 10;
                  Set(s, VAR(which_highscore), GetReal(s, VAR(which_highscore)) + 1))
             {
                 const double place = GetReal(s, VAR(which_highscore));
                 // Places 1 to 10 give rows from 0.75 - 4.6 = -3.85 to 7.5 - 4.6 = 2.9, which
                 // keeps the last line above the back button at 4.6.
                 const double row = 0.75 * place - 4.6;
                 // The counter is a real number; without the cast std::to_string would write
                 // "1.000000" instead of "1".
                 const std::string rank = std::to_string(int32_t(place)) + ") ";
                 label(-5.7, row, rank.c_str(), large * 0.95, 2);
                 // MenuTableName gets the same 0.71 width as the label, so change the two
                 // together.
                 label(-5.1, row, MenuTableName(s, o, Call(BUILTIN(highscore_name), s, o, {place}), large * 0.71),
                       large * 0.71, 0);
                 label(6.75, row, Call(BUILTIN(highscore_value), s, o, {place}), large * 0.95, 2);
             }
             MenuAddNavigator(s, o);
             MenuAddButton(s, o,
                           {1, 0, 4.6, LanguageText(TextId::button_back), large * 1.36, tiny * 0.6, "button_back",
                            Script::scr_callback_menu_high_scores});
             Set(s, VAR(active_button), 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
