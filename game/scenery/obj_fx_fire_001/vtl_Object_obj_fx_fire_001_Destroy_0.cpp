// The smoke and the flames go with the blob.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fx_fire_001_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_part_smoking_del, self, other);
    CallScript(Script::scr_part_burning_del, self, other);
}
