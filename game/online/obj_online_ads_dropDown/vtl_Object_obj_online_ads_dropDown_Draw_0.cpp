// Empty: the preview is drawn in the GUI layer only, never as the instance's sprite in the room.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_online_ads_dropDown_Draw_0)
{
}
