// Sets a tween's timing: 0 steps, 1 seconds.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSetDelta)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    TL::SetCell(TL::FindTween(id), TC::Delta, arg(1));
    return result;
}
