// The skeleton with its flash and freeze overlays, the freeze hint and the debug drawing.
#include "game/variants/Variant.h"

GAME_EVENT(vtl_Object_obj_monster_001_OLD_Draw_0)
{
    trace.Line(1);
    VariantDraw(self, other);
}
