// A villager starts unspawned: its components are set up by its first step, after its creator has had its say.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_peasant_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    trace.Line(2);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(timer_invincible), 0);
    Set(self, VAR(depth_init), Get(self, VAR(depth)));
    Set(self, VAR(timer_cant_flee), 0);
    Set(self, VAR(id_eaten), -4);
}
