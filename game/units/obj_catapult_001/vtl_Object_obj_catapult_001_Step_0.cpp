// The catapult: the siege engine that lobs boulders at the monster, a baby monster or an egg.
#include "game/units/Siege.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_catapult_001_Step_0)
{
    trace.Line(1);
    SiegeStep(self, other, SiegeType::Catapult);
}
