// Room End: the controller keeps everything as it is when it changes rooms.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_main_engine_Other_5)
{
}
