// Whether a delay is registered and its tween's target exists, active or deactivated.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayExists)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return Return(result, 0);
    const Value d = TL::FindDelay(id);
    if (!TL::IsArray(d)) return Return(result, 0);
    return Return(result, TL::ExistsAnyway(self, other, TL::Real(TL::Cell(d, DC::Tween), TC::Target)) ? 1 : 0);
}
