// The flag-driven remap: while the flag is up, a free key or pad button goes into the table (which the
// bindings then overwrite again) and a taken one shows the notice.
#include "game/menus/ControlsScreen.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_controls_PREFSM_Step_0)
{
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(GetReal(self, VAR(my_window))), s, o,
         [&]
         {
             trace.Line(1);
             if (ControlsFollowPad(s, o)) CallScript(Script::scr_input_array_update, s, o);
             trace.Line(2);
             if (!(GetReal(s, VAR(state_remap)) > 0.5))
             {
                 Set(s, VAR(timer_in_use), GetReal(s, VAR(timer_in_use)) - 1);
                 return;
             }
             ControlsCapture(s, o);
             if (!(ToIndex(GetReal(s, VAR(which_key))) > 0 || ToIndex(GetReal(s, VAR(which_button))) > 0)) return;
             Call(BUILTIN(io_clear), s, o);
             Set(s, VAR(is_taken), ControlsTaken(s) ? 1 : 0);
             const int32_t active = ToIndex(GetReal(s, VAR(active_button)));
             if (GetReal(s, VAR(is_taken)) > 0.5)
             {
                 SetOn(GetAt(s, VAR(my_array), active), VAR(my_text), LanguageText(TextId::controls_already_in_use));
                 Set(s, VAR(timer_in_use), 5);
             }
             else
             {
                 ControlsStore(s);
                 ControlsShowBinding(s, o, active);
                 CallScript(Script::scr_input_array_update, s, o);
             }
         });
}
