// The arrow's sprite.
#include "game/Game.h"

using namespace Game;

// Leaves the arrow's whole drawing to the shared sprite script.
GAME_EVENT(vtl_Object_obj_arrow_001_Draw_0)
{
    trace.Line(1);
    CallScript(Script::scr_draw_sprite, self, other);
}
