// Aimed at the player's monster unless its maker names another target.
#include "game/buildings/Magic.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_magic_homing_001_Create_0)
{
    trace.Line(1);
    MissileCreate(self, other);
}
