// The rider's skeleton, with what a tester needs to see of it.
#include "game/units/Units.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_rider_001_Draw_0)
{
    trace.Line(1);
    UnitDebugDraw(self, other);
}
