// Extended tween setter: x and y between two points, d = [x from, x to, y from, y to].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_xy__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    Set(self, VAR(x), Lerp(TL::Real(d, 0), TL::Real(d, 1), a));
    Set(self, VAR(y), Lerp(TL::Real(d, 2), TL::Real(d, 3), a));
    return result;
}
