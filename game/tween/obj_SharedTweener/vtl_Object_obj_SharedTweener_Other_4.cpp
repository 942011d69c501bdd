// The tweens kept for a persistent room come back when it is entered again.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_SharedTweener_Other_4)
{
    trace.Line(1);
    CallScript(Script::TVTS_Tweener_RoomStart, self, other);
}
