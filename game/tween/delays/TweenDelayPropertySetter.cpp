// The property that a delay puts into its tween when it starts it.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayPropertySetter)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return result;
    TL::SetCell(TL::FindDelay(id), DC::Property, arg(1));
    return result;
}
