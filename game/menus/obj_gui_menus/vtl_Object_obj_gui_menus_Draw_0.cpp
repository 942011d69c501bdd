// The menus draw only on the GUI layer.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_menus_Draw_0)
{
}
