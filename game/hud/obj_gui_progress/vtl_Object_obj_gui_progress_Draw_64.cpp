// Draws nothing.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_progress_Draw_64)
{
}
