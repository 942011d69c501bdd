// The game-over buttons: retry builds a new stage, back returns to the title.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_game_over)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    trace.Line(2);
    if (StateIs(id, "button_retry"))
    {
        MenuDismiss(self, other);
        SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
    }
    else if (StateIs(id, "button_back"))
    {
        MenuDismiss(self, other);
        SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
    }
    return result;
}
