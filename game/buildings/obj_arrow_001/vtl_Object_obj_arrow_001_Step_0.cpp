// Flies, strikes once, waits and fades away.
#include "game/buildings/Projectile.h"

GAME_EVENT(vtl_Object_obj_arrow_001_Step_0)
{
    trace.Line(1);
    ProjectileStep(self, other, kArrow);
}
