// The meat flies in, bobs at rest, and heals the monster fully when it touches it.
#include "game/pickups/Pickup.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_meat_001_Step_0)
{
    trace.Line(1);
    const auto heal = [&]
    {
        With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other,
             [&] { CallScript(Script::scr_health_update, self, other, {Get(self, VAR(num_health_max))}); });
    };
    PickupStep(self, other, {Sprite::spr_meat_001, heal, {}});
}
