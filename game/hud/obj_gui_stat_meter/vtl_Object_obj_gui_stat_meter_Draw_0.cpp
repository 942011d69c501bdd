// The meter draws only on the GUI layer.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_stat_meter_Draw_0)
{
}
