// The persistent watcher that turns unlocked achievements into notices.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_achievements_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    trace.Line(2);
    Set(self, VAR(y_mod), 0.1 * GetGlobalReal(VAR(RULER_TINY)));
}
