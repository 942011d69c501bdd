// The title picture as it stands.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_title_preTest_Draw_0)
{
    trace.Line(1);
    Call(BUILTIN(draw_self), self, other);
}
