// The pause screen's own buttons: back to the stage, or the quit dialog.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_pause)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    trace.Line(2);
    if (StateIs(id, "button_back_to_game"))
        CallScript(Script::scr_gui_goto_menu, self, other, {"MENU BACK TO GAME [INI]"});
    else if (StateIs(id, "button_quit_game"))
        CallScript(Script::scr_gui_goto_menu, self, other, {"MENU QUIT GAME PAUSE [INI]"});
    return result;
}
