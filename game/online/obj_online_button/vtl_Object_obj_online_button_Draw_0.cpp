// An empty shell of the online group: nothing creates it.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_online_button_Draw_0)
{
}
