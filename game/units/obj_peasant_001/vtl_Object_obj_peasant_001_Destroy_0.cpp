// A villager takes its fire with it.
#include "game/units/Units.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_peasant_001_Destroy_0)
{
    trace.Line(1);
    UnitDeleteEffects(self, other, EffectBurning);
}
