// The screen answers no web request of its own.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_menu_ad_Other_62)
{
}
