// The last screen's button ends the game.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_ad)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    if (StateIs(self, VAR(which_callback), "button_quit_game")) Call(BUILTIN(game_end), self, other);
    return result;
}
