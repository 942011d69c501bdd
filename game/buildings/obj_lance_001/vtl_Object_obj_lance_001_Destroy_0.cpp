// The projectile's aura effects go with it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_lance_001_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_part_damage_increase_del, self, other);
    CallScript(Script::scr_part_damage_defense_del, self, other);
}
