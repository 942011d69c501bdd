// The wizard's spell, aimed at the player's monster until the wizard names its own target.
#include "game/buildings/Magic.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_magic_ice_001_Create_0)
{
    trace.Line(1);
    MissileCreate(self, other);
}
