// Room Start: the texture pages of the room left behind leave video memory.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_engine_Other_4)
{
    trace.Line(1);
    Call(BUILTIN(draw_texture_flush), self, other);
}
