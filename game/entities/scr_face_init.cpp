// Sets up facing; the sprite is mirrored only by the first facing step.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_face_init)
{
    trace.Line(1);
    Set(self, VAR(can_face), Argument(argumentCount, arguments, 0));
    Set(self, VAR(is_facing), Argument(argumentCount, arguments, 1));
    return result;
}
