// Leaves the pressed widget's screen for another menu: the window locks and slides out (the screen goes with
// it when the slide ends) and the menu controller is told the requested state at once, so the next screen
// slides in while this one slides out.
#include "game/menus/MenuScreen.h"

#include <cstring>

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
    // A controller fading out on its way back to the game (a pause left just before this one opened) takes
    // no request: it would make a second screen under the new one and stay in the menus for good.
    With(Object::obj_gui_menus, s, o,
         [&]
         {
             const Value state = Exists(s, VAR(fsm_state)) ? Get(s, VAR(fsm_state)) : Value();
             if (state.Text() == nullptr || std::strstr(state.Text(), "DIE") == nullptr) Set(s, VAR(fsm_state), menu);
         });
    return result;
}
