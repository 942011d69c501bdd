// The debug state texts and the red screen of a monster in trouble.
#include "game/variants/Variant.h"

GAME_EVENT(vtl_Object_obj_monster_001_CANTFLY_Draw_64)
{
    trace.Line(1);
    VariantDrawGui(self, other, MonsterVariant{false});
}
