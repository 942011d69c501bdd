// The band draws only on the GUI layer.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_gui_message_warning_bg_Draw_0)
{
}
