// The boulder's sprite, and in debug mode the box it strikes with once it is thrown.
#include "game/buildings/Projectile.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_boulder_001_Draw_0)
{
    trace.Line(1);
    CallScript(Script::scr_draw_sprite, self, other);
    if (Get(self, VAR(has_spawned)).Truth()) DebugAttackBox(self, other);
}
