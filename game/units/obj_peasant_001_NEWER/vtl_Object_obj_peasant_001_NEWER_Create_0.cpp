// The reduced villager starts unspawned, as the full one does.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_peasant_001_NEWER_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(timer_invincible), 0);
    Set(self, VAR(depth_init), Get(self, VAR(depth)));
    Set(self, VAR(timer_cant_flee), 0);
}
