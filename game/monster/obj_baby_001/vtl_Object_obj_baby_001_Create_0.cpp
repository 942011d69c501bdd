// A baby hatches with every component off and waits for its first Step to spawn; the platform counts it.
#include "game/monster/Baby.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_baby_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    trace.Line(2);
    for (const char* stat : {"STAT_BABIES_HATCHED", "GLOBAL_STAT_BABIES_HATCHED"})
        Call(BUILTIN(steam_set_stat_int), self, other,
             {stat, Call(BUILTIN(steam_get_stat_int), self, other, {stat}).Real() + 1});
    trace.Line(3);
    if (Call(BUILTIN(steam_get_achievement), self, other, {"ACHIEVEMENT_GLOBAL_BABIES_HATCHED"}).Truth())
        CallScript(Script::scr_achievement_set, self, other, {14});
}
