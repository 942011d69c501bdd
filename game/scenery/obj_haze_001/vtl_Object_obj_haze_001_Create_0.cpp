// The bluish glow that rises from the ground line, just in front of the buildings.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_haze_001_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(visible), 1);
}
