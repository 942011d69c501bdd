// Nothing is drawn after the monster's own draw.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_monster_001_CANTFLY_Draw_73)
{
}
