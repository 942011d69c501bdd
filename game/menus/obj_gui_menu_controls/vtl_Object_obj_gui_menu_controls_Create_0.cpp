// The controls page: one button per action showing its key and pad button, the gamepad line and a back
// button; the bindings are read into the window's table.
#include "game/menus/ControlsScreen.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menu_controls_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE));
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    const Value window =
        MenuCreateWindow(self, other, large * 1.3, large * 1.3, LanguageText(TextId::controls_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             ControlsBuild(s, o);
             CallScript(Script::scr_input_array_update, s, o);
             Set(s, VAR(timer_is_taken), 0);
             Set(s, VAR(fsm_state), "NONE");
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
