// The puff rises two pixels a step and fades; it is gone below a tenth of full alpha.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fx_smoke_001_Step_0)
{
    trace.Line(1);
    Set(self, VAR(visible), 1);
    Set(self, VAR(y), GetReal(self, VAR(y)) - 2);
    const double alpha = GetReal(self, VAR(image_alpha)) * 0.99;
    Set(self, VAR(image_alpha), alpha);
    trace.Line(2);
    if (Less(alpha, 0.1)) Call(BUILTIN(instance_destroy), self, other);
}
