// The monster's particle system goes with it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_001_Destroy_0)
{
    trace.Line(1);
    const Value system = Get(self, VAR(part_fennQuill));
    if (Call(BUILTIN(part_system_exists), self, other, {system}).Truth())
        Call(BUILTIN(part_system_destroy), self, other, {system});
}
