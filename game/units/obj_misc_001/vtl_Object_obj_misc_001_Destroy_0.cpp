// An animal or prop takes its fire and its debris with it.
#include "game/units/Units.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_misc_001_Destroy_0)
{
    trace.Line(1);
    UnitDeleteEffects(self, other, EffectBurning | EffectDebris);
}
