// Empty: the arrow is drawn in the GUI layer only.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_online_ads_button_Draw_0)
{
}
