// The menu controller waits for its creator to name the first menu.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menus_Create_0)
{
    trace.Line(1);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
}
