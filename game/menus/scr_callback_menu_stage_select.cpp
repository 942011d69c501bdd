// The stage-select screen: only the second level's icon starts a stage; the others lead back to the main menu.
#include "game/menus/MenuScreen.h"

using namespace Game;

GAME_SCRIPT(scr_callback_menu_stage_select)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    trace.Line(2);
    if (StateIs(id, "icon_level_1") || StateIs(id, "icon_level_3") || StateIs(id, "button_back"))
        CallScript(Script::scr_gui_goto_menu, self, other, {"MENU MAIN [INI]"});
    else if (StateIs(id, "icon_level_2"))
    {
        MenuDismiss(self, other);
        SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
    }
    return result;
}
