// Every tween, delay and callback of the shared tweener goes with it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_SharedTweener_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::TVTS_Tweener_Destroy, self, other);
}
