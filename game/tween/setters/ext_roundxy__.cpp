// Extended tween setter: x and y between two points on whole pixels.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_roundxy__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    Set(self, VAR(x), std::nearbyint(Lerp(TL::Real(d, 0), TL::Real(d, 1), a)));
    Set(self, VAR(y), std::nearbyint(Lerp(TL::Real(d, 2), TL::Real(d, 3), a)));
    return result;
}
