// The ice missile: rises, chases its target for a while, bursts on it or on the ground and freezes what it hits.
#include "game/buildings/Magic.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_magic_ice_001_Step_0)
{
    trace.Line(1);
    MissileStep(self, other, true);
}
