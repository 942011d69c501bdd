// Leaves the pressed widget's screen for another menu: the window locks and slides out (the screen goes with
// it when the slide ends) and the menu controller is told the requested state at once, so the next screen
// slides in while this one slides out.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_gui_goto_menu)
{
    trace.Line(1);
    Set(self, VAR(which_menu), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    MenuDismiss(self, other);
    trace.Line(5);
    const Value menu = Get(self, VAR(which_menu));
    CInstance* s = self;
    CInstance* o = other;
    With(Object::obj_gui_menus, s, o, [&] { Set(s, VAR(fsm_state), menu); });
    return result;
}
