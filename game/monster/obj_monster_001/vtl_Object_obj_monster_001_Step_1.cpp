// The count of buildings brought down together starts afresh every step.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_001_Step_1)
{
    trace.Line(1);
    SetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 0);
}
