// Tweens advance in Begin Step, so every tweened value is set before any Step reads it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_SharedTweener_Step_1)
{
    trace.Line(1);
    CallScript(Script::TVTS_Tweener_Step, self, other);
}
