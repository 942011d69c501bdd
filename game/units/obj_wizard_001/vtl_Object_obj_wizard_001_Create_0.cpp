// The wizard starts unspawned; a barracks or tower that sends it out marks it before its first step.
#include "game/units/Caster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_wizard_001_Create_0)
{
    trace.Line(1);
    CasterCreate(self, other);
}
