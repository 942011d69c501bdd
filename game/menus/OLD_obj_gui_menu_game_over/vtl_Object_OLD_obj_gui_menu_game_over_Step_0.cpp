// The trial table keeps the stage paused, types a name into the highlighted row until Enter commits one of
// two characters or more, and End leaves for the title.
#include "game/menus/OldGameOver.h"

using namespace Game;

GAME_EVENT(vtl_Object_OLD_obj_gui_menu_game_over_Step_0)
{
    trace.Line(1);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // Without a highlighted row the name has nowhere to go.
    const int32_t row = ToIndex(GetReal(self, VAR(current_highscore_slot)));
    if (row >= 0 && row <= 9 && !(GetReal(self, VAR(apple)) > 0.5))
    {
        trace.Line(2);
        Value label = -4;
        CInstance* s = self;
        CInstance* o = other;
        With(ToIndex(Get(self, VAR(my_window)).Real()), s, o, [&] { label = GetAt(s, VAR(array_highscore), row); });
        OldTypeName(self, other, 0.69, label);
        trace.Line(3);
        const Value name = Get(self, VAR(highscore_current_name));
        if (Call(BUILTIN(keyboard_check_pressed), self, other, {13}).Truth() &&
            Call(BUILTIN(string_length), self, other, {name}).Real() >= 2)
        {
            OldCopyTable(self, other, 0);
            SetAt(self, VAR(array_highscore_name), row, name);
            OldRewriteTable(self, other, 0);
            SetOn(label, VAR(my_text), name);
            SetOn(label, VAR(my_color_font), 0x00FFFF);
            SetOn(label, VAR(my_color_bg), 0x40A0FF);
            SetOn(label, VAR(my_alpha_bg), 0.5);
            SetOn(label, VAR(has_background), 0);
            Call(BUILTIN(show_message), self, other, {"is it there?"});
            Set(self, VAR(apple), 1);
        }
    }
    trace.Line(4);
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {35}).Truth()) SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
}
