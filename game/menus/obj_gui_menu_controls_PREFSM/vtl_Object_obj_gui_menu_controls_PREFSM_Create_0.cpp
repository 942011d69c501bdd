// The controls page as it was when a flag drove the remap.
#include "game/menus/ControlsScreen.h"

using namespace Game;

// Creates the window, lets the shared builder fill it, and resets the remap variables on the
// window, where Step reads them. Here state_remap is a number: at 0, Step only runs timer_in_use
// down and captures nothing.
GAME_EVENT(vtl_Object_obj_gui_menu_controls_PREFSM_Create_0)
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
             Set(s, VAR(state_remap), 0);
             Set(s, VAR(is_taken), 0);
             Set(s, VAR(timer_in_use), 0);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
