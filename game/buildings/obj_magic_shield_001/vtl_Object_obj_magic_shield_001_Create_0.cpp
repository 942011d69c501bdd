// The priestess's bubble: its own parent until she names herself, and a base size of one to four.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_magic_shield_001_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(my_parent), Get(self, VAR(id)));
    Set(self, VAR(pulse), 0);
    Set(self, VAR(scale_init), Call(BUILTIN(irandom_range), self, other, {1, 4}));
}
