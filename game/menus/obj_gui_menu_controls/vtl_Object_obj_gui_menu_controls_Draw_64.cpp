// Empty, so that the menu controller's own dimming does not run for the screen.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_menu_controls_Draw_64)
{
}
