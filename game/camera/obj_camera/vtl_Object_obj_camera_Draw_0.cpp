// Empty on purpose: the camera draws nothing in the room pass.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_camera_Draw_0)
{
}
