// Aimed at the player's monster until the shooter says otherwise; set up in its first Step.
#include "game/buildings/Projectile.h"

GAME_EVENT(vtl_Object_obj_boltspear_001_Create_0)
{
    trace.Line(1);
    ProjectileCreate(self, other);
}
