// The priestess: wanders the village and raises a magic shield around herself when her target comes near.
#include "game/units/Caster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_priestess_001_Step_0)
{
    trace.Line(1);
    CasterStep(self, other, CasterType::Priestess);
}
