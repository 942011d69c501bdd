// The older prototype wanders every step in play, and answers the warning and shuffle keys itself in
// every state of the room.
#include "game/testroom/TestRoom.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_old_Step_0)
{
    trace.Line(1);
    if (StateIs(GetGlobal(VAR(OBJ_MAIN_STATE)), "GAMEPLAY [EXE]")) TestRoomWander(self, other, true);
    trace.Line(2);
    constexpr int32_t kRight = 39, kSpace = 32;
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {kRight}).Truth()) TestRoomWarning(self, other);
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {kSpace}).Truth()) TestRoomAssetShuffle(self, other);
}
