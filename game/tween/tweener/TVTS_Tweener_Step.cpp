// The shared tweener's Begin Step: every playing tween and every waiting delay advances.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_Tweener_Step)
{
    trace.Line(1);
    TL::Step(self, other, false);
    return result;
}
