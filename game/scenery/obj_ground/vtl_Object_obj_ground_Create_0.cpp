// The common parent of the street's ground tiles; it has nothing of its own to set up.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_ground_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
}
