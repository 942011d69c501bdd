// The tween package's finalisation hook: the runner runs it once when the game ends.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(TVTS_Extension_Final)
{
    trace.Line(1);
    CallScript(Script::TweenVTS_Final, self, other);
    return result;
}
