// Empty on purpose: the band is drawn in the GUI pass only.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_achievement_bg_Draw_0)
{
}
