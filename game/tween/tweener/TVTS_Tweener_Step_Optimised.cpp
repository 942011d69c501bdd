// The same step with eases and setters of the library reached directly; nothing runs it in this game.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_Tweener_Step_Optimised)
{
    trace.Line(1);
    TL::Step(self, other, true);
    return result;
}
