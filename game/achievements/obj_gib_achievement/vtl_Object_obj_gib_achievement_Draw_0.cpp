// Empty on purpose: the notice is drawn in the GUI pass only.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gib_achievement_Draw_0)
{
}
