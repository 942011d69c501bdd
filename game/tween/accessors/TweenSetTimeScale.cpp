// Sets a tween's time scale; a reversed tween keeps running backward.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSetTimeScale)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value t = TL::Need(id);
    TL::SetCell(t, TC::Rate, arg(1).Real() * TL::Real(t, TC::Direction));
    return result;
}
