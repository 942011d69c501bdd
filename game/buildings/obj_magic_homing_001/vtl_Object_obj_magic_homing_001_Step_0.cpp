// The homing missile: rises, chases its target without a time limit, and bursts on it or on the ground,
// trailing fire.
#include "game/buildings/Magic.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_magic_homing_001_Step_0)
{
    trace.Line(1);
    MissileStep(self, other, false);
}
