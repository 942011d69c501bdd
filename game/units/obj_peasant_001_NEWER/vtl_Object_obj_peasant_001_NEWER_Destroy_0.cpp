// This villager leaves the peasant count however it goes; a cell that is not a number is left alone, and one
// removed before its spawn step, never counted in, takes nothing from it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_peasant_001_NEWER_Destroy_0)
{
    trace.Line(1);
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    const Value count = GetGlobalAt(VAR(ENTITIES_ARRAY), 1, 3);
    if (count.Raw()->Kind() == VALUE_REAL) SetGlobalAt(VAR(ENTITIES_ARRAY), 1, 3, count.Real() - 1);
}
