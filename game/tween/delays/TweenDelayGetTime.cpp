// The time a delay has left, while its tween is not destroyed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayGetTime)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value d = TL::NeedDelay(id);
    if (!TL::IsArray(d)) return result;
    if (Equal(TL::Real(TL::Cell(d, DC::Tween), TC::Target), TL::kNoone)) return result;
    return Return(result, TL::Cell(d, DC::Time));
}
