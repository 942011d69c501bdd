// Empty on purpose: the picture is drawn in the GUI pass, not by the room's default drawing.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_bootup_Draw_0)
{
}
