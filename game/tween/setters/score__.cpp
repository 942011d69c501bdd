// Tween setter: the game-wide score.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(score__)
{
    trace.Line(1);
    Set(self, VAR(score), arg(0));
    return result;
}
