// Nothing to do: the banner draws only on the GUI layer and leaves nothing behind.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_ending_Draw_0)
{
}
