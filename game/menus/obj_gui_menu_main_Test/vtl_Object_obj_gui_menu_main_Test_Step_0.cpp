// Empty, so that the menu controller's own state machine does not run for the screen.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_menu_main_Test_Step_0)
{
}
