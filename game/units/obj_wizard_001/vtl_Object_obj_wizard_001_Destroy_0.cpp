// The wizard takes its fire and auras with it.
#include "game/units/Caster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_wizard_001_Destroy_0)
{
    trace.Line(1);
    CasterDestroy(self, other);
}
