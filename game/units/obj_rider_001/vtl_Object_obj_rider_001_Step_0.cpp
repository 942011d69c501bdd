// The rider: a mounted lancer that charges the monster and carries it along on its lance.
#include "game/units/Rider.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_rider_001_Step_0)
{
    trace.Line(1);
    RiderStep(self, other);
}
