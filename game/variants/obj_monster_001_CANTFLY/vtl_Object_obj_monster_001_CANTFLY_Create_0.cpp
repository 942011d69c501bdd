// The flightless copy of the monster starts with its components off and its tutorial flags clear.
#include "game/variants/Variant.h"

GAME_EVENT(vtl_Object_obj_monster_001_CANTFLY_Create_0)
{
    trace.Line(1);
    VariantCreate(self, other, MonsterVariant{false});
}
