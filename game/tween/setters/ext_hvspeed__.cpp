// Extended tween setter: horizontal and vertical speed, d = [h from, h to, v from, v to].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_hvspeed__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    Set(self, VAR(hspeed), Lerp(TL::Real(d, 0), TL::Real(d, 1), a));
    Set(self, VAR(vspeed), Lerp(TL::Real(d, 2), TL::Real(d, 3), a));
    return result;
}
