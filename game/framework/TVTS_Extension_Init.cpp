// The tween package's initialisation hook: the runner runs it once before the first room.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(TVTS_Extension_Init)
{
    trace.Line(1);
    CallScript(Script::TweenVTS_Init, self, other);
    return result;
}
