// The clock draws only on the GUI layer.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_timer_Draw_0)
{
}
