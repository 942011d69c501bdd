// The play-testers' title: a note to the testers, gone on any input. Nothing creates it any more.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_title_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
}
