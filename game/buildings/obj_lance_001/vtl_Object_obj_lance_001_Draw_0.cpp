// The sprite, and in debug mode the box it strikes with.
#include "game/buildings/Projectile.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_lance_001_Draw_0)
{
    trace.Line(1);
    CallScript(Script::scr_draw_sprite, self, other);
    DebugAttackBox(self, other);
}
