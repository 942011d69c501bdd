// The icon belongs to the GUI layer: nothing is drawn in the room.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_qlm_link_Draw_0)
{
    (void)self;
    (void)other;
}
