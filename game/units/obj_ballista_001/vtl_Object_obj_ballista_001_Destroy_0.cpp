// The ballista takes its smoke, fire and auras with it.
#include "game/units/Units.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_ballista_001_Destroy_0)
{
    trace.Line(1);
    UnitDeleteEffects(self, other,
                      EffectSmoking | EffectBurning | EffectDamageIncrease | EffectDefenseIncrease | EffectDamageDefense);
}
