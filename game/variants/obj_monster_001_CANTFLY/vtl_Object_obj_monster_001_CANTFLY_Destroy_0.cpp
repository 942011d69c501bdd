// The monster's particle system and its streak type go with it.
#include "game/variants/Variant.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_001_CANTFLY_Destroy_0)
{
    trace.Line(1);
    const Value system = Get(self, VAR(part_fennQuill));
    if (Call(BUILTIN(part_system_exists), self, other, {system}).Truth())
        Call(BUILTIN(part_system_destroy), self, other, {system});
    // The type outlives the system that a death stops early, so it goes on its own.
    const Value type = Get(self, VAR(part_fennQuill_particle1));
    if (Call(BUILTIN(part_type_exists), self, other, {type}).Truth())
        Call(BUILTIN(part_type_destroy), self, other, {type});
}
