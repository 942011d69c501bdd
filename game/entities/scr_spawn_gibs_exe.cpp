// Counts how far in front of its kind the spawner's newest gib goes: back to 0 once it is the only one left
// alive, so stacking never drifts past gibs that are gone.
#include "game/entities/ComponentNumbers.h"

using namespace Game;

GAME_SCRIPT(scr_spawn_gibs_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(can_spawn_gibs)).Truth()) return result;
    trace.Line(2);
    const Value kind = GetOn(Get(self, VAR(my_child)), VAR(object_index));
    const double alive = Call(BUILTIN(instance_number), self, other, {kind}).Real();
    trace.Line(3);
    if (Equal(alive, 1))
        Set(self, VAR(depth_counter), 0);
    else if (!TextAddAssign(self, VAR(depth_counter), 1))
        Set(self, VAR(depth_counter), GetReal(self, VAR(depth_counter)) + 1);
    return result;
}
