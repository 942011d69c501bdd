// The ballista: the wheeled bolt thrower that shoots bolt spears in an arc at the monster, a baby or an egg.
#include "game/units/Siege.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_ballista_001_Step_0)
{
    trace.Line(1);
    SiegeStep(self, other, SiegeType::Ballista);
}
