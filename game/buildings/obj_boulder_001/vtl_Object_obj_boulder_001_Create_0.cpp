// Aimed at the player's monster until the catapult says otherwise; plain until its start-up decides.
#include "game/buildings/Projectile.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_boulder_001_Create_0)
{
    trace.Line(1);
    ProjectileCreate(self, other);
    Set(self, VAR(which_type), 0);
    Set(self, VAR(sfx_is_burning), -4);
}
