// The wizard: charges the monster, a baby or an egg and throws ice at it from afar.
#include "game/units/Caster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_wizard_001_Step_0)
{
    trace.Line(1);
    CasterStep(self, other, CasterType::Wizard);
}
