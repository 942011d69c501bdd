// The rider takes its fire and auras with it, and a gallop it leaves playing: the gallop loops, and a rider
// taken away in mid-charge would keep its voice and its place among the stage's gallops for good.
#include "game/units/Rider.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_rider_001_Destroy_0)
{
    trace.Line(1);
    UnitDeleteEffects(self, other, EffectBurning | EffectDamageIncrease | EffectDefenseIncrease | EffectDamageDefense);
    trace.Line(2);
    RiderStopGallop(self, other);
}
