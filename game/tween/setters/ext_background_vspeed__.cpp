// Extended tween setter: a room background's speeds, d = [background, h from, h to, v from, v to].
// Like the two-speed setter, it sets both speeds.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_background_vspeed__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    SetAt(self, VAR(background_hspeed), BackgroundOf(d), Lerp(TL::Real(d, 1), TL::Real(d, 2), a));
    SetAt(self, VAR(background_vspeed), BackgroundOf(d), Lerp(TL::Real(d, 3), TL::Real(d, 4), a));
    return result;
}
