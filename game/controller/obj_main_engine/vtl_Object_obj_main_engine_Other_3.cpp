// Game End: the settings and the save file are written whenever the run ends.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_engine_Other_3)
{
    trace.Line(1);
    CallScript(Script::scr_config_save, self, other);
    trace.Line(2);
    CallScript(Script::scr_data_save, self, other);
}
