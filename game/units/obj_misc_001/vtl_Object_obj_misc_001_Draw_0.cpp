// An animal or prop is its skeleton.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_misc_001_Draw_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
}
