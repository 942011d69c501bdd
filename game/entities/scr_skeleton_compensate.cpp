// Moves the caller by the world position of its skeleton's "root_compensation" bone.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_skeleton_compensate)
{
    trace.Line(1);
    const Value map = Call(BUILTIN(ds_map_create), self, other);
    Call(BUILTIN(skeleton_bone_state_get), self, other, {"root_compensation", map});
    trace.Line(2);
    Set(self, VAR(x), GetReal(self, VAR(x)) + Call(BUILTIN(ds_map_find_value), self, other, {map, "worldX"}).Real());
    Set(self, VAR(y), GetReal(self, VAR(y)) + Call(BUILTIN(ds_map_find_value), self, other, {map, "worldY"}).Real());
    // The map is only scratch space: destroyed rather than merely emptied, so repeated calls leak nothing.
    Call(BUILTIN(ds_map_destroy), self, other, {map});
    return result;
}
