// The start-up picture in GUI coordinates.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bootup_Draw_64)
{
    trace.Line(1);
    Call(BUILTIN(draw_self), self, other);
}
