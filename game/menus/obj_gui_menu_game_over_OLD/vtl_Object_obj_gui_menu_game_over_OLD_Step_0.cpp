// A score that made the table takes a typed name; Enter commits a real name once (the table is rewritten,
// the stage's counters cleared and both files saved), and Retry and Back wake when Enter is let go.
#include "game/menus/OldGameOver.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_game_over_OLD_Step_0)
{
    const int32_t slot = ToIndex(GetReal(self, VAR(highscore_current_slot)));
    if (slot > 10 || slot < 1) return;
    const Value window = Get(self, VAR(my_window));
    trace.Line(1);
    if (!(GetReal(self, VAR(highscore_current_has_updated)) > 0.5))
    {
        Value label = -4;
        CInstance* s = self;
        CInstance* o = other;
        With(ToIndex(window.Real()), s, o, [&] { label = GetAt(s, VAR(array_highscore), slot); });
        OldTypeName(self, other, 0.67, label);
        trace.Line(2);
        // The entry is final once: a later Enter (which also works the buttons) leaves the table alone.
        if (Call(BUILTIN(keyboard_check_pressed), self, other, {13}).Truth() &&
            !StateIs(self, VAR(highscore_current_name), kEnterYourName))
        {
            Set(self, VAR(highscore_current_has_updated), 1);
            OldCopyTable(self, other, 1);
            SetAt(self, VAR(array_highscore_name), slot, Get(self, VAR(highscore_current_name)));
            SetAt(self, VAR(array_highscore_value), slot, Get(self, VAR(highscore_current_value)));
            OldRewriteTable(self, other, 1);
            for (const VariableSlotRecord* counter : {&VAR(GAMEPLAY_SCORE), &VAR(GAMEPLAY_HIGHSCORE_TO_SAVE),
                                                      &VAR(GAMEPLAY_HIGHSCORE_NEW), &VAR(GAMEPLAY_HIGHEST_COMBO),
                                                      &VAR(GAMEPLAY_NUM_EGGS)})
                SetGlobal(*counter, 0);
            CallScript(Script::scr_config_save, self, other);
            CallScript(Script::scr_data_save, self, other);
        }
    }
    trace.Line(3);
    if (GetReal(self, VAR(highscore_current_has_updated)) > 0.5 &&
        !Call(BUILTIN(keyboard_check), self, other, {13}).Truth())
    {
        CInstance* s = self;
        CInstance* o = other;
        With(ToIndex(window.Real()), s, o,
             [&]
             {
                 SetOn(Get(s, VAR(my_array_input)), VAR(can_be_used), 1);
                 for (int32_t button = 1; button <= 2; ++button)
                 {
                     const Value b = GetAt(s, VAR(my_array), button);
                     SetOn(b, VAR(is_locked), 0);
                     SetOn(b, VAR(is_deactivated), 0);
                 }
             });
    }
}
