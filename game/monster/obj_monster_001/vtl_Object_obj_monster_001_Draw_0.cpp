// The monster's skeleton with a red flash and the frozen glow laid over it, and in debug mode its timers,
// level, move point and attack box.
#include "game/monster/Monster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_001_Draw_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    trace.Line(2);
    MonsterDrawOverlays(self, other);
    trace.Line(3);
    MonsterDrawDebug(self, other);
}
