// The sparks go with the logo.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_logo_qlm_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_part_sparks_del, self, other);
}
