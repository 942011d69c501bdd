// The tweens of a persistent room are kept aside; those of instances that do not survive go.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_SharedTweener_Other_5)
{
    trace.Line(1);
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
}
