// A trial of the high-score table: made-up entries, the row of the current score highlighted and its
// number shown in a message box, Retry, two social buttons and Main Menu. Nothing in the game creates it.
#include "game/menus/OldGameOver.h"

using namespace Game;

namespace
{
const MenuButton kButtons[] = {
    {1, 0, 3.6, "Retry", 0.95, 0, "button_retry", Script::scr_callback_menu_game_over},
    {2, -3, 4.8, "Social", -1, 0, "button_social", Script::scr_callback_menu_game_over},
    {3, 3, 4.8, "Forum", -1, 0, "button_forum", Script::scr_callback_menu_game_over},
    {4, 0, 6, "Main Menu", 0.95, 0, "button_back", Script::scr_callback_menu_game_over},
};
} // namespace

GAME_EVENT(vtl_Object_OLD_obj_gui_menu_game_over_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    Set(self, VAR(is_locked), 0);
    Set(self, VAR(apple), 0);
    trace.Line(2);
    const Value window = CallScript(Script::scr_gui_create_window, self, other,
                                    {-1, -1, large * 1.4, large * 1.2, "HIGH SCORES", "FONT_DEFAULT_LARGE", "DEFAULT"});
    Set(self, VAR(my_window), window);
    trace.Line(3);
    Call(BUILTIN(highscore_clear), self, other);
    Set(self, VAR(current_highscore_slot), 11);
    trace.Line(4);
    for (int32_t n = 0; n <= 9; ++n)
    {
        Set(self, VAR(which_highscore), n);
        if (Equal(Call(BUILTIN(irandom), self, other, {1}).Real(), 1))
            Call(BUILTIN(highscore_add), self, other, {"OOOOOOOOOOOOOOOOO", 1889023847});
        else
            Call(BUILTIN(highscore_add), self, other, {"BLANK", Call(BUILTIN(irandom_range), self, other, {0, 60})});
    }
    trace.Line(5);
    // The highlighted row is the one showing the best place whose score the current one reaches (row r shows
    // place r + 1); none when the current score reaches no place.
    const double current = GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_CURRENT));
    for (int32_t place = 10; place >= 1; --place)
        if (!Greater(Call(BUILTIN(highscore_value), self, other, {place}).Real(), current))
            Set(self, VAR(current_highscore_slot), place - 1);
    trace.Line(6);
    Call(BUILTIN(show_message), self, other, {Get(self, VAR(current_highscore_slot))});
    trace.Line(7);
    const double slot = GetReal(self, VAR(current_highscore_slot));
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             for (int32_t row = 0; row <= 9; ++row)
             {
                 Set(s, VAR(which_highscore), row);
                 const bool selected = Equal(row, slot);
                 SetAt(s, VAR(array_highscore), row,
                       OldAddTableRow(s, o,
                                      {row + 1, 0.75 * row - 4.8, 0.71, selected ? "SELECTED" : "DEFAULT",
                                       selected ? 1.0 : 0.0,
                                       Call(BUILTIN(string), s, o, {Call(BUILTIN(highscore_value), s, o, {row + 1})})}));
             }
             trace.Line(8);
             MenuAddNavigator(s, o);
             for (const MenuButton& b : kButtons)
             {
                 MenuButton sized = b;
                 sized.width = b.width < 0 ? tiny : b.width * large;
                 sized.height = b.width < 0 ? tiny : tiny * 0.6;
                 MenuAddButton(s, o, sized);
             }
             Set(s, VAR(active_button), 1);
         });
    trace.Line(9);
    MenuSlideIn(self, other);
}
