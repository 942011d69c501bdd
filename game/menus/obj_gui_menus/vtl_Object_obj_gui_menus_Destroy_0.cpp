// Whatever the menus changed reaches the disk when the controller or any screen goes.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menus_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_config_save, self, other);
    CallScript(Script::scr_data_save, self, other);
}
