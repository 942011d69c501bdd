// Sets the time a delay has left; 0 or less ends it at the next update.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelaySetTime)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    const Value d = TL::NeedDelay(id);
    if (!TL::IsArray(d)) return result;
    if (Equal(TL::Real(TL::Cell(d, DC::Tween), TC::Target), TL::kNoone)) return result;
    TL::SetCell(d, DC::Time, arg(1));
    return result;
}
