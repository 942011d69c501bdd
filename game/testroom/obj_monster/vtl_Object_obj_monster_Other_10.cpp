// The prototype picks its sprite again, in the current size class: the monster or a peasant at random.
#include "game/testroom/TestRoom.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_Other_10)
{
    trace.Line(1);
    TestRoomPickSprite(self, other);
}
