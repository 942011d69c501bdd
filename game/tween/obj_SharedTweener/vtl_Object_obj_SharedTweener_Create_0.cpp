// The shared tweener sets up its lists and maps.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_SharedTweener_Create_0)
{
    trace.Line(1);
    CallScript(Script::TVTS_Tweener_Create, self, other);
}
