// The missile's sprite, and in debug mode the box it strikes with.
#include "game/buildings/Magic.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_magic_ice_001_Draw_0)
{
    trace.Line(1);
    MissileDraw(self, other);
}
