// The earlier game-over screen: the score goes into the local table at once, the table is shown with the
// eggs and the best combo, and Retry and Back wait until a name has been typed for a score that made it.
#include "game/menus/OldGameOver.h"

using namespace Game;

// Adds the run's score under a placeholder name, finds the place it took, and builds the window
// around that place. The add has to come first, since both the search and the rows read the table
// back. The resulting slot decides whether the buttons start usable or locked. Step carries on
// from what is left here: the slot, the window and the updated flag on the screen, and the row
// labels, buttons and navigator on the window.
GAME_EVENT(vtl_Object_obj_gui_menu_game_over_OLD_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    Set(self, VAR(is_locked), 0);
    Set(self, VAR(highscore_current_has_updated), 0);
    // Places run from 1 to 10, so 11 means the score is not in the table; it stays if the search
    // below finds nothing.
    Set(self, VAR(highscore_current_slot), 11);
    trace.Line(2);
    Set(self, VAR(highscore_current_name), LanguageText(TextId::high_score_name_placeholder));
    Set(self, VAR(highscore_current_value), GetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)));
    const Value value = Get(self, VAR(highscore_current_value));
    Call(BUILTIN(highscore_add), self, other, {Get(self, VAR(highscore_current_name)), value});
    trace.Line(3);
    // Value and placeholder name must both match, so an equal score under another name is not
    // taken for the new one. Going from 10 up to 1 lets the best place win: if 4 and 3 both match,
    // the slot ends as 3.
    for (int32_t place = 10; place >= 1; --place)
    {
        Set(self, VAR(which_highscore), place);
        const Value name = Call(BUILTIN(highscore_name), self, other, {place});
        if (Equal(Call(BUILTIN(highscore_value), self, other, {place}).Real(), value.Real()) &&
            StateIs(name, kEnterYourName))
            Set(self, VAR(highscore_current_slot), place);
    }
    trace.Line(4);
    const double slot = GetReal(self, VAR(highscore_current_slot));
    // With no place there is no name to wait for, so the entry counts as done at once and the
    // buttons below stay unlocked.
    if (Equal(slot, 11)) Set(self, VAR(highscore_current_has_updated), 1);
    trace.Line(5);
    OldCopyTable(self, other, 1);
    trace.Line(6);
    const Value window = CallScript(Script::scr_gui_create_window, self, other,
                                    {-1, -1, large * 1.4, large * 1.23, "GAME OVER", "FONT_DEFAULT_LARGE", "DEFAULT"});
    Set(self, VAR(my_window), window);
    trace.Line(7);
    const bool pending = !(GetReal(self, VAR(highscore_current_has_updated)) > 0.5);
    CInstance* s = self;
    CInstance* o = other;
    // Inside the block s is the window, so the row labels and the active button are stored there,
    // while slot and pending were read from the screen beforehand.
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             for (int32_t place = 1; place <= 10; ++place)
             {
                 Set(s, VAR(which_highscore), place);
                 // The label is kept by place because Step fetches the one at the slot to show the
                 // name being typed. Rows lie 0.7 apart: place 1 at -4.7, place 10 at 1.6, above
                 // the eggs line at 3.2.
                 SetAt(s, VAR(array_highscore), place,
                       OldAddTableRow(s, o,
                                      {place, 0.7 * place - 5.4, 0.68, Equal(place, slot) ? "SELECTED" : "DEFAULT", 0,
                                       CallScript(Script::scr_num_add_commas, s, o,
                                                  {Call(BUILTIN(highscore_value), s, o, {place})})}));
             }
             const Value icon = CallScript(Script::scr_gui_create_icon, s, o,
                                           {-5.7, 3.2, 0, 0, 0, 0, 0, -1, -1, "icon_egg",
                                            Script::scr_callback_menu_game_over, Sprite::spr_egg_001,
                                            Sprite::spr_egg_001, Sprite::spr_egg_001, Sprite::spr_egg_001});
             SetOn(icon, VAR(visible), 1);
             SetOn(icon, VAR(is_locked), 1);
             SetOn(icon, VAR(is_locked_last), 1);
             const Value eggs = Call(BUILTIN(string), s, o, {GetGlobal(VAR(GAMEPLAY_NUM_EGGS))});
             const Value combo = CallScript(Script::scr_num_add_commas, s, o, {GetGlobal(VAR(GAMEPLAY_HIGHEST_COMBO))});
             // Joins only what Text() gives and takes a null as empty, which is why the egg count
             // is made a string first.
             auto join = [](const Value& a, const Value& b)
             { return std::string(a.Text() ? a.Text() : "") + (b.Text() ? b.Text() : ""); };
             CallScript(Script::scr_gui_create_label, s, o,
                        {-5.7, 3.2, join(LanguageText(TextId::game_over_eggs), eggs).c_str(), "FONT_DEFAULT_MEDIUM",
                         large * 0.95, tiny * 0.5, "DEFAULT", 0, 0, 0});
             CallScript(Script::scr_gui_create_label, s, o,
                        {6.75, 3.2, join(LanguageText(TextId::game_over_best_combo), combo).c_str(),
                         "FONT_DEFAULT_MEDIUM", large * 0.95, tiny * 0.5, "DEFAULT", 2, 0, 0});
             MenuAddNavigator(s, o);
             const Value retry = MenuAddButton(s, o,
                                               {1, 0, 4.5, LanguageText(TextId::game_over_retry), large * 0.95,
                                                tiny * 0.6, "button_retry", Script::scr_callback_menu_game_over});
             const Value back = MenuAddButton(s, o,
                                              {2, 0, 5.7, LanguageText(TextId::game_over_back_to_title), large * 0.95,
                                               tiny * 0.6, "button_back", Script::scr_callback_menu_game_over});
             Set(s, VAR(active_button), 1);
             // Typing comes before choosing: the navigator is switched off and both buttons are
             // locked, until Step undoes all three settings once the name is committed and Enter
             // is up.
             if (pending)
             {
                 SetOn(Get(s, VAR(my_array_input)), VAR(can_be_used), 0);
                 for (const Value& button : {retry, back})
                 {
                     SetOn(button, VAR(is_locked), 1);
                     SetOn(button, VAR(is_deactivated), 1);
                 }
             }
         });
    trace.Line(8);
    MenuSlideIn(self, other);
    trace.Line(9);
    // Input from before the screen opened is dropped, so that Step does not read it as part of the
    // name entry.
    Call(BUILTIN(io_clear), self, other);
}
