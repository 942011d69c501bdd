// Sets a tween's ease script.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Stores the ease argument as given in the registered record, where later evaluations read it.
GAME_SCRIPT(TweenSetEase)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    TL::SetCell(TL::FindTween(id), TC::Ease, arg(1));
    return result;
}
