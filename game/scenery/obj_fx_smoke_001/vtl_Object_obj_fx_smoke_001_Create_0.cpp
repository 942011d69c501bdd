// A small puff of smoke that starts between half and fully opaque.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fx_smoke_001_Create_0)
{
    trace.Line(1);
    Set(self, VAR(image_alpha), Call(BUILTIN(random_range), self, other, {0.5, 1}));
}
