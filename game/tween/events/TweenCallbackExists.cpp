// Whether a callback is registered and its target exists, active or deactivated.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenCallbackExists)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return Return(result, 0);
    const Value record = TL::FindCallback(id);
    if (!TL::IsArray(record)) return Return(result, 0);
    return Return(result, TL::ExistsAnyway(self, other, TL::Real(record, CallbackCell::Target)) ? 1 : 0);
}
