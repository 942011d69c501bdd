// Nothing is drawn after the monster's own draw.
#include "game/Game.h"

GAME_EVENT(vtl_Object_obj_monster_001_OLD_Draw_73)
{
}
