// The whole behaviour of this copy of the monster, section by section.
#include "game/variants/Variant.h"

GAME_EVENT(vtl_Object_obj_monster_001_CANTFLY_Step_0)
{
    trace.Line(1);
    VariantStep(self, other, MonsterVariant{false});
}
