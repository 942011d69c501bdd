// The start-up picture is not needed again: its texture pages leave video memory.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bootup_Destroy_0)
{
    trace.Line(1);
    Call(BUILTIN(draw_texture_flush), self, other);
}
